#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// VAT as the pharmacy charges it. Prices are entered VAT-inclusive and stay so: the VAT of a line
// is the part of what the customer pays for it that is tax, gross x rate / (1 + rate), to the cent.
// A sale's discount is spread over its lines in proportion to their totals (to the cent, the shares
// adding up to the discount exactly), so each line's VAT is taken from what was really paid for it.
//
// Categories carry a treatment and a list of rates, each from the day it takes effect; a sale line
// takes the rate of its category on the day of the sale and keeps it. The arithmetic lives here,
// beside the stock rules, because the counter (logic/) and a return's kept lines (database/) both
// use it.
namespace Tax {

enum class Treatment {
    Standard,  // VAT at the category's rate
    ZeroRated, // taxable at 0%: in the VAT return, no VAT charged
    Exempt,    // outside VAT
};
// "standard", "zero", "exempt": as stored in tax_categories.treatment.
QString key(Treatment treatment);
std::optional<Treatment> treatmentOf(const QString& key);
// "Standard", "Zero-rated", "Exempt".
QString label(Treatment treatment);

// The categories a new database starts with.
inline const QString standardName = QStringLiteral("Standard (18%)");
inline const QString zeroRatedName = QStringLiteral("Zero-rated");
inline const QString exemptName = QStringLiteral("Exempt");
inline constexpr double standardRate = 0.18;

struct Rate {
    double rate = 0; // a fraction: 0.18
    QDate effectiveFrom;

    bool operator==(const Rate&) const = default;
};

struct Category {
    qint64 id = 0;
    QString name;
    Treatment treatment = Treatment::Standard;
    QList<Rate> rates; // any order

    // The rate in force on the day: the latest that took effect on or before it; none before the
    // first. Zero-rated and exempt categories are always at 0.
    std::optional<double> rateOn(const QDate& day) const;
    bool operator==(const Category&) const = default;
};

// The pharmacy's categories, as the tax_categories and tax_rates tables hold them.
class Book final {
public:
    Book() = default;
    explicit Book(QList<Category> categories) : m_categories(std::move(categories)) {}

    const QList<Category>& categories() const { return m_categories; }
    const Category* find(qint64 id) const;
    // The category of a line whose drug names none (or one since removed): the first standard one,
    // so that VAT is never left out; else the first of all.
    const Category* fallback() const;
    const Category* categoryOf(std::optional<qint64> id) const;

private:
    QList<Category> m_categories;
};

// A line as sold: what it costs before the sale's discount, VAT included, and its drug's category.
struct Line {
    double total = 0;
    std::optional<qint64> categoryId;
};

// A line with its share of the discount and its VAT, as it is stored with the sale.
struct TaxedLine {
    double total = 0;
    double discount = 0; // its share of the sale's discount
    qint64 categoryId = 0;
    double rate = 0;
    double tax = 0;

    double gross() const { return total - discount; }
    bool operator==(const TaxedLine&) const = default;
};

// The discount's share of each line, in proportion to the totals, in whole cents that add up to
// the discount: the cents left over go to the lines with the largest remainders, the first first.
QList<double> spreadDiscount(const QList<double>& totals, double discount);
// The VAT in a VAT-inclusive amount, to the cent (halves away from zero).
double inclusiveTax(double gross, double rate);
// Each line's discount share, category, rate on `day` and VAT. An empty book (no categories at
// all) taxes nothing.
QList<TaxedLine> taxLines(const Book& book, const QList<Line>& lines, double discount, const QDate& day);

// The tax summary by category and rate, in the book's order (a rate change inside a period gives
// a row per rate).
struct SummaryRow {
    qint64 categoryId = 0;
    QString name;
    Treatment treatment = Treatment::Standard;
    double rate = 0;
    double gross = 0; // VAT included
    double tax = 0;

    double net() const { return gross - tax; }
    bool operator==(const SummaryRow&) const = default;
};
struct StoredLine { // a line as read back: its category, rate, gross and VAT
    qint64 categoryId = 0;
    double rate = 0;
    double gross = 0;
    double tax = 0;
};
QList<SummaryRow> summarise(const Book& book, const QList<StoredLine>& lines);
QList<SummaryRow> summarise(const Book& book, const QList<TaxedLine>& lines);

// "18%", "0%", "12.5%".
QString ratePercent(double rate);

} // namespace Tax
