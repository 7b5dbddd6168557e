#include "database/tax_rules.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace Tax {

namespace {

qint64 cents(double amount)
{
    return std::llround(amount * 100.0);
}

double fromCents(qint64 amount)
{
    return double(amount) / 100.0;
}

// A rate in hundredths of a percent, so that the VAT is worked out in whole numbers.
qint64 basisPoints(double rate)
{
    return std::llround(rate * 10000.0);
}

// a / b rounded to the nearest whole number, halves away from zero (b > 0).
qint64 roundedQuotient(qint64 a, qint64 b)
{
    return a >= 0 ? (2 * a + b) / (2 * b) : -((-2 * a + b) / (2 * b));
}

} // namespace

QString key(Treatment treatment)
{
    switch (treatment) {
    case Treatment::Standard:
        return QStringLiteral("standard");
    case Treatment::ZeroRated:
        return QStringLiteral("zero");
    case Treatment::Exempt:
        return QStringLiteral("exempt");
    }
    return {};
}

std::optional<Treatment> treatmentOf(const QString& text)
{
    for (Treatment t : {Treatment::Standard, Treatment::ZeroRated, Treatment::Exempt})
        if (key(t) == text)
            return t;
    return std::nullopt;
}

QString label(Treatment treatment)
{
    switch (treatment) {
    case Treatment::Standard:
        return QStringLiteral("Standard");
    case Treatment::ZeroRated:
        return QStringLiteral("Zero-rated");
    case Treatment::Exempt:
        return QStringLiteral("Exempt");
    }
    return {};
}

std::optional<double> Category::rateOn(const QDate& day) const
{
    if (treatment != Treatment::Standard)
        return 0.0;
    const Rate* inForce = nullptr;
    for (const Rate& r : rates)
        if (r.effectiveFrom <= day && (!inForce || r.effectiveFrom > inForce->effectiveFrom))
            inForce = &r;
    return inForce ? std::optional(inForce->rate) : std::nullopt;
}

const Category* Book::find(qint64 id) const
{
    for (const Category& c : m_categories)
        if (c.id == id)
            return &c;
    return nullptr;
}

const Category* Book::fallback() const
{
    for (const Category& c : m_categories)
        if (c.treatment == Treatment::Standard)
            return &c;
    return m_categories.isEmpty() ? nullptr : &m_categories.first();
}

const Category* Book::categoryOf(std::optional<qint64> id) const
{
    const Category* found = id ? find(*id) : nullptr;
    return found ? found : fallback();
}

QList<double> spreadDiscount(const QList<double>& totals, double discount)
{
    QList<double> shares(totals.size(), 0.0);
    qint64 whole = 0;
    for (double t : totals)
        whole += cents(t);
    const qint64 off = cents(discount);
    if (whole <= 0 || off == 0)
        return shares;
    QList<qint64> given(totals.size());
    QList<qint64> remainder(totals.size());
    qint64 spread = 0;
    for (qsizetype i = 0; i < totals.size(); ++i) {
        // Whole numbers all the way: a double product of two amounts in cents loses no precision
        // below 2^53, far beyond any sale.
        const qint64 part = cents(totals[i]) * off;
        given[i] = part / whole;
        remainder[i] = part % whole;
        spread += given[i];
    }
    QList<qsizetype> order(totals.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return remainder[a] > remainder[b]; });
    for (qsizetype k = 0; spread < off && k < order.size(); ++k, ++spread)
        ++given[order[k]];
    for (qsizetype i = 0; i < totals.size(); ++i)
        shares[i] = fromCents(given[i]);
    return shares;
}

double inclusiveTax(double gross, double rate)
{
    const qint64 points = basisPoints(rate);
    if (points <= 0)
        return 0;
    return fromCents(roundedQuotient(cents(gross) * points, 10000 + points));
}

QList<TaxedLine> taxLines(const Book& book, const QList<Line>& lines, double discount, const QDate& day)
{
    QList<double> totals;
    for (const Line& line : lines)
        totals.append(line.total);
    const QList<double> shares = spreadDiscount(totals, discount);
    QList<TaxedLine> out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        TaxedLine taxed;
        taxed.total = lines[i].total;
        taxed.discount = shares[i];
        if (const Category* category = book.categoryOf(lines[i].categoryId)) {
            taxed.categoryId = category->id;
            taxed.rate = category->rateOn(day).value_or(0.0);
            taxed.tax = inclusiveTax(taxed.gross(), taxed.rate);
        }
        out.append(taxed);
    }
    return out;
}

QList<SummaryRow> summarise(const Book& book, const QList<StoredLine>& lines)
{
    QList<SummaryRow> rows;
    auto rowFor = [&](const StoredLine& line) -> SummaryRow& {
        for (SummaryRow& row : rows)
            if (row.categoryId == line.categoryId && basisPoints(row.rate) == basisPoints(line.rate))
                return row;
        SummaryRow row;
        row.categoryId = line.categoryId;
        row.rate = line.rate;
        if (const Category* category = book.find(line.categoryId)) {
            row.name = category->name;
            row.treatment = category->treatment;
        } else {
            row.name = QStringLiteral("Category #%1").arg(line.categoryId);
        }
        rows.append(row);
        return rows.last();
    };
    for (const StoredLine& line : lines) {
        SummaryRow& row = rowFor(line); // added up in whole cents
        row.gross = fromCents(cents(row.gross) + cents(line.gross));
        row.tax = fromCents(cents(row.tax) + cents(line.tax));
    }
    auto position = [&](qint64 id) {
        for (qsizetype i = 0; i < book.categories().size(); ++i)
            if (book.categories()[i].id == id)
                return i;
        return book.categories().size();
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const SummaryRow& a, const SummaryRow& b) {
        const qsizetype pa = position(a.categoryId);
        const qsizetype pb = position(b.categoryId);
        return pa != pb ? pa < pb : a.rate < b.rate;
    });
    return rows;
}

QList<SummaryRow> summarise(const Book& book, const QList<TaxedLine>& lines)
{
    QList<StoredLine> stored;
    for (const TaxedLine& line : lines)
        stored.append({line.categoryId, line.rate, line.gross(), line.tax});
    return summarise(book, stored);
}

QString ratePercent(double rate)
{
    return QLocale(QLocale::English, QLocale::UnitedStates)
               .toString(double(basisPoints(rate)) / 100.0, 'f', QLocale::FloatingPointShortest) +
           QLatin1Char('%');
}

} // namespace Tax
