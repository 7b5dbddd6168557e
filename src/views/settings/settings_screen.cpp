#include "views/settings/settings_screen.h"

#include "services/app_context.h"
#include "views/routes.h"
#include "views/settings/settings_page.h"
#include "widgets/access_gate.h"

#include <QVBoxLayout>

SettingsScreen::SettingsScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("settingsScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_gate = new AccessGate(
        AppContext::instance().auth(), Routes::settings, [] { return new SettingsPage; },
        AccessGate::Renewal::OnAccessChange, this);
    layout->addWidget(m_gate);
}

bool SettingsScreen::isAccessDenied() const
{
    return m_gate->isDenied();
}

SettingsPage* SettingsScreen::page() const
{
    return m_gate->pageAs<SettingsPage>();
}

SettingsState SettingsScreen::state() const
{
    return page() ? page()->state() : SettingsState::initial();
}

bool SettingsScreen::isLoaded() const
{
    return page() && page()->isLoaded();
}

QTabWidget* SettingsScreen::tabs() const
{
    return page() ? page()->tabs() : nullptr;
}

ReceiptPreview* SettingsScreen::receiptPreview() const
{
    return page() ? page()->receiptPreview() : nullptr;
}

BackupRestoreTab* SettingsScreen::backupTab() const
{
    return page() ? page()->backupTab() : nullptr;
}
