#include "views/sales/sale_flow.h"

#include "database/database_error.h"
#include "database/operations_sales.h"
#include "database/operations_tax.h"
#include "database/payment_methods.h"
#include "services/app_context.h"
#include "services/auth_service.h"
#include "services/dispensing.h"
#include "services/dispensing_labels.h"
#include "services/fiscal_service.h"
#include "services/receipt_printer.h"
#include "util/clock.h"
#include "util/futures.h"
#include "views/navigator.h"
#include "widgets/message_bar.h"

#include <QPromise>
#include <QWidget>

namespace {
const QString saleErrorPrefix = QStringLiteral("Error processing sale: ");
const QString unknownOutcomeText = QStringLiteral(
    "The database server stopped answering while the sale was being stored, and cannot yet say "
    "whether it was. The cart is kept: complete the sale again once the server answers, and it "
    "is stored once.");
} // namespace

SaleFlow::SaleFlow(QWidget* screen) : QObject(screen), m_screen(screen) {}

bool SaleFlow::isStillShown() const
{
    return Navigator::isOnTop(m_screen);
}

void SaleFlow::reportFailure(const QString& error)
{
    MessageBar::show(m_screen, saleErrorPrefix + error, MessageBar::Kind::Error);
}

QFuture<Sale> SaleFlow::completeSale(const Cart& cart, const CheckoutEntries& entries,
                                     const CartTotals& totals, std::optional<Dispensed> dispensed)
{
    if (m_recording)
        return Futures::failed<Sale>(AppError(QStringLiteral("A sale is being recorded")));
    const std::optional<User>& cashier = AppContext::instance().auth().currentUser();
    if (!cashier) {
        reportFailure(QStringLiteral("No user is signed in"));
        return Futures::failed<Sale>(AppError(QStringLiteral("No user is signed in")));
    }
    m_recording = true;
    // A future takes one continuation: the caller's ends with this one's.
    auto told = std::make_shared<QPromise<Sale>>();
    told->start();
    if (!AppContext::instance().fiscal().isActive()) {
        record(cart, entries, totals, cashier->id, std::nullopt, std::move(dispensed), told);
        return told->future();
    }
    // A VAT-registered pharmacy taxes each line by its categories and rates of this moment.
    Futures::observe(
        TaxQueries(AppContext::instance().database()).getBook(), this,
        [this, cart, entries, totals, id = cashier->id, dispensed, told](const Tax::Book& book) {
            record(cart, entries, totals, id, book, dispensed, told);
        },
        [this, told](const QString& error) {
            told->setException(std::make_exception_ptr(AppError(error)));
            told->finish();
            m_recording = false;
            if (isStillShown())
                reportFailure(error);
        });
    return told->future();
}

void SaleFlow::record(const Cart& cart, const CheckoutEntries& entries, const CartTotals& totals,
                      qint64 cashierId, const std::optional<Tax::Book>& vat,
                      std::optional<Dispensed> dispensed, const std::shared_ptr<QPromise<Sale>>& told)
{
    SaleDraft draft = Checkout::buildSaleDraft(cart, entries, cashierId, Clock::now(), vat ? &*vat : nullptr);
    // The same cart sent again after a failure is the same attempt: it keeps its receipt number, and
    // a sale that attempt stored after all (its answer lost with the connection) is found, not doubled.
    if (m_failedAttempt && m_failedAttempt->sameSaleAs(draft)) {
        draft = *std::exchange(m_failedAttempt, std::nullopt);
        draft.repeatsAttempt = true;
    }
    ReceiptData receipt = receiptOf(cart, entries, totals);
    if (vat)
        receipt.taxSummary = Checkout::taxSummary(draft, *vat);
    const bool labelled = dispensed.has_value();
    QFuture<Sale> recording;
    if (dispensed) {
        // What the dialog says now, even on a repeat: a refused attempt may have been corrected since.
        draft.dispensing = dispensed->draft;
        recording = Dispensing::recordSale(AppContext::instance().database(), draft, dispensed->approval);
    } else {
        recording = recordSale(AppContext::instance().database(), draft);
    }
    Futures::observe(
        std::move(recording), this,
        [this, receipt, totals, labelled, told, fiscalise = draft.fiscalise](const Sale& sale) {
            m_failedAttempt.reset();
            told->addResult(sale);
            told->finish();
            if (!isStillShown()) {
                m_recording = false;
                return;
            }
            MessageBar::show(m_screen, QStringLiteral("Sale completed successfully!"),
                             MessageBar::Kind::Success);
            ReceiptData stored = receipt;
            stored.sale = ReceiptData::StoredSale{sale.receiptNumber, sale.saleDate};
            const std::optional<qint64> labelsOf = labelled ? std::optional(sale.id) : std::nullopt;
            if (!fiscalise) {
                printReceipt(std::move(stored), totals, labelsOf);
                return;
            }
            // The fiscal receipt is printed when it comes in time; else the receipt says it is
            // pending, and a copy printed later shows it.
            Futures::observe(
                AppContext::instance().fiscal().queue().receiptWithin(
                    sale.id, AppContext::instance().fiscal().receiptWaitMs()),
                this,
                [this, stored, totals, labelsOf](const std::optional<FiscalReceipt>& fiscal) mutable {
                    stored.fiscal =
                        fiscal ? ReceiptFiscal{fiscal->fiscalNumber, fiscal->verificationCode, fiscal->qrText}
                               : ReceiptFiscal{};
                    printReceipt(std::move(stored), totals, labelsOf);
                },
                [this, stored, totals, labelsOf](const QString&) mutable {
                    stored.fiscal = ReceiptFiscal{};
                    printReceipt(std::move(stored), totals, labelsOf);
                });
        },
        [this, draft, labelled, told](std::exception_ptr failure) {
            told->setException(failure);
            told->finish();
            m_recording = false;
            m_failedAttempt = draft;
            if (!isStillShown())
                return;
            try {
                std::rethrow_exception(failure);
            } catch (const PrescriptionRequired& missing) {
                // A dispensed sale is told in the dialog that asked for the prescription, which stays open.
                if (!labelled)
                    MessageBar::show(m_screen, missing.text(), MessageBar::Kind::Error);
            } catch (const ApprovalRefused&) {
            } catch (const OutcomeUnknown&) {
                MessageBar::show(m_screen, unknownOutcomeText, MessageBar::Kind::Error);
            } catch (const NotEnoughStock& shortage) {
                // Said as it is: the cart stays, and the cashier lowers the quantity and sells again.
                MessageBar::show(m_screen, shortage.text(), MessageBar::Kind::Error);
            } catch (...) {
                reportFailure(Futures::failureText(failure));
            }
        });
}

