#pragma once

#include "services/settings_groups.h"

#include <QImage>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The "Company" tab of the settings screen: the company's details in one card, and the logo panel
// with "Upload Logo". The details are loaded into the fields and collected from them; the logo is
// kept at once when chosen (it is not part of the saved groups).
class CompanySettingsTab final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CompanySettingsTab)
public:
    static constexpr int logoSide = 88;

    explicit CompanySettingsTab(QWidget* parent = nullptr);

    void load(const CompanySettings& company);
    CompanySettings collect() const;
    // The kept logo, or a null image when none was uploaded.
    const QImage& logo() const { return m_logo; }

Q_SIGNALS:
    // A field changed, or the logo.
    void edited();

private:
    QLineEdit* field(const QString& objectName);
    QWidget* buildLogoPanel();
    void uploadLogo();
    void refreshLogo();

    QImage m_logo;
    QLineEdit* m_companyName = nullptr;
    QLineEdit* m_registration = nullptr;
    QPlainTextEdit* m_address = nullptr;
    QLineEdit* m_phone = nullptr;
    QLineEdit* m_email = nullptr;
    QLineEdit* m_tin = nullptr;
    QLineEdit* m_slogan = nullptr;
    QLabel* m_logoImage = nullptr;
    QPushButton* m_uploadButton = nullptr;
};
