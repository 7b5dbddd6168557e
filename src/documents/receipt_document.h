#pragma once

#include "database/company_defaults.h"
#include "database/tax_rules.h"
#include "documents/printable_document.h"
#include "documents/receipt_paper.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <optional>

struct ReceiptLine {
    QString name;
    qint64 quantity = 0;
    double unitPrice = 0; // of one of what `quantity` counts
    double totalPrice = 0;
    // What the quantity reads when it is not the plain figure: "2 strips (20 tab)", "3 tab".
    QString quantityText;

    QString quantityShown() const
    {
        return quantityText.isEmpty() ? QString::number(quantity) : quantityText;
    }
};

// A further amount row under the total ("Refunded", "Balance due" ...).
struct ReceiptAmount {
    QString label; // printed as "<label>: "
    double amount = 0;
};

// The company lines at the top of the receipt and the thank-you line at its foot. The defaults
// are the receipt's fixed texts (CompanyDefaults); receiptBranding() (services/receipt_branding.h)
// takes the pharmacy's own company and receipt settings instead.
struct ReceiptBranding {
    QString companyName = CompanyDefaults::fixedName;
    QString slogan;                                  // printed under the name when not empty
    QString address = CompanyDefaults::fixedAddress; // may hold line breaks
    QString phoneLine = QStringLiteral("Tel: ") + CompanyDefaults::fixedPhone;
    QString email = CompanyDefaults::email;
    QString tinLine; // "TIN: ..." when not empty
    QImage logo;     // printed above the name when not null
    QString thankYouLine = QStringLiteral("Thank you for choosing Quorvel Pharmacy!");
};

// The fiscal block of a VAT-registered pharmacy's receipt: what the fiscal service gave for the
// sale, or nothing yet.
struct ReceiptFiscal {
    QString fiscalNumber; // empty: "Fiscal receipt pending"
    QString verificationCode;
    QString qrText; // drawn as the QR code

    bool isPending() const { return fiscalNumber.isEmpty(); }
    bool operator==(const ReceiptFiscal&) const = default;
};

// Everything a receipt shows, read from the sales screen (or a stored sale) at the moment of
// printing. The same document prints sales receipts, their copies and refund slips: a title, mark
// lines under it, and extra rows and notes under the totals.
struct ReceiptData {
    struct StoredSale {
        QString receiptNumber;
        QDateTime saleDate;
    };
    std::optional<StoredSale> sale; // none: a preview of the cart
    QString customerName;           // no "Customer: " line when empty
    QString customerPhone;          // no "Phone: " line when empty
    QString paymentMethod;
    std::optional<QString> cashierName; // full name of the signed-in user; none: "Cashier"
    QList<ReceiptLine> lines;
    double subtotal = 0;
    double discount = 0;
    double total = 0;
    ReceiptBranding branding;

    QString title = QStringLiteral("SALES RECEIPT");
    // Printed bold in a frame under the title, one per line: "COPY", "Reprinted 15/12/2026 10:30",
    // "VOID" ...
    QStringList marks;
    // Cash handed over by the customer: "Tendered: " and "Change: " (tendered minus total) follow
    // the total.
    std::optional<double> tendered;
    QList<ReceiptAmount> extraAmounts; // further rows under the total (and the change)
    // A VAT-registered pharmacy's: the VAT by category and rate under the totals, and the fiscal
    // block under it. Absent, the receipt is what it always was.
    std::optional<QList<Tax::SummaryRow>> taxSummary;
    std::optional<ReceiptFiscal> fiscal;
    QStringList notes;   // lines above the footer: a reason, the original receipt ...
    QString closingLine; // in place of the branding's thank-you line when not empty
};

// The sales receipt on the chosen paper. One layout serves all three: the heading block, the
// title and its marks, the sale's details, the items, the totals, the notes and the footer.
//
// A4: portrait, 2 cm margins; the sale's details in two blocks (left and right), the items in a
// bordered table with the amounts written as the shortest decimal ("UGX 2500.0"), the footer at
// the bottom of the page. A receipt whose lines do not fit on one page continues its item table
// on further pages (heading row repeated) with the totals and the footer after the last line, so
// no sold item is ever left off.
//
// 80 mm and 58 mm rolls: one continuous page as tall as the receipt, small fonts made for thermal
// printers, everything in one column; each item is its name over "<qty> x <price>" ("2 strips (20
// tab) x UGX 4,500" for a pack) and its total,
// and every amount on the receipt has the same form ("UGX 1,500").
class ReceiptDocument final : public PrintableDocument {
public:
    // A preview takes its date from Clock::now() here, once, so that every repaint agrees.
    explicit ReceiptDocument(ReceiptData data, ReceiptPaper paper = ReceiptPaper::A4);

    // "Receipt_" + the receipt number, or "Receipt_Preview".
    static QString jobName(const ReceiptData& data);
    QString jobName() const { return jobName(m_data); }

    const ReceiptData& data() const { return m_data; }
    ReceiptPaper paper() const { return m_paper; }
    // The texts of the sale's details under the heading: the left block, then the right block.
    QStringList leftBlockLines() const;
    QStringList rightBlockLines() const;

    // A4, or the roll's width by the height of this receipt (measured once, at construction).
    QPageLayout pageLayout() const override;
    bool keepsItsPaper() const override { return true; }
    std::unique_ptr<DocumentPages> layOut(const PageMetrics& metrics,
                                          WorkProgress* progress = nullptr) const override;

private:
    ReceiptData m_data;
    ReceiptPaper m_paper;
    QDateTime m_printedAt;
    double m_rollHeightMm = 0;
};
