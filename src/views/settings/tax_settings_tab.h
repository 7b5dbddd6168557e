#pragma once

#include "database/tax_rules.h"
#include "services/settings_groups.h"

#include <QWidget>
#include <optional>

class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class ToggleSwitch;

// The "Tax" tab of the settings screen: whether the pharmacy is VAT-registered, the EFRIS device
// and service, the till's key (entered from its file, then shown by size and fingerprint only) and
// "Test connection"; the tax categories with their rates by date; the fiscal queue and the VAT
// report. The fiscal group is saved with the others by "Save All Settings"; a key and a category
// or rate are kept as soon as they are entered.
class TaxSettingsTab final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TaxSettingsTab)
public:
    explicit TaxSettingsTab(QWidget* parent = nullptr);

    void load(const FiscalSettings& fiscal);
    // The company's TIN as the Company tab holds it: shown here, and sent by "Test Connection".
    void setTin(const QString& tin);
    FiscalSettings collect() const;

    QPushButton* testButton() const { return m_testButton; }
    // "Connected: ..." or why not, after "Test connection".
    QLabel* testResult() const { return m_testResult; }
    QLabel* keyLabel() const { return m_keyLabel; }
    QTableWidget* categories() const { return m_categories; }

private:
    void showKeys();
    void importKey();
    void testConnection();
    void showBook(const Tax::Book& book);
    void addCategory();
    void setRate();
    void renameCategory();
    // The selected category's id, or none (with a message) when no row is selected.
    std::optional<qint64> selectedCategory();
    void updateFields();

    QString m_tin;
    Tax::Book m_book;
    ToggleSwitch* m_vatRegistered = nullptr;
    QLabel* m_tinLabel = nullptr;
    QLineEdit* m_deviceNumber = nullptr;
    QComboBox* m_service = nullptr;
    QLineEdit* m_customAddress = nullptr;
    QLineEdit* m_enablerAddress = nullptr;
    QLabel* m_keyLabel = nullptr;
    QLabel* m_serviceKeyLabel = nullptr;
    QPushButton* m_testButton = nullptr;
    QLabel* m_testResult = nullptr;
    QTableWidget* m_categories = nullptr;
    QLineEdit* m_categoryName = nullptr;
    QComboBox* m_treatment = nullptr;
    QDoubleSpinBox* m_rate = nullptr;
    QDateEdit* m_rateFrom = nullptr;
    QLabel* m_queueCounts = nullptr;
};
