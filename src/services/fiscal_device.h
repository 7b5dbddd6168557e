#pragma once

#include "database/tax_rules.h"
#include "util/app_error.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The seam between the till and a tax authority's fiscal service: a sale is signed into a fiscal
// receipt, a void or return into a credit note, a document is looked up by the till's own
// reference, goods are registered and stock reported. Uganda's EFRIS implements it (efris_device.h);
// Kenya's eTIMS or Tanzania's VFD would sit beside it. Every call blocks its thread until the service
// answers or gives up: the fiscal queue calls them on a thread of its own, never at the counter.

// One line of a document, as sold: the amounts are VAT-inclusive, as the prices are entered.
struct FiscalLine {
    QString goodsCode; // the code the goods are registered under
    QString name;
    QString unit;
    qint64 quantity = 0;
    double unitPrice = 0;
    double total = 0;    // quantity x unit price
    double discount = 0; // the line's share of the sale's discount
    Tax::Treatment treatment = Tax::Treatment::Standard;
    double rate = 0;
    double tax = 0; // VAT in total - discount
};

// A sale to be signed, or the sale a credit note takes back.
struct FiscalDocument {
    enum class Kind { Sale, CreditNote };
    Kind kind = Kind::Sale;
    QString reference; // the till's own, unique: the receipt number (and "-CN" for its credit note)
    QDateTime issuedAt;
    QString operatorName;
    QString buyerName; // may be empty
    QString buyerPhone;
    QString paymentMethod; // "Cash", "Mobile Money", "Card"
    QList<FiscalLine> lines;
    double gross = 0; // what the customer paid: the lines' totals less the discount
    double tax = 0;
    double discount = 0;
    // A credit note's original: its fiscal number and the service's id of it, and why.
    QString originalNumber;
    QString originalId;
    QString reason;

    double net() const { return gross - tax; }
};

// What the service gave for a document.
struct FiscalReceipt {
    QString fiscalNumber;     // the fiscal document number (a credit note's application number)
    QString verificationCode; // printed under it (EFRIS: the anti-fake code)
    QString qrText;           // drawn as the QR code on the receipt; may be empty (credit notes)
    QString documentId;       // the service's own id, which a credit note names

    bool operator==(const FiscalReceipt&) const = default;
};

// Goods as the service registers them.
struct FiscalGoods {
    QString code;
    QString name;
    QString unit;
    double unitPrice = 0;
    Tax::Treatment treatment = Tax::Treatment::Standard;
    double rate = 0;
};

// Units in or out of stock other than by a sale or a credit note (deliveries, write-offs).
struct FiscalStockChange {
    QString goodsCode;
    qint64 quantity = 0; // > 0 in, < 0 out
    double unitCost = 0;
    QString reason;
    QDate day;
};

// A document the service holds for a day, for the reconciliation.
struct FiscalRecord {
    QString reference;
    QString fiscalNumber;
    double gross = 0;
};

// How far this computer's clock is from the service's.
struct ClockCheck {
    qint64 differenceSeconds = 0; // the service's time minus ours
    qint64 allowedSeconds = 0;
    bool acceptable() const
    {
        return differenceSeconds <= allowedSeconds && -differenceSeconds <= allowedSeconds;
    }
};

// Why a call did not give a document.
class FiscalError final : public AppError {
public:
    enum class Kind {
        NotSetUp,    // settings or keys missing: nothing was sent
        Unreachable, // no answer (down, slow, cut off): it may or may not have arrived
        ClockOff,    // refused before sending: the clocks differ by more than the service allows
        Refused,     // the service answered with an error: nothing was made
    };
    FiscalError(Kind kind, const QString& text) : AppError(text), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

class FiscalDevice {
public:
    virtual ~FiscalDevice() = default;

    virtual ClockCheck checkClock() = 0;
    virtual FiscalReceipt signSale(const FiscalDocument& sale) = 0;
    virtual FiscalReceipt creditNote(const FiscalDocument& note) = 0;
    // The document the service holds under the till's own reference, or none.
    virtual std::optional<FiscalReceipt> query(FiscalDocument::Kind kind, const QString& reference) = 0;
    virtual void registerGoods(const QList<FiscalGoods>& goods) = 0;
    virtual void reportStock(const FiscalStockChange& change) = 0;
    // Every sale document the service holds for this device and day.
    virtual QList<FiscalRecord> documentsOn(const QDate& day) = 0;
};
