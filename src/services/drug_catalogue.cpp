#include "services/drug_catalogue.h"

#include <QStringList>
#include <array>
#include <cmath>

namespace {

struct DrugBase {
    const char* name;
    const char* generic; // nullptr: the name is the generic name
    int category;        // 0 Antibiotics ... 9 Cardiovascular, as seeded
    const char* strengths;
    const char* forms;
    int minPrice; // buying price range of one unit, UGX
    int maxPrice;
};

// clang-format off
const DrugBase bases[] = {
    // Antibiotics
    {"Amoxicillin", nullptr, 0, "250mg|500mg", "Capsules|Suspension", 150, 900},
    {"Amoxil", "Amoxicillin", 0, "250mg|500mg", "Capsules", 300, 1200},
    {"Augmentin", "Amoxicillin/Clavulanate", 0, "375mg|625mg|1g", "Tablets|Suspension", 1500, 6000},
    {"Ciprofloxacin", nullptr, 0, "250mg|500mg", "Tablets", 200, 1000},
    {"Azithromycin", nullptr, 0, "250mg|500mg", "Tablets|Suspension", 800, 3500},
    {"Zithromax", "Azithromycin", 0, "250mg|500mg", "Tablets", 2500, 8000},
    {"Doxycycline", nullptr, 0, "100mg", "Capsules", 100, 600},
    {"Metronidazole", nullptr, 0, "200mg|400mg", "Tablets|Suspension", 50, 400},
    {"Flagyl", "Metronidazole", 0, "200mg|400mg", "Tablets", 200, 900},
    {"Cotrimoxazole", "Sulfamethoxazole/Trimethoprim", 0, "480mg|960mg", "Tablets|Suspension", 50, 300},
    {"Ceftriaxone", nullptr, 0, "500mg|1g", "Injection", 2000, 7000},
    {"Cefuroxime", nullptr, 0, "250mg|500mg", "Tablets", 1200, 4500},
    {"Erythromycin", nullptr, 0, "250mg|500mg", "Tablets", 200, 900},
    {"Cloxacillin", nullptr, 0, "250mg|500mg", "Capsules", 150, 700},
    {"Nitrofurantoin", nullptr, 0, "50mg|100mg", "Capsules", 300, 1200},
    // Analgesics
    {"Paracetamol", nullptr, 1, "500mg|120mg/5ml", "Tablets|Syrup", 20, 300},
    {"Panadol", "Paracetamol", 1, "500mg", "Tablets|Caplets", 100, 600},
    {"Panadol Extra", "Paracetamol/Caffeine", 1, "500mg/65mg", "Tablets", 150, 800},
    {"Ibuprofen", nullptr, 1, "200mg|400mg", "Tablets|Suspension", 50, 500},
    {"Brufen", "Ibuprofen", 1, "200mg|400mg", "Tablets", 200, 900},
    {"Diclofenac", nullptr, 1, "50mg|75mg", "Tablets|Gel|Injection", 50, 1500},
    {"Voltaren", "Diclofenac", 1, "50mg|1%", "Tablets|Gel", 500, 5000},
    {"Aspirin", "Acetylsalicylic Acid", 1, "300mg", "Tablets", 20, 200},
    {"Tramadol", nullptr, 1, "50mg", "Capsules", 200, 800},
    {"Naproxen", nullptr, 1, "250mg|500mg", "Tablets", 150, 700},
    {"Mefenamic Acid", nullptr, 1, "250mg|500mg", "Capsules", 100, 500},
    {"Hedex", "Paracetamol/Caffeine", 1, "500mg", "Tablets", 100, 500},
    // Chronic care
    {"Metformin", nullptr, 2, "500mg|850mg|1000mg", "Tablets", 50, 400},
    {"Glucophage", "Metformin", 2, "500mg|850mg", "Tablets", 200, 900},
    {"Glibenclamide", nullptr, 2, "5mg", "Tablets", 30, 200},
    {"Gliclazide", nullptr, 2, "80mg|30mg MR", "Tablets", 100, 700},
    {"Insulin Mixtard", "Human Insulin 30/70", 2, "100IU/ml", "Vial|Penfill", 15000, 45000},
    {"Levothyroxine", nullptr, 2, "50mcg|100mcg", "Tablets", 100, 600},
    {"Allopurinol", nullptr, 2, "100mg|300mg", "Tablets", 80, 500},
    {"Carbamazepine", nullptr, 2, "200mg", "Tablets", 100, 600},
    {"Phenytoin", nullptr, 2, "100mg", "Capsules", 50, 300},
    {"Sodium Valproate", nullptr, 2, "200mg|500mg", "Tablets", 200, 1200},
    {"Dolutegravir", nullptr, 2, "50mg", "Tablets", 500, 2500},
    {"Tenofovir/Lamivudine/Dolutegravir", nullptr, 2, "300/300/50mg", "Tablets", 800, 3000},
    // Hormonal
    {"Microgynon", "Levonorgestrel/Ethinylestradiol", 3, "30mcg", "Tablets", 1000, 4000},
    {"Postinor-2", "Levonorgestrel", 3, "0.75mg", "Tablets", 2000, 6000},
    {"Depo-Provera", "Medroxyprogesterone", 3, "150mg/ml", "Injection", 2500, 8000},
    {"Prednisolone", nullptr, 3, "5mg", "Tablets", 20, 200},
    {"Dexamethasone", nullptr, 3, "0.5mg|4mg/ml", "Tablets|Injection", 30, 1500},
    {"Hydrocortisone", nullptr, 3, "100mg|1%", "Injection|Cream", 500, 5000},
    {"Norethisterone", nullptr, 3, "5mg", "Tablets", 200, 900},
    {"Clomiphene", nullptr, 3, "50mg", "Tablets", 1500, 5000},
    {"Estradiol", nullptr, 3, "1mg|2mg", "Tablets", 800, 3000},
    // Vitamins & supplements
    {"Vitamin C", "Ascorbic Acid", 4, "100mg|500mg|1000mg", "Tablets|Effervescent Tablets", 30, 800},
    {"Folic Acid", nullptr, 4, "5mg", "Tablets", 10, 100},
    {"Ferrous Sulphate", nullptr, 4, "200mg", "Tablets", 10, 100},
    {"Ranferon", "Iron/Folic Acid/Vitamin B12", 4, "200ml", "Syrup|Capsules", 3000, 12000},
    {"Multivitamin", nullptr, 4, "Adult|Children", "Tablets|Syrup", 100, 6000},
    {"Vitamin B Complex", nullptr, 4, "Standard|Strong", "Tablets|Injection", 20, 1500},
    {"Calcium + Vitamin D3", "Calcium Carbonate/Colecalciferol", 4, "600mg/400IU", "Tablets", 200, 1200},
    {"Zinc Sulphate", nullptr, 4, "20mg", "Dispersible Tablets", 50, 300},
    {"Omega-3 Fish Oil", nullptr, 4, "1000mg", "Softgels", 300, 1500},
    {"Centrum", "Multivitamin/Multimineral", 4, "Adult|Silver", "Tablets", 800, 3000},
    {"Vitamin A", "Retinol", 4, "100000IU|200000IU", "Capsules", 100, 500},
    {"Oral Rehydration Salts", nullptr, 4, "20.5g", "Sachets", 200, 800},
    // First aid
    {"Povidone Iodine", nullptr, 5, "10%|7.5%", "Solution|Scrub", 2000, 9000},
    {"Hydrogen Peroxide", nullptr, 5, "6%", "Solution", 1500, 5000},
    {"Methylated Spirit", nullptr, 5, "100ml|500ml", "Solution", 1000, 5000},
    {"Cotton Wool", nullptr, 5, "50g|100g|400g", "Roll", 1000, 8000},
    {"Crepe Bandage", nullptr, 5, "5cm|7.5cm|10cm|15cm", "Roll", 800, 4000},
    {"Gauze Swabs", nullptr, 5, "10x10cm", "Pack", 1500, 6000},
    {"Elastoplast", nullptr, 5, "Fabric|Waterproof", "Plasters", 2000, 7000},
    {"Dettol", "Chloroxylenol", 5, "125ml|250ml|500ml", "Antiseptic Liquid", 3000, 15000},
    {"Surgical Gloves", nullptr, 5, "7.0|7.5|8.0", "Pairs", 400, 1500},
    {"Burn Gel", nullptr, 5, "25g|50g", "Gel", 3000, 10000},
    {"Gentian Violet", nullptr, 5, "0.5%", "Solution", 300, 1500},
    // Skin care
    {"Clotrimazole", nullptr, 6, "1%", "Cream|Pessaries", 800, 4000},
    {"Canesten", "Clotrimazole", 6, "1%", "Cream", 3000, 9000},
    {"Betamethasone", nullptr, 6, "0.1%", "Cream|Ointment", 1000, 5000},
    {"Betnovate", "Betamethasone Valerate", 6, "0.1%", "Cream|Ointment", 3500, 10000},
    {"Calamine", nullptr, 6, "100ml", "Lotion", 1500, 5000},
    {"Miconazole", nullptr, 6, "2%", "Cream|Oral Gel", 1000, 5000},
    {"Whitfield's Ointment", "Benzoic/Salicylic Acid", 6, "20g|40g", "Ointment", 1000, 3000},
    {"Benzyl Benzoate", nullptr, 6, "25%", "Emulsion", 1500, 5000},
    {"Fusidic Acid", nullptr, 6, "2%", "Cream", 4000, 12000},
    {"Silver Sulfadiazine", nullptr, 6, "1%", "Cream", 3000, 10000},
    {"Aqueous Cream", nullptr, 6, "100g|500g", "Cream", 1500, 8000},
    {"Vaseline Petroleum Jelly", "White Soft Paraffin", 6, "50ml|100ml|250ml", "Jelly", 1500, 7000},
    // Respiratory
    {"Salbutamol", nullptr, 7, "2mg|4mg|100mcg", "Tablets|Syrup|Inhaler", 30, 12000},
    {"Ventolin", "Salbutamol", 7, "100mcg", "Inhaler", 8000, 20000},
    {"Beclomethasone", nullptr, 7, "50mcg|100mcg", "Inhaler", 9000, 25000},
    {"Aminophylline", nullptr, 7, "100mg", "Tablets|Injection", 30, 1500},
    {"Cetirizine", nullptr, 7, "10mg", "Tablets|Syrup", 30, 3000},
    {"Loratadine", nullptr, 7, "10mg", "Tablets|Syrup", 50, 3500},
    {"Chlorphenamine", nullptr, 7, "4mg", "Tablets|Syrup", 10, 1500},
    {"Piriton", "Chlorphenamine", 7, "4mg", "Tablets|Syrup", 100, 4000},
    {"Benylin", "Diphenhydramine", 7, "100ml|200ml", "Cough Syrup", 5000, 14000},
    {"Bromhexine", nullptr, 7, "8mg|4mg/5ml", "Tablets|Syrup", 50, 3000},
    {"Montelukast", nullptr, 7, "4mg|10mg", "Tablets", 500, 2500},
    {"Strepsils", "Amylmetacresol/Dichlorobenzyl Alcohol", 7, "Honey & Lemon|Original", "Lozenges", 300, 1200},
    {"Otrivin", "Xylometazoline", 7, "0.05%|0.1%", "Nasal Drops", 4000, 12000},
    // Digestive
    {"Omeprazole", nullptr, 8, "20mg|40mg", "Capsules", 50, 600},
    {"Esomeprazole", nullptr, 8, "20mg|40mg", "Tablets", 300, 1500},
    {"Ranitidine", nullptr, 8, "150mg|300mg", "Tablets", 30, 300},
    {"Gaviscon", "Sodium Alginate/Sodium Bicarbonate", 8, "150ml|300ml", "Liquid|Chewable Tablets", 600, 15000},
    {"Magnesium Trisilicate", nullptr, 8, "250mg|200ml", "Tablets|Suspension", 20, 4000},
    {"Loperamide", nullptr, 8, "2mg", "Capsules", 50, 300},
    {"Bisacodyl", nullptr, 8, "5mg", "Tablets", 30, 200},
    {"Hyoscine Butylbromide", nullptr, 8, "10mg", "Tablets|Injection", 100, 2000},
    {"Buscopan", "Hyoscine Butylbromide", 8, "10mg", "Tablets", 300, 1200},
    {"Metoclopramide", nullptr, 8, "10mg", "Tablets|Injection", 30, 1000},
    {"Albendazole", nullptr, 8, "400mg|200mg/5ml", "Tablets|Suspension", 300, 3000},
    {"Mebendazole", nullptr, 8, "100mg|500mg", "Tablets", 100, 1500},
    {"Lactulose", nullptr, 8, "100ml|200ml", "Solution", 6000, 16000},
    {"Artemether/Lumefantrine", nullptr, 8, "20/120mg|80/480mg", "Tablets", 500, 2500},
    {"Coartem", "Artemether/Lumefantrine", 8, "20/120mg", "Tablets|Dispersible Tablets", 1500, 5000},
    // Cardiovascular
    {"Amlodipine", nullptr, 9, "5mg|10mg", "Tablets", 30, 400},
    {"Nifedipine", nullptr, 9, "10mg|20mg|30mg", "Tablets", 30, 500},
    {"Atenolol", nullptr, 9, "50mg|100mg", "Tablets", 30, 300},
    {"Propranolol", nullptr, 9, "40mg", "Tablets", 20, 200},
    {"Lisinopril", nullptr, 9, "5mg|10mg|20mg", "Tablets", 50, 400},
    {"Enalapril", nullptr, 9, "5mg|10mg", "Tablets", 30, 300},
    {"Losartan", nullptr, 9, "50mg|100mg", "Tablets", 100, 700},
    {"Hydrochlorothiazide", nullptr, 9, "25mg|50mg", "Tablets", 20, 200},
    {"Furosemide", nullptr, 9, "40mg|10mg/ml", "Tablets|Injection", 20, 1500},
    {"Spironolactone", nullptr, 9, "25mg|50mg", "Tablets", 100, 600},
    {"Atorvastatin", nullptr, 9, "10mg|20mg|40mg", "Tablets", 100, 900},
    {"Simvastatin", nullptr, 9, "20mg|40mg", "Tablets", 80, 600},
    {"Clopidogrel", nullptr, 9, "75mg", "Tablets", 200, 1200},
    {"Warfarin", nullptr, 9, "1mg|5mg", "Tablets", 50, 400},
    {"Digoxin", nullptr, 9, "0.25mg", "Tablets", 30, 300},
    {"Methyldopa", nullptr, 9, "250mg", "Tablets", 50, 400},
};
// clang-format on

const char* const suppliers[] = {
    "Kampala Medical Stores Ltd", "Nile Pharmaceuticals (U) Ltd", "Lakeside Drug Distributors",
    "Equator Health Supplies",    "Mulago Pharma Wholesalers",    "Pearl Medics Uganda",
    "Entebbe Pharmaceutical Co.", "Jinja Medical Distributors",   "Rwenzori Pharmacy Supplies",
    "Savannah Generics Ltd",      "Victoria Healthcare Imports",  "Crane Drug House",
    "Kisubi Medical Traders",     "Makindye Chemists Wholesale",  "Mbarara Pharma Link",
    "Gulu Health Distributors",   "Elgon Medical Supplies",       "Busoga Pharmaceuticals",
    "Namugongo Drug Centre",      "Central Medical Agencies",
};

const char* const firstNames[] = {
    "Aisha",    "Brian",   "Catherine", "Daniel",   "Esther",  "Francis", "Grace",    "Henry",  "Irene",
    "Joseph",   "Kevin",   "Lillian",   "Moses",    "Nakato",  "Okello",  "Patience", "Queen",  "Robert",
    "Sarah",    "Timothy", "Umar",      "Violet",   "William", "Winnie",  "Yusuf",    "Zainab", "Agnes",
    "Benjamin", "Doreen",  "Emmanuel",  "Florence", "Godfrey", "Harriet", "Isaac",    "Juliet", "Kizito",
    "Lydia",    "Martin",  "Night",     "Oliver",   "Peace",   "Ronald",  "Stella",   "Tonny",  "Vivian",
    "Wasswa",   "Babirye", "Kato",      "Nambi",    "Mukasa",
};

const char* const lastNames[] = {
    "Akello",  "Byaruhanga", "Kato",     "Mugisha",  "Nansubuga",  "Okello",  "Ssemwogerere", "Tumusiime",
    "Wanyama", "Namutebi",   "Kiggundu", "Asiimwe",  "Atuhaire",   "Ochieng", "Nakimuli",     "Lubega",
    "Kasozi",  "Mutesi",     "Opio",     "Nabirye",  "Kyomuhendo", "Muwanga", "Ssali",        "Ayebare",
    "Nsubuga", "Kwesiga",    "Odongo",   "Nakayiza", "Bbosa",      "Kabuye",  "Mwesigwa",     "Nassali",
};

const char* const units[] = {"piece", "tablet", "strip", "box", "bottle", "tube", "sachet", "vial", "pack"};

QString pickPart(Random& random, const char* alternatives)
{
    const QStringList parts = QString::fromLatin1(alternatives).split(QLatin1Char('|'));
    return parts[qsizetype(random.below(std::uint64_t(parts.size())))];
}

double roundTo(double value, double step)
{
    return std::max(step, std::round(value / step) * step);
}

QString digits(Random& random, int count)
{
    QString out;
    for (int i = 0; i < count; ++i)
        out += QChar(u'0' + char16_t(random.below(10)));
    return out;
}

} // namespace

