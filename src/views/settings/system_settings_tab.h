#pragma once

#include "services/settings_groups.h"

#include <QWidget>

class QComboBox;
class ToggleSwitch;

// The "System" tab of the settings screen: currency, date format, theme, notifications and the idle
// lock. The automatic-backup part of the system group lives on the "Backup & Restore" tab.
class SystemSettingsTab final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SystemSettingsTab)
public:
    explicit SystemSettingsTab(QWidget* parent = nullptr);

    void load(const SystemSettings& system);
    // Puts this tab's part of the system group into `system`.
    void collect(SystemSettings& system) const;

private:
    SystemSettings m_loaded;
    QComboBox* m_currency = nullptr;
    QComboBox* m_dateFormat = nullptr;
    QComboBox* m_theme = nullptr;
    ToggleSwitch* m_notifications = nullptr;
    QComboBox* m_idleLock = nullptr;
    QComboBox* m_priceRounding = nullptr;
};
