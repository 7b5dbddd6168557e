#pragma once

#include "database/dispensing_records.h"
#include "documents/receipt_document.h"
#include "logic/cart.h"
#include "services/sale_corrections.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <memory>
#include <optional>

class QWidget;

// The road of a sale from "Complete Sale" to the next customer: record the sale all-or-nothing,
// announce it, print its receipt as the settings say (the preview, or straight to the receipt
// printer) and, once that is done, clear the counter (saleFinished). Every step after the recording acts only
// while the screen is still shown (the top screen of its navigator); the flow is a child of the screen and
// its pending steps end with it.
class SaleFlow final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SaleFlow)
public:
    explicit SaleFlow(QWidget* screen);

    // From the recording of a sale until its receipt is closed: a second sale would store the
    // same cart twice.
    bool isRecording() const { return m_recording; }

    // What a sale of prescription-only medicines adds: the patient, prescription and directions,
    // and the pharmacist's approval (services/dispensing.h).
    struct Dispensed {
        DispensingDraft draft;
        Approval approval;
    };

    // Records the sale of the cart with the checkout's entries and totals (already checked), then
    // prints its receipt (and a dispensed sale's labels): the receipt shows what was recorded,
    // whatever happens to the cart meanwhile. Gives the recording, for a dialog that waits on it.
    QFuture<Sale> completeSale(const Cart& cart, const CheckoutEntries& entries, const CartTotals& totals,
                               std::optional<Dispensed> dispensed = std::nullopt);
    // Shows the receipt of the cart as it stands in the print preview (whatever the settings say):
    // nothing is stored and the cart stays. The preview's own failures are not reported.
    void printPreview(const Cart& cart, const CheckoutEntries& entries, const CartTotals& totals);

Q_SIGNALS:
    // The sale is stored and its receipt closed while the screen is still shown; a cash sale
    // gives the amount tendered (none when none was typed).
    void saleFinished(const CartTotals& totals, std::optional<double> tendered);

private:
    // Records the sale, taxed by `vat` when the pharmacy is VAT-registered, then prints its receipt
    // (and a dispensed sale's labels); `told` ends with the recording.
    void record(const Cart& cart, const CheckoutEntries& entries, const CartTotals& totals, qint64 cashierId,
                const std::optional<Tax::Book>& vat, std::optional<Dispensed> dispensed,
                const std::shared_ptr<QPromise<Sale>>& told);
    // Prints the stored sale's receipt, then the labels of the sale `labelsOf` when there is one.
    void printReceipt(ReceiptData stored, const CartTotals& totals, std::optional<qint64> labelsOf);
    // The receipt of the cart, signed by the signed-in user; the branding is added when printing.
    static ReceiptData receiptOf(const Cart& cart, const CheckoutEntries& entries, const CartTotals& totals);
    bool isStillShown() const;
    void reportFailure(const QString& error);

    QWidget* m_screen;
    bool m_recording = false;
    bool m_printerChecked = false;
    // The draft of the last sale that failed, kept until a sale succeeds: sent again if the cart is
    // the same (see completeSale).
    std::optional<SaleDraft> m_failedAttempt;
};
