#pragma once

#include "platform/print_service.h"
#include "services/settings_groups.h"
#include "services/settings_service.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <optional>

struct ReceiptLine {
    QString name;
    qint64 quantity = 0;
    double unitPrice = 0;
    double totalPrice = 0;
};

// The company lines at the top of the receipt and the thank-you line at its foot. The defaults
// are the receipt's fixed texts; fromSettings() takes the pharmacy's own company and receipt
// settings instead.
struct ReceiptBranding {
    QString companyName = QStringLiteral("Quorvel Pharmacy Ltd");
    QString slogan;                                      // printed under the name when not empty
    QString address = QStringLiteral("Kampala, Uganda"); // may hold line breaks
    QString phoneLine = QStringLiteral("Tel: +256 XXX XXX XXX");
    QString email = SettingsService::defaultCompanyEmail;
    QString tinLine; // "TIN: ..." when not empty
    QImage logo;     // printed above the name when not null
    QString thankYouLine = QStringLiteral("Thank you for choosing Quorvel Pharmacy!");

    // From the pharmacy's company and receipt settings: name, address, "Tel: " + phone and e-mail
    // always; the slogan, the TIN and the logo only when their switches are on; the receipt footer
    // in place of the thank-you line.
    static ReceiptBranding fromSettings(const CompanySettings& company, const ReceiptSettings& receipt,
                                        const QImage& logo = {});
};

// Everything a receipt shows, read from the sales screen at the moment of printing, or from a
// stored sale for a copy or a refund slip.
struct ReceiptData {
    enum class Kind {
        Sale,       // "SALES RECEIPT": a sale, its preview or a copy
        RefundSlip, // "REFUND SLIP": the returned lines of a sale and the amount paid back
    };
    struct StoredSale {
        QString receiptNumber;
        QDateTime saleDate; // for a refund slip: the moment of the return
    };
    Kind kind = Kind::Sale;
    std::optional<StoredSale> sale; // none: a preview of the cart
    // A copy printed again later: marked "COPY" and "Reprinted <dd/MM/yyyy HH:mm>".
    std::optional<QDateTime> reprintedAt;
    bool voided = false;          // the sale was voided: marked "VOID"
    QString keptReceiptNumber;    // a refund slip: the new receipt of the items kept, if any
    QString customerName;           // no "Customer: " line when empty
    QString customerPhone;          // no "Phone: " line when empty
    QString paymentMethod;
    std::optional<QString> cashierName; // full name of the signed-in user; none: "Cashier"
    QList<ReceiptLine> lines;
    double subtotal = 0;
    double discount = 0;
    double total = 0;
    ReceiptBranding branding;
};

// The sales receipt: A4 portrait, 2 cm margins. A receipt whose lines do not fit on one page
// continues its item table on further pages (heading row repeated) with the totals and the footer
// after the last line, so no sold item is ever left off.
class ReceiptDocument final : public PrintableDocument {
public:
    // A preview takes its date from Clock::now() here, once, so that every repaint agrees.
    explicit ReceiptDocument(ReceiptData data);

    // "Receipt_" + the receipt number, or "Receipt_Preview"; a copy adds "_Copy"; a refund slip
    // is "Refund_" + the receipt number.
    static QString jobName(const ReceiptData& data);
    QString jobName() const { return jobName(m_data); }

    const ReceiptData& data() const { return m_data; }
    // "SALES RECEIPT" or "REFUND SLIP".
    QString title() const;
    // The marks under the title: "COPY", "Reprinted ...", "VOID"; none on a first print.
    QStringList markLines() const;
    // The texts of the two blocks under the heading, in order.
    QStringList leftBlockLines() const;
    QStringList rightBlockLines() const;
    // The three lines of the totals block; the last one is the large one under the rule.
    QStringList totalLines() const;

    void paint(QPagedPaintDevice& device) const override;

private:
    ReceiptData m_data;
    QDateTime m_printedAt;
};
