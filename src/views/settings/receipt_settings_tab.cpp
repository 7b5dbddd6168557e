#include "views/settings/receipt_settings_tab.h"

#include "config/app_theme.h"
#include "platform/print_service.h"
#include "services/app_context.h"
#include "views/settings/receipt_preview.h"
#include "views/settings/settings_form.h"
#include "widgets/toggle_switch.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <algorithm>

ReceiptSettingsTab::ReceiptSettingsTab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("receiptSettingsTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    column->addWidget(SettingsForm::pageHeading(QStringLiteral("Receipt Configuration"),
                                                QStringLiteral("Customize receipt layout and content")));
    QVBoxLayout* body = nullptr;
    QFrame* card =
        SettingsForm::card(QStringLiteral("Receipt Settings"), QStringLiteral("receipt_long"), body);

    auto* options = new QWidget;
    auto* optionsColumn = new QVBoxLayout(options);
    optionsColumn->setContentsMargins(0, 0, 0, 0);
    optionsColumn->setSpacing(16);
    auto addSwitch = [&](ToggleSwitch*& toggle, const QString& objectName, const QString& title,
                         const QString& line) {
        toggle = new ToggleSwitch;
        toggle->setObjectName(objectName);
        connect(toggle, &ToggleSwitch::toggled, this, &ReceiptSettingsTab::edited);
        optionsColumn->addWidget(SettingsForm::switchRow(title, line, toggle));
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
    m_footer->setFixedHeight(SettingsForm::textHeight(m_footer, 3));
    connect(m_footer, &QPlainTextEdit::textChanged, this, &ReceiptSettingsTab::edited);
    optionsColumn->addWidget(SettingsForm::labeled(QStringLiteral("Receipt Footer Text"), m_footer));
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
        new SettingsForm::ResponsiveRow({options, previewPanel}, previewStackBelow, Qt::AlignTop));
    column->addWidget(card);

    QVBoxLayout* printing = nullptr;
    QFrame* printingCard = SettingsForm::card(QStringLiteral("Printing"), QStringLiteral("print"), printing);
    m_paper = new QComboBox;
    m_paper->setObjectName(QStringLiteral("receiptPaperBox"));
    for (ReceiptPaper paper : ReceiptPapers::all())
        m_paper->addItem(ReceiptPapers::label(paper), ReceiptPapers::key(paper));
    m_paper->setToolTip(QStringLiteral("A4 sheets, or the roll of an 80 mm or 58 mm receipt printer"));
    connect(m_paper, &QComboBox::currentIndexChanged, this, &ReceiptSettingsTab::edited);
    m_printer = new QComboBox;
    m_printer->setObjectName(QStringLiteral("receiptPrinterBox"));
    m_printer->setToolTip(
        QStringLiteral("The printer that receipts go to without the preview, and that the preview proposes"));
    connect(m_printer, &QComboBox::currentIndexChanged, this, &ReceiptSettingsTab::edited);
    connect(m_paper, &QComboBox::currentIndexChanged, this, &ReceiptSettingsTab::checkPaper);
    connect(m_printer, &QComboBox::currentIndexChanged, this, &ReceiptSettingsTab::checkPaper);
    printing->addWidget(new SettingsForm::ResponsiveRow(
        {SettingsForm::labeled(QStringLiteral("Paper"), m_paper),
         SettingsForm::labeled(QStringLiteral("Receipt Printer"), m_printer)}));
    m_paperWarning = new QLabel;
    m_paperWarning->setObjectName(QStringLiteral("receiptPaperWarning"));
    m_paperWarning->setWordWrap(true);
    m_paperWarning->setStyleSheet(
        QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::warning).name()));
    m_paperWarning->hide();
    printing->addWidget(m_paperWarning);
    m_withoutPreview = new ToggleSwitch;
    m_withoutPreview->setObjectName(QStringLiteral("printWithoutPreviewSwitch"));
    connect(m_withoutPreview, &ToggleSwitch::toggled, this, &ReceiptSettingsTab::edited);
    printing->addWidget(SettingsForm::switchRow(
        QStringLiteral("Print without preview"),
        QStringLiteral("Complete Sale sends the receipt straight to the receipt printer"), m_withoutPreview));
    column->addWidget(printingCard);
    loadPrinters(QString());
    checkPaper();
}

void ReceiptSettingsTab::checkPaper()
{
    // A printer that can print the receipt neither on a page of its own size nor on a roll of its
    // width would shrink it onto whatever it has: said when the printer or the paper is chosen.
    const PrintService& service = AppContext::instance().printService();
    const QString chosen = m_printer->currentData().toString();
    const QString printer = chosen.isEmpty() ? service.defaultPrinterName() : chosen;
    const ReceiptPaper paper =
        ReceiptPapers::fromKey(m_paper->currentData().toString()).value_or(ReceiptPaper::A4);
    QString warning;
    if (const std::optional<PrinterPapers> papers =
            printer.isEmpty() ? std::nullopt : service.papersOf(printer)) {
        const QPageSize page = ReceiptPapers::pageSize(paper);
        if (PaperChoice::choose(page, *papers).kind == PaperChoice::Kind::Missing)
            warning = PaperChoice::missingText(page);
    }
    m_paperWarning->setText(warning);
    m_paperWarning->setAccessibleName(warning);
    m_paperWarning->setVisible(!warning.isEmpty());
}

void ReceiptSettingsTab::loadPrinters(const QString& chosen)
{
    // The printers the system offers now; a saved printer that has gone stays listed, marked.
    const QSignalBlocker block(m_printer);
    m_printer->clear();
    const PrintService& service = AppContext::instance().printService();
    const QString systemDefault = service.defaultPrinterName();
    m_printer->addItem(systemDefault.isEmpty()
                           ? QStringLiteral("System default printer")
                           : QStringLiteral("System default printer (%1)").arg(systemDefault),
                       QString());
    for (const QString& name : service.printerNames())
        m_printer->addItem(name, name);
    if (!chosen.isEmpty() && m_printer->findData(chosen) < 0)
        m_printer->addItem(QStringLiteral("%1 (not found)").arg(chosen), chosen);
    m_printer->setCurrentIndex(std::max(0, m_printer->findData(chosen)));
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
    const QSignalBlocker blockPaper(m_paper);
    const QSignalBlocker blockWithoutPreview(m_withoutPreview);
    m_paper->setCurrentIndex(std::max(0, m_paper->findData(ReceiptPapers::key(receipt.paper))));
    m_withoutPreview->setChecked(receipt.printWithoutPreview);
    loadPrinters(receipt.printerName);
    checkPaper();
}

ReceiptSettings ReceiptSettingsTab::collect() const
{
    ReceiptSettings receipt;
    receipt.printLogo = m_printLogo->isChecked();
    receipt.printSlogan = m_printSlogan->isChecked();
    receipt.printTin = m_printTin->isChecked();
    receipt.receiptFooter = m_footer->toPlainText();
    receipt.paper = ReceiptPapers::fromKey(m_paper->currentData().toString()).value_or(ReceiptPaper::A4);
    receipt.printWithoutPreview = m_withoutPreview->isChecked();
    receipt.printerName = m_printer->currentData().toString();
    return receipt;
}
