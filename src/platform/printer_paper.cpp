/*
 * Matches the page a document wants against the papers a printer offers. choose() compares sizes
 * in millimetres, turned to portrait and with a small tolerance, and tries its cases in a fixed
 * order: an equal size, the page as it is, then a listed size of the same width. The text helpers
 * name a paper and word the message for a width the printer lacks.
 */
#include "platform/printer_paper.h"

#include <cmath>
#include <optional>

namespace {

constexpr double toleranceMm = 1.0;

bool near(double a, double b)
{
    return std::abs(a - b) <= toleranceMm;
}

// Swaps the sides of a landscape page, so 297 x 210 compares as 210 x 297.
QSizeF portraitMm(const QPageSize& page)
{
    const QSizeF size = page.size(QPageSize::Millimeter);
    return size.width() <= size.height() ? size : size.transposed();
}

bool withinCustomBounds(const QSizeF& size, const PrinterPapers& papers)
{
    const auto fits = [](const QSizeF& s, const QSizeF& min, const QSizeF& max) {
        // An empty bound, as in a default PrinterPapers, sets no limit. QSizeF counts as empty
        // when either side is zero or less.
        const bool aboveMin = min.isEmpty() || (s.width() >= min.width() - toleranceMm &&
                                                s.height() >= min.height() - toleranceMm);
        const bool belowMax = max.isEmpty() || (s.width() <= max.width() + toleranceMm &&
                                                s.height() <= max.height() + toleranceMm);
        return aboveMin && belowMax;
    };
    return fits(size, papers.customMinMm, papers.customMaxMm);
}

} // namespace

PaperChoice PaperChoice::choose(const QPageSize& wanted, const PrinterPapers& papers)
{
    const QSizeF want = portraitMm(wanted);
    for (const QPageSize& listed : papers.listed) {
        const QSizeF have = portraitMm(listed);
        if (near(have.width(), want.width()) && near(have.height(), want.height()))
            return {Kind::Listed, listed};
    }
    // With no listed sizes there is nothing to pick from, so the page is kept without a look at
    // the custom bounds.
    if (papers.listed.isEmpty() || (papers.acceptsCustom && withinCustomBounds(want, papers)))
        return {Kind::AsWanted, wanted};
    std::optional<QPageSize> holding;
    std::optional<QPageSize> tallest;
    for (const QPageSize& listed : papers.listed) {
        const QSizeF have = portraitMm(listed);
        if (!near(have.width(), want.width()))
            continue;
        // For an 80 x 200 page and rolls of 80 x 150, 80 x 297 and 80 x 3000, holding ends as 297
        // and tallest as 3000, and 297 is used. For a page 4000 long holding stays empty and 3000
        // is used.
        if (have.height() >= want.height() - toleranceMm &&
            (!holding || have.height() < portraitMm(*holding).height()))
            holding = listed;
        if (!tallest || have.height() > portraitMm(*tallest).height())
            tallest = listed;
    }
    if (holding)
        return {Kind::Listed, *holding};
    if (tallest)
        return {Kind::Listed, *tallest};
    return {Kind::Missing, wanted};
}

QString PaperChoice::describeWidth(const QPageSize& page)
{
    if (page.id() != QPageSize::Custom)
        return page.name();
    return QStringLiteral("%1 mm").arg(std::lround(portraitMm(page).width()));
}

QString PaperChoice::missingText(const QPageSize& page)
{
    return QStringLiteral("This printer has no %1 paper").arg(describeWidth(page));
}