namespace Catalogue {

GeneratedDrug makeDrug(Random& random, qint64 now)
{
    const DrugBase& base = random.pick(bases);
    GeneratedDrug generated;
    generated.categoryIndex = base.category;
    Drug& d = generated.drug;
    const QString form = pickPart(random, base.forms);
    d.name = QString::fromUtf8(base.name) + QLatin1Char(' ') + pickPart(random, base.strengths) +
             QLatin1Char(' ') + form;
    d.genericName = base.generic ? QString::fromUtf8(base.generic) : QString::fromUtf8(base.name);
    if (random.chance(0.05))
        d.genericName.reset();

    // Batches read like the makers' lot numbers: letters of the name, year and month, a serial.
    QString prefix = QString::fromUtf8(base.name).toUpper();
    prefix.remove(QLatin1Char(' '));
    prefix.remove(QLatin1Char('-'));
    prefix.remove(QLatin1Char('/'));
    d.batchNumber = prefix.left(3) + QString::number(20 + random.below(7)) +
                    QStringLiteral("%1").arg(random.between(1, 12), 2, 10, QLatin1Char('0')) +
                    QLatin1Char('-') + digits(random, 4);

    const double buying = roundTo(double(random.between(base.minPrice, base.maxPrice)), 50);
    d.buyingPrice = buying;
    d.sellingPrice = roundTo(buying * (1.2 + 0.4 * random.unit()), 50);

    const double stockDraw = random.unit();
    if (stockDraw < 0.05)
        d.quantity = 0;
    else if (stockDraw < 0.15)
        d.quantity = random.between(1, 10);
    else if (stockDraw < 0.25)
        d.quantity = random.between(11, 50);
    else
        d.quantity = random.between(51, 600);
    const qint64 reorderChoices[] = {10, 10, 10, 20, 25, 50};
    d.reorderLevel = random.pick(reorderChoices);

    constexpr qint64 day = 24 * 3600;
    const double expiryDraw = random.unit();
    qint64 expiry = 0;
    if (expiryDraw < 0.04)
        expiry = now - random.between(1, 365) * day; // expired, still on the shelf
    else if (expiryDraw < 0.10)
        expiry = now + random.between(0, 30 * day); // expiring within the warning window
    else
        expiry = now + random.between(31, 1095) * day;
    d.expiryDate = QDateTime::fromSecsSinceEpoch(expiry);

    d.supplier = QString::fromUtf8(random.pick(suppliers));
    if (random.chance(0.8))
        d.supplierContact = QStringLiteral("+2567") + digits(random, 8);
    d.unit = form == QLatin1String("Tablets") && random.chance(0.5) ? QStringLiteral("tablet")
                                                                    : QString::fromLatin1(random.pick(units));
    if (random.chance(0.6))
        d.barcode = QStringLiteral("6") + digits(random, 12);
    return generated;
}

QString firstName(Random& random)
{
    return QString::fromUtf8(random.pick(firstNames));
}

QString lastName(Random& random)
{
    return QString::fromUtf8(random.pick(lastNames));
}

QString phoneNumber(Random& random)
{
    return QStringLiteral("+2567") + digits(random, 8);
}

} // namespace Catalogue
