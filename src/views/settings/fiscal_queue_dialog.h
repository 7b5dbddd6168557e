#pragma once

#include "database/operations_fiscal.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

// The fiscal queue: the documents pending, sent and failed, newest first, each with what the
// service last said; a failed one can be sent again. "Reconcile Today" compares the day's receipts
// with those the service holds and lists any difference.
class FiscalQueueDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FiscalQueueDialog)
public:
    explicit FiscalQueueDialog(QWidget* parent = nullptr);

    QTableWidget* table() const { return m_table; }
    QComboBox* statusFilter() const { return m_status; }
    QLabel* reconciliation() const { return m_reconciliation; }

private:
    void watch();
    void showEntries(const QList<FiscalEntry>& entries);
    void sendAgain();
    void reconcile();

    QList<FiscalEntry> m_entries;
    QComboBox* m_status = nullptr;
    QTableWidget* m_table = nullptr;
    QPushButton* m_sendAgain = nullptr;
    QPushButton* m_reconcile = nullptr;
    QLabel* m_reconciliation = nullptr;
    QObject* m_listener = nullptr; // the live list's subscriber: replaced when the filter changes
};
