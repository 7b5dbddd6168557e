// One keystroke in the sales screen's search over a catalogue of 100,000 batches: the filter pass
// and the repaint of the bounded result list. Also a whole catalogue re-delivery (after a sale).
// Run: QT_QPA_PLATFORM=offscreen build/bench/sales_search_bench
#include "config/app_theme.h"
#include "views/sales/drug_search_model.h"
#include "views/sales/tile_delegate.h"

#include <QListView>
#include <QTest>

namespace {

QList<Drug> catalogue(int count)
{
    static const char* const stems[] = {"Paracetamol", "Amoxicillin", "Ibuprofen", "Metformin",
                                        "Cetirizine",  "Omeprazole",  "Losartan",  "Azithromycin",
                                        "Salbutamol",  "Vitamin C"};
    QList<Drug> drugs;
    drugs.reserve(count);
    for (int i = 0; i < count; ++i) {
        Drug d;
        d.id = i + 1;
        d.name = QStringLiteral("%1 %2mg").arg(QString::fromLatin1(stems[i % 10])).arg(100 + i % 900);
        d.batchNumber = QStringLiteral("B%1").arg(i, 6, 10, QLatin1Char('0'));
        d.barcode = QStringLiteral("600%1").arg(i, 10, 10, QLatin1Char('0'));
        d.quantity = i % 50;
        d.sellingPrice = 100 + i % 5000;
        d.expiryDate = QDateTime(QDate(2030, 1, 1), QTime(0, 0));
        drugs << d;
    }
    return drugs;
}

} // namespace

class SalesSearchBench : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keystroke_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("one letter, many matches") << "a";
        QTest::newRow("a name") << "amoxicillin 5";
        QTest::newRow("a batch, one match") << "b099999";
        QTest::newRow("no match") << "zzzz";
    }
    void keystroke()
    {
        QFETCH(QString, text);
        AppTheme::lightTheme();
        DrugSearchModel model;
        model.setDrugs(catalogue(100000));
        QListView view;
        view.setModel(&model);
        view.setUniformItemSizes(true);
        TileDelegate::Look look;
        look.iconName = QStringLiteral("medication");
        look.iconColor = QColor(Qt::darkGreen);
        look.subtitleRole = DrugSearchModel::SubtitleRole;
        look.badgeRole = DrugSearchModel::BadgeRole;
        look.badgeColorRole = DrugSearchModel::BadgeColorRole;
        look.buttonRole = DrugSearchModel::CanAddRole;
        look.buttonIcon = QStringLiteral("add");
        look.buttonColor = QColor(Qt::darkGreen);
        view.setItemDelegate(new TileDelegate(look, &view));
        view.resize(500, 150);
        view.show();
        bool flip = false;
        QBENCHMARK
        {
            // Alternate so that every round really filters.
            model.setSearchText(flip ? text : text + QLatin1Char('~'));
            flip = !flip;
            view.repaint();
        }
    }

    void redelivery_data()
    {
        QTest::addColumn<bool>("sameTexts");
        QTest::newRow("stock changed") << true;
        QTest::newRow("new catalogue") << false;
    }
    void redelivery()
    {
        QFETCH(bool, sameTexts);
        // Each delivery of the live list brings its own copies of the texts, as the worker reads them.
        const QList<Drug> first = catalogue(100000);
        QList<Drug> second = catalogue(100000);
        if (!sameTexts) {
            for (Drug& d : second)
                d.batchNumber += QLatin1Char('x');
        }
        DrugSearchModel model;
        model.setSearchText(QStringLiteral("para"));
        model.setDrugs(first);
        bool flip = false;
        QBENCHMARK
        {
            model.setDrugs(flip ? first : second);
            flip = !flip;
        }
    }
};

QTEST_MAIN(SalesSearchBench)
#include "sales_search_bench.moc"
