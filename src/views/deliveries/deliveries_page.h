#pragma once

#include "database/operations_orders.h"
#include "database/operations_stock.h"

#include <QList>
#include <QWidget>
#include <memory>

class DeliveryLineEditor;
class DeliveryLinesModel;
class FormField;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class ScreenScaffold;

// Goods in: one supplier document (its reference required) with its lines, typed by keyboard,
// received in one step. Each line adds units to a batch or brings a new batch of a known drug;
// the whole delivery is stored or, when any line is refused, none of it. The document names its
// supplier (a new batch takes it) and may answer a purchase order, whose outstanding lines are
// then filled in for their batches to be confirmed, and carry the supplier's invoice.
class DeliveriesPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeliveriesPage)
public:
    explicit DeliveriesPage(QWidget* parent = nullptr);

    // The next deliveries page opened answers this order (the orders' "Receive Delivery").
    static void receiveNext(qint64 orderId);

    ScreenScaffold* scaffold() const { return m_scaffold; }
    QLineEdit* referenceField() const { return m_reference; }
    QString referenceMessage() const;
    // The VAT on the supplier's invoice: shown while the pharmacy is VAT-registered.
    QLineEdit* inputVatField() const { return m_inputVat; }
    QString inputVatMessage() const;
    DeliveryLineEditor* lineEditor() const { return m_editor; }
    DeliveryLinesModel* linesModel() const { return m_lines; }
    QTableView* linesTable() const { return m_table; }
    QPushButton* receiveButton() const { return m_receive; }
    QComboBox* supplierField() const { return m_supplier; }
    QComboBox* orderField() const { return m_order; }
    QLineEdit* invoiceNumberField() const { return m_invoiceNumber; }
    QLineEdit* invoiceAmountField() const { return m_invoiceAmount; }
    QLineEdit* dueDateField() const { return m_dueDate; }
    // Chooses the open order and fills its outstanding lines in.
    void chooseOrder(qint64 orderId);
    // Takes the line of the order into the line editor for its batch to be confirmed.
    void confirmLine(int row);
    QString totalsText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildDocumentCard();
    QWidget* buildBuyingRow(QWidget* parent);
    QWidget* buildLinesCard();
    void fillOrders();
    void onOrderChosen();
    std::optional<Supplier> chosenSupplier() const;
    const PurchaseOrder* chosenOrder() const;
    // The invoice typed, or none; a message at its field when it cannot be read.
    std::optional<std::optional<InvoiceEntry>> invoiceEntry();
    void clearDocument();
    void updateTotals();
    void removeCurrentLine();
    void receive();

    ScreenScaffold* m_scaffold = nullptr;
    QLineEdit* m_reference = nullptr;
    FormField* m_referenceField = nullptr;
    QLineEdit* m_inputVat = nullptr;
    FormField* m_inputVatField = nullptr;
    DeliveryLineEditor* m_editor = nullptr;
    DeliveryLinesModel* m_lines = nullptr;
    QTableView* m_table = nullptr;
    QLabel* m_totals = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_receive = nullptr;
    QComboBox* m_supplier = nullptr;
    QComboBox* m_order = nullptr;
    QLineEdit* m_invoiceNumber = nullptr;
    QLineEdit* m_invoiceAmount = nullptr;
    QLineEdit* m_dueDate = nullptr;
    FormField* m_invoiceAmountField = nullptr;
    FormField* m_dueDateField = nullptr;
    QList<Supplier> m_suppliers;
    QList<PurchaseOrder> m_orders; // the open ones
    qint64 m_wantedOrder = 0;      // to choose once the orders are read
    int m_confirming = -1;         // the row whose batch the line editor confirms
    bool m_receiving = false;
    // The tries of the document on screen: one whose answer was lost is looked for before the next.
    std::shared_ptr<Ops::TrailEnd> m_attempt;
};
