#pragma once

#include "services/settings_groups.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class ReceiptPreview;
class ToggleSwitch;

// The "Receipt" tab of the settings screen: what a receipt prints (logo, slogan, TIN, footer) and
// the preview of a receipt beside it; then how it is printed: the paper (A4 or a receipt
// printer's roll), whether "Complete Sale" prints without the preview, and the receipt printer. The screen
// draws the preview, since it also shows the company details of another tab.
class ReceiptSettingsTab final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReceiptSettingsTab)
public:
    explicit ReceiptSettingsTab(QWidget* parent = nullptr);

    void load(const ReceiptSettings& receipt);
    ReceiptSettings collect() const;
    ReceiptPreview* preview() const { return m_preview; }
    // "This printer has no 80 mm paper", shown while the chosen printer has none for the paper.
    QLabel* paperWarning() const { return m_paperWarning; }

Q_SIGNALS:
    void edited();

private:
    void loadPrinters(const QString& chosen);
    void checkPaper();

    ToggleSwitch* m_printLogo = nullptr;
    ToggleSwitch* m_printSlogan = nullptr;
    ToggleSwitch* m_printTin = nullptr;
    QPlainTextEdit* m_footer = nullptr;
    ReceiptPreview* m_preview = nullptr;
    QComboBox* m_paper = nullptr;
    ToggleSwitch* m_withoutPreview = nullptr;
    QComboBox* m_printer = nullptr;
    QLabel* m_paperWarning = nullptr;
};
