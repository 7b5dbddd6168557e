#pragma once

#include "database/operations_cash_up.h"
#include "widgets/form_dialog.h"

class AppDatabase;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTableWidget;

// "Cash Up": the takings of a day (today unless another is chosen) per cashier and payment method,
// the cash counted in the drawer against the cash expected, recorded in the activity log and
// printed. A cashier cashes up their own sales; an administrator any cashier's, or everybody's.
class CashUpDialog final : public FormDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CashUpDialog)
public:
    explicit CashUpDialog(AppDatabase& database, QWidget* parent = nullptr);

    QDateEdit* dayField() const { return m_day; }
    QComboBox* cashierField() const { return m_cashier; }
    QLineEdit* countedField() const { return m_counted; }
    QTableWidget* figuresTable() const { return m_table; }
    QLabel* expectedLabel() const { return m_expected; }
    QLabel* differenceLabel() const { return m_difference; }
    // The figures shown, once read.
    const std::optional<CashUp>& cashUp() const { return m_cashUp; }

    // The counted cash as typed ("150000", "150,000", "1500.50"); none when it is no amount or negative.
    static std::optional<double> parseAmount(const QString& text);

Q_SIGNALS:
    // The figures of the chosen day and cashier are shown.
    void figuresShown();
    // The cash-up was written to the activity log.
    void recorded();

protected:
    void submit() override;

private:
    void loadCashiers();
    void reload();
    void showFigures(const CashUp& cashUp);
    void updateDifference();
    std::optional<qint64> chosenCashier() const;
    QString cashierLabel() const;

    AppDatabase& m_database;
    QDateEdit* m_day = nullptr;
    QComboBox* m_cashier = nullptr;
    QTableWidget* m_table = nullptr;
    QLineEdit* m_counted = nullptr;
    QLabel* m_expected = nullptr;
    QLabel* m_difference = nullptr;
    QLabel* m_status = nullptr;
    std::optional<CashUp> m_cashUp;
    quint64 m_request = 0;
    bool m_recording = false;
};
