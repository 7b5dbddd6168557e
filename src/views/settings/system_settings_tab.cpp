#include "views/settings/system_settings_tab.h"

#include "util/formatting.h"
#include "views/settings/settings_form.h"
#include "widgets/toggle_switch.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QString chosenValue(const QComboBox* box, const QString& fallback)
{
    return box->currentIndex() >= 0 ? box->currentData().toString() : fallback;
}

} // namespace

SystemSettingsTab::SystemSettingsTab(QWidget* parent) : QWidget(parent)
{
    using SettingsForm::labeled;
    setObjectName(QStringLiteral("systemSettingsTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    column->addWidget(
        SettingsForm::pageHeading(QStringLiteral("System Preferences"),
                                  QStringLiteral("Configure system-wide settings and preferences")));

    // A choice card: the drop-down under its label, not wider than a choice needs.
    auto choiceCard = [](const QString& title, const QString& icon, const QString& label, QComboBox* box,
                         const QString& note = {}) {
        QVBoxLayout* body = nullptr;
        QFrame* card = SettingsForm::card(title, icon, body);
        box->setMaximumWidth(420);
        body->addWidget(labeled(label, box));
        if (!note.isEmpty()) {
            auto* text = new QLabel(note);
            text->setObjectName(box->objectName() + QStringLiteral("Note"));
            text->setWordWrap(true);
            text->setProperty("textStyle", QStringLiteral("caption"));
            body->addWidget(text);
        }
        body->addStretch(1);
        return card;
    };
    // Shown, not chosen: every amount is kept and printed in this currency, unconverted.
    m_currency = SettingsForm::choiceBox(SettingsChoices::currencies(), QStringLiteral("currencyChoice"));
    SettingsForm::selectValue(m_currency, Fmt::currencyCode);
    m_currency->setEnabled(false);
    const QString currencyNote = QStringLiteral("Prices, sales and reports are kept in %1 and are not "
                                                "converted, so the currency stays %1.")
                                     .arg(Fmt::currencyCode);
    m_currency->setToolTip(currencyNote);
    m_dateFormat =
        SettingsForm::choiceBox(SettingsChoices::dateFormats(), QStringLiteral("dateFormatChoice"));
    m_theme = SettingsForm::choiceBox(SettingsChoices::themes(), QStringLiteral("themeChoice"));

    m_idleLock = SettingsForm::choiceBox(SettingsChoices::idleLockTimes(), QStringLiteral("idleLockChoice"));

    QVBoxLayout* body = nullptr;
    QFrame* notifications =
        SettingsForm::card(QStringLiteral("Notifications"), QStringLiteral("notifications"), body);
    m_notifications = new ToggleSwitch;
    m_notifications->setObjectName(QStringLiteral("notificationsSwitch"));
    body->addWidget(SettingsForm::switchRow(QStringLiteral("Enable Notifications"),
                                            QStringLiteral("Receive alerts for low stock and expiring drugs"),
                                            m_notifications));
    body->addStretch(1);

    // Two cards a row on a wide window, one under the other on a narrow one.
    constexpr int cardsStackBelow = 760;
    column->addWidget(new SettingsForm::ResponsiveRow(
        {choiceCard(QStringLiteral("Currency Settings"), QStringLiteral("attach_money"),
                    QStringLiteral("Default Currency"), m_currency, currencyNote),
         choiceCard(QStringLiteral("Date & Time"), QStringLiteral("calendar_today"),
                    QStringLiteral("Date Format"), m_dateFormat)},
        cardsStackBelow, {}));
    column->addWidget(
        new SettingsForm::ResponsiveRow({choiceCard(QStringLiteral("Appearance"), QStringLiteral("palette"),
                                                    QStringLiteral("Theme"), m_theme),
                                         notifications},
                                        cardsStackBelow, {}));
    // A counter left unattended must not stay open to the next person.
    QFrame* security = choiceCard(QStringLiteral("Security"), QStringLiteral("lock"),
                                  QStringLiteral("Lock Screen After Inactivity"), m_idleLock);
    // Pack prices worked out from the base price with a markup end on a round figure.
    m_priceRounding =
        SettingsForm::choiceBox(SettingsChoices::priceRoundingSteps(), QStringLiteral("priceRoundingChoice"));
    QFrame* pricing = choiceCard(QStringLiteral("Pack Prices"), QStringLiteral("payments"),
                                 QStringLiteral("Round Pack Prices To"), m_priceRounding);
    column->addWidget(new SettingsForm::ResponsiveRow({security, pricing}, cardsStackBelow, {}));
}

void SystemSettingsTab::load(const SystemSettings& system)
{
    m_loaded = system;
    SettingsForm::selectValue(m_dateFormat, system.dateFormat);
    SettingsForm::selectValue(m_theme, system.theme);
    m_notifications->setChecked(system.notifications);
    SettingsForm::selectValue(m_idleLock, system.idleLockMinutes);
    SettingsForm::selectValue(m_priceRounding, system.priceRoundingStep);
}

void SystemSettingsTab::collect(SystemSettings& system) const
{
    // A loaded value that no entry offers stays as it was until an entry is chosen.
    system.currency = Fmt::currencyCode;
    system.dateFormat = chosenValue(m_dateFormat, m_loaded.dateFormat);
    system.theme = chosenValue(m_theme, m_loaded.theme);
    system.notifications = m_notifications->isChecked();
    system.idleLockMinutes =
        m_idleLock->currentIndex() >= 0 ? m_idleLock->currentData().toLongLong() : m_loaded.idleLockMinutes;
    system.priceRoundingStep = m_priceRounding->currentIndex() >= 0
                                   ? m_priceRounding->currentData().toLongLong()
                                   : m_loaded.priceRoundingStep;
}
