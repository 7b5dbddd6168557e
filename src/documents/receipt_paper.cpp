#include "documents/receipt_paper.h"

#include <QSizeF>

namespace ReceiptPapers {

QList<ReceiptPaper> all()
{
    return {ReceiptPaper::A4, ReceiptPaper::Roll80, ReceiptPaper::Roll58};
}

QString label(ReceiptPaper paper)
{
    switch (paper) {
    case ReceiptPaper::A4:
        return QStringLiteral("A4");
    case ReceiptPaper::Roll80:
        return QStringLiteral("80 mm roll");
    case ReceiptPaper::Roll58:
        return QStringLiteral("58 mm roll");
    }
    return {};
}

QString key(ReceiptPaper paper)
{
    switch (paper) {
    case ReceiptPaper::A4:
        return QStringLiteral("a4");
    case ReceiptPaper::Roll80:
        return QStringLiteral("roll80");
    case ReceiptPaper::Roll58:
        return QStringLiteral("roll58");
    }
    return {};
}

std::optional<ReceiptPaper> fromKey(const QString& text)
{
    for (ReceiptPaper paper : all())
        if (key(paper) == text)
            return paper;
    return std::nullopt;
}

bool isRoll(ReceiptPaper paper)
{
    return paper != ReceiptPaper::A4;
}

double widthMm(ReceiptPaper paper)
{
    switch (paper) {
    case ReceiptPaper::A4:
        return 210;
    case ReceiptPaper::Roll80:
        return 80;
    case ReceiptPaper::Roll58:
        return 58;
    }
    return 210;
}

QPageSize pageSize(ReceiptPaper paper, double rollHeightMm)
{
    if (!isRoll(paper))
        return QPageSize(QPageSize::A4);
    return QPageSize(QSizeF(widthMm(paper), rollHeightMm), QPageSize::Millimeter, label(paper),
                     QPageSize::ExactMatch);
}

} // namespace ReceiptPapers
