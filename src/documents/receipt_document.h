#pragma once

#include "database/seeding.h"
#include "platform/print_service.h"
#include "services/settings_groups.h"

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
    QString email = seeding::companyEmail;
    QString tinLine; // "TIN: ..." when not empty
    QImage logo;     // printed above the name when not null
    QString thankYouLine = QStringLiteral("Thank you for choosing Quorvel Pharmacy!");

    // From the pharmacy's company and receipt settings: name, address, "Tel: " + phone and e-mail
    // always; the slogan, the TIN and the logo only when their switches are on; the receipt footer
    // in place of the thank-you line.
    static ReceiptBranding fromSettings(const CompanySettings& company, const ReceiptSettings& receipt,
                                        const QImage& logo = {});
};

// Everything a receipt shows, read from the sales screen at the moment of printing.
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
};

// The sales receipt: A4 portrait, 2 cm margins. A receipt whose lines do not fit on one page
// continues its item table on further pages (heading row repeated) with the totals and the footer
// after the last line, so no sold item is ever left off.
class ReceiptDocument final : public PrintableDocument {
public:
    // A preview takes its date from Clock::now() here, once, so that every repaint agrees.
    explicit ReceiptDocument(ReceiptData data);

    // "Receipt_" + the receipt number, or "Receipt_Preview".
    static QString jobName(const ReceiptData& data);
    QString jobName() const { return jobName(m_data); }

    const ReceiptData& data() const { return m_data; }
    // The texts of the two blocks under the heading, in order.
    QStringList leftBlockLines() const;
    QStringList rightBlockLines() const;

    void paint(QPagedPaintDevice& device) const override;

private:
    ReceiptData m_data;
    QDateTime m_printedAt;
};
