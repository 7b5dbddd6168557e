#pragma once

#include "services/settings_groups.h"

#include <QWidget>

class QPlainTextEdit;
class ReceiptPreview;
class ToggleSwitch;

// The "Receipt" tab of the settings screen: what a receipt prints (logo, slogan, TIN, footer) and
// the preview of a receipt beside it. The screen draws the preview, since it also shows the
// company details of another tab.
class ReceiptSettingsTab final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReceiptSettingsTab)
public:
    explicit ReceiptSettingsTab(QWidget* parent = nullptr);

    void load(const ReceiptSettings& receipt);
    ReceiptSettings collect() const;
    ReceiptPreview* preview() const { return m_preview; }

Q_SIGNALS:
    void edited();

private:
    ToggleSwitch* m_printLogo = nullptr;
    ToggleSwitch* m_printSlogan = nullptr;
    ToggleSwitch* m_printTin = nullptr;
    QPlainTextEdit* m_footer = nullptr;
    ReceiptPreview* m_preview = nullptr;
};
