#include "services/receipt_branding.h"

ReceiptBranding receiptBranding(const CompanySettings& company, const ReceiptSettings& receipt,
                                const QImage& logo)
{
    ReceiptBranding b;
    b.companyName = company.companyName;
    b.address = company.address;
    b.phoneLine = QStringLiteral("Tel: ") + company.phone;
    b.email = company.email;
    if (receipt.printSlogan)
        b.slogan = company.slogan;
    if (receipt.printTin && !company.tin.trimmed().isEmpty())
        b.tinLine = QStringLiteral("TIN: ") + company.tin;
    if (receipt.printLogo)
        b.logo = logo;
    b.thankYouLine = receipt.receiptFooter;
    return b;
}
