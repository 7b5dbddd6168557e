#include "views/settings/company_settings_tab.h"

#include "config/app_theme.h"
#include "platform/file_dialogs.h"
#include "services/app_context.h"
#include "services/company_logo.h"
#include "util/futures.h"
#include "views/settings/settings_form.h"
#include "widgets/message_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CompanySettingsTab::CompanySettingsTab(QWidget* parent) : QWidget(parent)
{
    using SettingsForm::labeled;
    using SettingsForm::ResponsiveRow;
    setObjectName(QStringLiteral("companySettingsTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    column->addWidget(SettingsForm::pageHeading(QStringLiteral("Company Information"),
                                                QStringLiteral("Configure your pharmacy business details")));
    QVBoxLayout* body = nullptr;
    QFrame* card = SettingsForm::card(QString(), QString(), body);
    body->setContentsMargins(24, 24, 24, 24);

    m_companyName = field(QStringLiteral("companyNameField"));
    m_registration = field(QStringLiteral("registrationField"));
    m_address = new QPlainTextEdit;
    m_address->setObjectName(QStringLiteral("addressField"));
    m_address->setTabChangesFocus(true);
    m_address->setFixedHeight(SettingsForm::textHeight(m_address, 2));
    connect(m_address, &QPlainTextEdit::textChanged, this, &CompanySettingsTab::edited);
    m_phone = field(QStringLiteral("phoneField"));
    m_email = field(QStringLiteral("emailField"));
    m_tin = field(QStringLiteral("tinField"));
    m_slogan = field(QStringLiteral("sloganField"));

    body->addWidget(new ResponsiveRow({labeled(QStringLiteral("Company Name"), m_companyName),
                                       labeled(QStringLiteral("Registration Number"), m_registration)}));
    body->addWidget(labeled(QStringLiteral("Business Address"), m_address));
    body->addWidget(new ResponsiveRow({labeled(QStringLiteral("Phone Number"), m_phone),
                                       labeled(QStringLiteral("Email Address"), m_email)}));
    body->addWidget(new ResponsiveRow({labeled(QStringLiteral("TIN (Tax Identification Number)"), m_tin),
                                       labeled(QStringLiteral("Company Slogan"), m_slogan)}));
    body->addWidget(buildLogoPanel());
    column->addWidget(card);
    refreshLogo();
}

QLineEdit* CompanySettingsTab::field(const QString& objectName)
{
    auto* field = new QLineEdit;
    field->setObjectName(objectName);
    connect(field, &QLineEdit::textChanged, this, &CompanySettingsTab::edited);
    return field;
}

void CompanySettingsTab::load(const CompanySettings& company)
{
    const auto setLine = [](QLineEdit* field, const QString& text) {
        if (field->text() != text) {
            const QSignalBlocker block(field);
            field->setText(text);
        }
    };
    setLine(m_companyName, company.companyName);
    setLine(m_registration, company.registration);
    if (m_address->toPlainText() != company.address) {
        const QSignalBlocker block(m_address);
        m_address->setPlainText(company.address);
    }
    setLine(m_phone, company.phone);
    setLine(m_email, company.email);
    setLine(m_tin, company.tin);
    setLine(m_slogan, company.slogan);
}

CompanySettings CompanySettingsTab::collect() const
{
    return {m_companyName->text(), m_address->toPlainText(), m_phone->text(), m_email->text(),
            m_tin->text(),         m_registration->text(),   m_slogan->text()};
}

QWidget* CompanySettingsTab::buildLogoPanel()
{
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("logoPanel"));
    panel->setAttribute(Qt::WA_StyledBackground, true);
    panel->setStyleSheet(
        QStringLiteral("#logoPanel { background: %1; border: 1px dashed %2; border-radius: 12px; }")
            .arg(QColor::fromRgb(AppTheme::background).name(), QColor::fromRgb(AppTheme::outline).name()));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(20);
    m_logoImage = new QLabel(panel);
    m_logoImage->setObjectName(QStringLiteral("companyLogoImage"));
    m_logoImage->setFixedSize(logoSide, logoSide);
    m_logoImage->setAlignment(Qt::AlignCenter);
    row->addWidget(m_logoImage, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* title = new QLabel(QStringLiteral("Company Logo"), panel);
    title->setFont(AppTheme::font(15, 600));
    texts->addWidget(title);
    texts->addWidget(
        SettingsForm::text(QStringLiteral("Upload your pharmacy logo for receipts and documents"),
                           QStringLiteral("secondary"), panel));
    texts->addSpacing(8);
    m_uploadButton = new QPushButton(AppTheme::icon(QStringLiteral("upload"), Qt::white, 18),
                                     QStringLiteral("Upload Logo"), panel);
    m_uploadButton->setObjectName(QStringLiteral("uploadLogoButton"));
    m_uploadButton->setProperty("kind", QStringLiteral("secondary"));
    m_uploadButton->setAccessibleName(QStringLiteral("Upload Logo"));
    m_uploadButton->setCursor(Qt::PointingHandCursor);
    connect(m_uploadButton, &QPushButton::clicked, this, &CompanySettingsTab::uploadLogo);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_uploadButton);
    buttonRow->addStretch(1);
    texts->addLayout(buttonRow);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    return panel;
}

void CompanySettingsTab::uploadLogo()
{
    AppContext& context = AppContext::instance();
    const std::optional<QString> path =
        context.fileDialogs().openFile(QStringLiteral("Select Company Logo"), CompanyLogo::imageFilter());
    if (!path)
        return;
    m_uploadButton->setEnabled(false);
    Futures::observe(
        CompanyLogo::keep(context.folders(), *path), this,
        [this] {
            m_uploadButton->setEnabled(true);
            refreshLogo();
            MessageBar::show(this, QStringLiteral("Logo uploaded successfully"), MessageBar::Kind::Success);
        },
        [this](const QString& error) {
            m_uploadButton->setEnabled(true);
            MessageBar::show(this, QStringLiteral("Error uploading logo: ") + error, MessageBar::Kind::Error);
        });
}

void CompanySettingsTab::refreshLogo()
{
    m_logo = CompanyLogo::load(AppContext::instance().folders());
    if (m_logo.isNull()) {
        m_logoImage->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;")
                                       .arg(QColor::fromRgb(AppTheme::chip).name()));
        m_logoImage->setPixmap(
            AppTheme::pixmap(QStringLiteral("image"), QColor::fromRgb(AppTheme::textHint), 40));
        m_logoImage->setAccessibleName(QStringLiteral("No logo uploaded"));
    } else {
        const qreal ratio = devicePixelRatioF();
        QPixmap pixmap = QPixmap::fromImage(
            m_logo.scaled(QSize(logoSide, logoSide) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        pixmap.setDevicePixelRatio(ratio);
        m_logoImage->setStyleSheet(QStringLiteral("background: palette(base); border-radius: 12px;"));
        m_logoImage->setPixmap(pixmap);
        m_logoImage->setAccessibleName(QStringLiteral("Company logo"));
    }
    Q_EMIT edited();
}