void SaleFlow::printReceipt(ReceiptData stored, const CartTotals& totals, std::optional<qint64> labelsOf)
{
    if (!isStillShown()) {
        m_recording = false;
        return;
    }
    // A receipt printer chosen in the settings that has gone is named once, at the first sale.
    if (!std::exchange(m_printerChecked, true))
        if (const std::optional<QString> missing = ReceiptPrinter::missingPrinter())
            MessageBar::show(m_screen, ReceiptPrinter::missingPrinterText(*missing),
                             MessageBar::Kind::Warning);
    const QString number = stored.sale ? stored.sale->receiptNumber : QString();
    const std::optional<double> tendered = stored.tendered;
    const PrintJob job = ReceiptPrinter::print(std::move(stored));
    // Once the receipt is in the printer's queue (or its preview is closed) the counter moves
    // on; a receipt that fails is told when its job ends, and the sale is stored all the same,
    // or the same cart could be stored a second time. It prints again from the sales history,
    // which finds it by its receipt number.
    auto finish = [this, totals, tendered, labelsOf] {
        m_recording = false;
        if (!isStillShown())
            return;
        if (labelsOf)
            DispensingLabels::printSale(*labelsOf, this, [this, id = *labelsOf](const QString& error) {
                MessageBar::show(
                    m_screen,
                    QStringLiteral("Sale #%1 stored, its labels did not print: %2").arg(id).arg(error),
                    MessageBar::Kind::Error);
            });
        Q_EMIT saleFinished(totals, tendered);
    };
    Futures::observe(job.queued, this, finish, [finish](const QString&) { finish(); });
    Futures::observe(
        job.finished, this, [] {},
        [this, number](const QString& error) {
            MessageBar::show(
                m_screen,
                QStringLiteral("Receipt #%1 stored, but it did not print: %2. Reprint from Sales History.")
                    .arg(number, error),
                MessageBar::Kind::Error);
        });
}

void SaleFlow::printPreview(const Cart& cart, const CheckoutEntries& entries, const CartTotals& totals)
{
    ReceiptData receipt = receiptOf(cart, entries, totals);
    if (!AppContext::instance().fiscal().isActive()) {
        ReceiptPrinter::print(std::move(receipt), ReceiptPrinter::Route::Preview);
        return;
    }
    Futures::observe(
        TaxQueries(AppContext::instance().database()).getBook(), this,
        [receipt, cart, totals](const Tax::Book& book) mutable {
            const QList<Tax::TaxedLine> taxed = Checkout::taxLines(cart, totals, book, Clock::today());
            receipt.taxSummary = Tax::summarise(book, taxed);
            ReceiptPrinter::print(std::move(receipt), ReceiptPrinter::Route::Preview);
        },
        [](const QString&) {});
}

ReceiptData SaleFlow::receiptOf(const Cart& cart, const CheckoutEntries& entries, const CartTotals& totals)
{
    ReceiptData data;
    data.customerName = entries.customerName;
    data.customerPhone = entries.customerPhone;
    data.paymentMethod = entries.paymentMethod;
    if (const std::optional<User>& user = AppContext::instance().auth().currentUser())
        data.cashierName = user->fullName;
    for (const CartItem& line : cart.items())
        data.lines.append({line.drugName, line.quantity, line.unitPrice, line.totalPrice,
                           line.units.hasPacks() ? line.quantityText() : QString()});
    data.subtotal = totals.subtotal;
    data.discount = totals.discount;
    data.total = totals.total;
    if (PaymentMethods::isCash(entries.paymentMethod))
        data.tendered = Checkout::parseTendered(entries.tenderedText);
    return data;
}
