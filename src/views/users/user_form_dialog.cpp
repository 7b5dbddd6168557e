#include "views/users/user_form_dialog.h"

#include "views/users/user_directory.h"

#include <QComboBox>
#include <QPainter>

namespace {

QIcon roleDot(QRgb color)
{
    QPixmap dot(24, 24);
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgb(color));
    painter.drawEllipse(QRectF(6, 6, 12, 12));
    return QIcon(dot);
}

} // namespace

QComboBox* UserFormDialog::addRoleChoice(const QString& role)
{
    auto* choice = new QComboBox;
    choice->setIconSize(QSize(24, 24));
    QStringList offered = Users::roles();
    if (!offered.contains(role) && !role.isEmpty())
        offered.append(role);
    for (const QString& name : offered)
        choice->addItem(roleDot(Users::roleColor(name)), name);
    choice->setCurrentIndex(qMax(0, offered.indexOf(role)));
    addFieldGroup(QStringLiteral("Role *"), choice, QStringLiteral("roleField"));
    return choice;
}
