#pragma once

#include "database/stock_queries.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

class ExportIndicator;
class LiveSubscription;
class MovementTableModel;
class QLabel;
class QPushButton;
class QTableView;

// "Stock Card": every movement of one batch in date order, the line that says whether the
// quantity agrees with the last movement, the adjustment dialog, and both exports. Follows the
// batch live, so an adjustment or a sale elsewhere shows at once.
class StockCardDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StockCardDialog)
public:
    explicit StockCardDialog(qint64 drugId, QWidget* parent = nullptr);

    // Opens the card of the batch over `parent`, deleted on close.
    static StockCardDialog* open(qint64 drugId, QWidget* parent);

    const StockCard& card() const { return m_card; }
    bool hasDelivery() const { return m_delivered; }
    MovementTableModel* model() const { return m_model; }
    QTableView* table() const { return m_table; }
    QString agreementText() const;
    // "On order: 200 units" while open purchase orders bring more of the drug; empty otherwise.
    QString onOrderText() const;
    QPushButton* adjustButton() const { return m_adjust; }
    QPushButton* excelButton() const { return m_excel; }
    QPushButton* pdfButton() const { return m_pdf; }

Q_SIGNALS:
    // Each time a delivery of the card was drawn (tests wait for it).
    void delivered();

private:
    void present(const StockCard& card);
    void showAdjustment();
    void exportExcel();
    void exportPdf();

    qint64 m_drugId = 0;
    StockCard m_card;
    bool m_delivered = false;
    QLabel* m_batchLine = nullptr;
    QLabel* m_agreement = nullptr;
    QLabel* m_onOrder = nullptr;
    QHash<QString, qint64> m_unitsOnOrder;
    MovementTableModel* m_model = nullptr;
    QTableView* m_table = nullptr;
    QPushButton* m_adjust = nullptr;
    QPushButton* m_excel = nullptr;
    QPushButton* m_pdf = nullptr;
    ExportIndicator* m_indicator = nullptr;
};
