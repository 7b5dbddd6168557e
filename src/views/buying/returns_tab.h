#pragma once

#include "database/operations_suppliers.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class LiveSubscription;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class ReportTableModel;

// Near expiry and returns: the batches with stock expiring within 90, 60 or 30 days by supplier;
// the chosen ones sent back with a printed return note; the returns awaiting their credit notes.
class ReturnsTab final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReturnsTab)
public:
    static const QList<int>& windows(); // 90, 60, 30

    explicit ReturnsTab(QWidget* parent = nullptr);

    QComboBox* windowField() const { return m_window; }
    QTableView* batchesTable() const { return m_batchesTable; }
    QTableView* returnsTable() const { return m_returnsTable; }
    QPushButton* returnButton() const { return m_return; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* creditButton() const { return m_credit; }
    QString batchesNote() const;
    const QList<NearExpiryBatch>& batches() const { return m_batches; }
    const QList<SupplierReturn>& returns() const { return m_returns; }
    // The batches of the selected rows.
    QList<NearExpiryBatch> selectedBatches() const;

private:
    void subscribe();
    void presentBatches(const QList<NearExpiryBatch>& batches);
    void presentReturns(const QList<SupplierReturn>& returns);
    void returnSelected();

    QList<NearExpiryBatch> m_batches;
    QList<SupplierReturn> m_returns;
    QList<Supplier> m_suppliers;
    QComboBox* m_window = nullptr;
    QLabel* m_note = nullptr;
    ReportTableModel* m_batchRows = nullptr;
    ReportTableModel* m_returnRows = nullptr;
    QTableView* m_batchesTable = nullptr;
    QTableView* m_returnsTable = nullptr;
    QPushButton* m_return = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_credit = nullptr;
    QPointer<LiveSubscription> m_subscription;
};
