#include "views/inventory/delete_drug_dialog.h"

#include "config/app_theme.h"
#include "database/app_database.h"
#include "services/app_context.h"
#include "services/auth_service.h"
#include "util/futures.h"
#include "widgets/message_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DeleteDrugDialog::DeleteDrugDialog(const Drug& drug, QWidget* parent) : QDialog(parent), m_drug(drug)
{
    setObjectName(QStringLiteral("deleteDrugDialog"));
    setWindowTitle(QStringLiteral("Delete Drug"));
    setModal(true);
    setMinimumWidth(420);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(16);

    auto* title = new QLabel(QStringLiteral("Delete Drug"), this);
    title->setObjectName(QStringLiteral("dialogTitle"));
    AppTheme::setStyleProperty(title, "textStyle", QStringLiteral("title"));
    layout->addWidget(title);

    auto* question = new QLabel(QStringLiteral("Are you sure you want to delete this drug?"), this);
    question->setObjectName(QStringLiteral("deleteQuestion"));
    question->setWordWrap(true);
    layout->addWidget(question);

    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("deleteDetails"));
    box->setStyleSheet(
        QStringLiteral("#deleteDetails { background: %1; border: 1px solid %2; border-radius: 10px; }")
            .arg(AppTheme::css(AppTheme::tint(AppTheme::error, 0.06)),
                 AppTheme::css(AppTheme::tint(AppTheme::error, 0.25))));
    auto* details = new QVBoxLayout(box);
    details->setContentsMargins(14, 12, 14, 12);
    details->setSpacing(4);
    auto addLine = [&](const QString& text, const char* name, int weight) {
        auto* label = new QLabel(text, box);
        label->setObjectName(QString::fromLatin1(name));
        label->setTextFormat(Qt::PlainText);
        label->setFont(AppTheme::font(14, weight));
        label->setWordWrap(true);
        details->addWidget(label);
    };
    addLine(QStringLiteral("Drug: ") + drug.name, "deleteDrugName", 700);
    addLine(QStringLiteral("Batch: ") + drug.batchNumber, "deleteDrugBatch", 400);
    addLine(QStringLiteral("Quantity: ") + QString::number(drug.quantity), "deleteDrugQuantity", 400);
    layout->addWidget(box);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setProperty("kind", QStringLiteral("text"));
    m_cancel->setAccessibleName(QStringLiteral("Cancel"));
    m_delete = new QPushButton(QStringLiteral("Delete"), this);
    m_delete->setObjectName(QStringLiteral("deleteButton"));
    m_delete->setProperty("kind", QStringLiteral("danger"));
    m_delete->setAccessibleName(QStringLiteral("Delete"));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_delete);
    layout->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_delete, &QPushButton::clicked, this, &DeleteDrugDialog::deleteDrug);
}

void DeleteDrugDialog::deleteDrug()
{
    // One press, one delete: the button waits for the answer.
    m_delete->setEnabled(false);
    const std::optional<User>& user = AppContext::instance().auth().currentUser();
    Futures::observe(
        AppContext::instance().database().deleteDrug(m_drug.id, user ? user->id : 0), this,
        [this](qint64) {
            MessageBar::show(this, QStringLiteral("Drug deleted successfully"), MessageBar::Kind::Success);
            accept();
        },
        [this](const QString& error) {
            m_delete->setEnabled(true);
            MessageBar::show(this, QStringLiteral("Error deleting drug: ") + error, MessageBar::Kind::Error);
        });
}
