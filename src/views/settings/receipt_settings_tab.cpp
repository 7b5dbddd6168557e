#include "views/settings/receipt_settings_tab.h"

#include "config/app_theme.h"
#include "views/settings/receipt_preview.h"
#include "views/settings/settings_form.h"
#include "widgets/toggle_switch.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

ReceiptSettingsTab::ReceiptSettingsTab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("receiptSettingsTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    column->addWidget(settingsForm::pageHeading(QStringLiteral("Receipt Configuration"),
                                                QStringLiteral("Customize receipt layout and content")));
    QVBoxLayout* body = nullptr;
    QFrame* card =
        settingsForm::card(QStringLiteral("Receipt Settings"), QStringLiteral("receipt_long"), body);

    auto* options = new QWidget;
    auto* optionsColumn = new QVBoxLayout(options);
    optionsColumn->setContentsMargins(0, 0, 0, 0);
    optionsColumn->setSpacing(16);
    auto addSwitch = [&](ToggleSwitch*& toggle, const QString& objectName, const QString& title,
                         const QString& line) {
        toggle = new ToggleSwitch;
        toggle->setObjectName(objectName);
        connect(toggle, &ToggleSwitch::toggled, this, &ReceiptSettingsTab::edited);
        optionsColumn->addWidget(settingsForm::switchRow(title, line, toggle));
    };
    addSwitch(m_printLogo, QStringLiteral("printLogoSwitch"), QStringLiteral("Print Company Logo"),
              QStringLiteral("Include logo on receipts"));
    addSwitch(m_printSlogan, QStringLiteral("printSloganSwitch"), QStringLiteral("Print Company Slogan"),
              QStringLiteral("Include slogan on receipts"));
    addSwitch(m_printTin, QStringLiteral("printTinSwitch"), QStringLiteral("Print TIN Number"),
              QStringLiteral("Include Tax Identification Number on receipts"));

    m_footer = new QPlainTextEdit;
    m_footer->setObjectName(QStringLiteral("receiptFooterField"));
    m_footer->setPlaceholderText(QStringLiteral("Enter text to appear at the bottom of receipts"));
    m_footer->setTabChangesFocus(true);
    m_footer->setFixedHeight(settingsForm::textHeight(m_footer, 3));
    connect(m_footer, &QPlainTextEdit::textChanged, this, &ReceiptSettingsTab::edited);
    optionsColumn->addWidget(settingsForm::labeled(QStringLiteral("Receipt Footer Text"), m_footer));
    optionsColumn->addStretch(1);

    auto* previewPanel = new QFrame;
    previewPanel->setObjectName(QStringLiteral("receiptPreviewPanel"));
    previewPanel->setAttribute(Qt::WA_StyledBackground, true);
    previewPanel->setStyleSheet(
        QStringLiteral("#receiptPreviewPanel { background: %1; border-radius: 12px; }")
            .arg(QColor::fromRgb(AppTheme::background).name()));
    auto* previewColumn = new QVBoxLayout(previewPanel);
    previewColumn->setContentsMargins(20, 16, 20, 24);
    previewColumn->setSpacing(12);
    auto* previewTitle = new QLabel(QStringLiteral("Receipt Preview"), previewPanel);
    previewTitle->setFont(AppTheme::font(15, 600));
    previewColumn->addWidget(previewTitle);
    m_preview = new ReceiptPreview(previewPanel);
    previewColumn->addWidget(m_preview, 0, Qt::AlignHCenter);
    previewColumn->addStretch(1);
    // The options beside the preview on a wide window, above it on a narrow one.
    constexpr int previewStackBelow = 800;
    body->addWidget(
        new settingsForm::ResponsiveRow({options, previewPanel}, previewStackBelow, Qt::AlignTop));
    column->addWidget(card);
}

void ReceiptSettingsTab::load(const ReceiptSettings& receipt)
{
    const QSignalBlocker blockLogo(m_printLogo);
    const QSignalBlocker blockSlogan(m_printSlogan);
    const QSignalBlocker blockTin(m_printTin);
    m_printLogo->setChecked(receipt.printLogo);
    m_printSlogan->setChecked(receipt.printSlogan);
    m_printTin->setChecked(receipt.printTin);
    if (m_footer->toPlainText() != receipt.receiptFooter) {
        const QSignalBlocker blockFooter(m_footer);
        m_footer->setPlainText(receipt.receiptFooter);
    }
}

ReceiptSettings ReceiptSettingsTab::collect() const
{
    return {m_printLogo->isChecked(), m_printSlogan->isChecked(), m_printTin->isChecked(),
            m_footer->toPlainText()};
}
