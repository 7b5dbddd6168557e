#include "views/buying/buying_controls.h"

#include "config/app_theme.h"
#include "platform/print_service.h"
#include "services/app_context.h"
#include "util/futures.h"
#include "widgets/flow_layout.h"
#include "widgets/message_bar.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace BuyingControls {

QPushButton* button(const QString& text, const QString& objectName, const QString& kind,
                    const QString& iconName, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    if (!iconName.isEmpty())
        b->setIcon(AppTheme::icon(iconName,
                                  kind.isEmpty() || kind == QLatin1String("danger")
                                      ? QColor(Qt::white)
                                      : QColor::fromRgb(AppTheme::primary),
                                  18));
    b->setObjectName(objectName);
    b->setAccessibleName(text);
    if (!kind.isEmpty())
        b->setProperty("kind", kind);
    b->setAutoDefault(false);
    return b;
}

QComboBox* comboBox(const QString& label, const QString& objectName, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(objectName);
    box->setAccessibleName(label);
    box->setToolTip(label);
    return box;
}

QTableView* table(QAbstractItemModel* model, const QString& objectName, const QString& accessibleName,
                  QWidget* parent)
{
    auto* view = new QTableView(parent);
    view->setObjectName(objectName);
    view->setAccessibleName(accessibleName);
    view->setModel(model);
    AppTheme::setupTable(view);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSortingEnabled(false);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

QWidget* row(const QList<QWidget*>& widgets, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* flow = new FlowLayout(box, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : widgets)
        flow->addWidget(widget);
    return box;
}

QLabel* note(const QString& objectName, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    AppTheme::setStyleProperty(label, "textStyle", QStringLiteral("caption"));
    return label;
}

void preview(QWidget* context, SupplierDocument::Content content)
{
    auto document = std::make_shared<const SupplierDocument>(std::move(content));
    Futures::observe(
        AppContext::instance().printService().printAndPreview(document->jobName(), document), context, [] {},
        [context](const QString& error) {
            MessageBar::show(context, QStringLiteral("Error printing: ") + error, MessageBar::Kind::Error);
        });
}

int currentRow(const QTableView* table)
{
    const QModelIndex index = table->currentIndex();
    return index.isValid() ? index.row() : -1;
}

} // namespace BuyingControls

BuyingDialog::BuyingDialog(const QString& title, const QString& confirmText, QWidget* parent)
    : FormDialog(title, 480, confirmText, {}, parent)
{
}

void BuyingDialog::addErrorLine()
{
    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("dialogError"));
    m_error->setWordWrap(true);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setFont(AppTheme::font(13, 500));
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::error).name()));
    m_error->hide();
    addFormWidget(m_error);
}

void BuyingDialog::showError(const QString& text)
{
    if (!m_error)
        return;
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

QString BuyingDialog::errorText() const
{
    return m_error && !m_error->isHidden() ? m_error->text() : QString();
}

void BuyingDialog::finish(const QString& error)
{
    confirmButton()->setEnabled(true);
    showError(error);
}

void BuyingDialog::store(QFuture<void> future, std::function<void()> done)
{
    confirmButton()->setEnabled(false);
    showError({});
    Futures::observe(
        future, this,
        [this, done = std::move(done)] {
            done();
            accept();
        },
        [this](const QString& error) { finish(error); });
}
