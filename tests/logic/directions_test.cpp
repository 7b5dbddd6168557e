// Directions as prescribers write them, expanded as the label prints them.
#include "logic/directions.h"

#include <QTest>

using Directions::Shorthand;

class DirectionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void expandsRealShorthand_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("expected");

        QTest::newRow("tds for five days") << "1 tds x5/7"
                                           << "Tablet"
                                           << "Take 1 tablet three times a day for 5 days";
        QTest::newRow("capsules bd a week") << "2 bd x7/7"
                                            << "Capsule"
                                            << "Take 2 capsules twice a day for 7 days";
        QTest::newRow("dots, capitals, spaced duration") << "1 T.D.S. x 5/7"
                                                         << "Tablet"
                                                         << "Take 1 tablet three times a day for 5 days";
        QTest::newRow("nocte") << "1 nocte"
                               << "Tablet"
                               << "Take 1 tablet at night";
        QTest::newRow("prn") << "2 prn"
                             << "Tablet"
                             << "Take 2 tablets when required";
        QTest::newRow("stat") << "4 stat"
                              << "Tablet"
                              << "Take 4 tablets immediately";
        QTest::newRow("od po a month") << "1 od po x1/12"
                                       << "Tablet"
                                       << "Take 1 tablet once a day by mouth for 1 month";
        QTest::newRow("weeks") << "1 od x2/52"
                               << "Tablet"
                               << "Take 1 tablet once a day for 2 weeks";
        QTest::newRow("after food") << "1 bd pc"
                                    << "Tablet"
                                    << "Take 1 tablet twice a day after food";
        QTest::newRow("qds every six hours prn") << "1-2 q6h prn"
                                                 << "Tablet"
                                                 << "Take 1 to 2 tablets every 6 hours when required";
        QTest::newRow("half a tablet") << "1/2 od"
                                       << "Tablet"
                                       << "Take half a tablet once a day";
        QTest::newRow("syrup in ml") << "5ml tds x5/7"
                                     << "Syrup"
                                     << "Take 5 ml three times a day for 5 days";
        QTest::newRow("suspension, spaced unit") << "10 ml bd"
                                                 << "Suspension"
                                                 << "Take 10 ml twice a day";
        QTest::newRow("bare number on a syrup") << "5 qds"
                                                << "Syrup"
                                                << "Take 5 ml four times a day";
        QTest::newRow("drops") << "2 gtts tds x7/7"
                               << "Drops"
                               << "Instil 2 drops three times a day for 7 days";
        QTest::newRow("inhaler") << "2 puffs prn"
                                 << "Inhaler"
                                 << "Inhale 2 puffs when required";
        QTest::newRow("suppository") << "1 supp nocte"
                                     << "Suppository"
                                     << "Insert 1 suppository at night";
        QTest::newRow("cream without dose") << "bd x14/7"
                                            << "Cream"
                                            << "Apply twice a day for 14 days";
        QTest::newRow("unit named against the form") << "2 tabs tds"
                                                     << ""
                                                     << "Take 2 tablets three times a day";
        QTest::newRow("no form reads as tablets") << "1 tds x5/7"
                                                  << ""
                                                  << "Take 1 tablet three times a day for 5 days";
        QTest::newRow("hourly interval") << "1 8hrly x3d"
                                         << "Tablet"
                                         << "Take 1 tablet every 8 hours for 3 days";
        QTest::newRow("sublingual") << "1 sl prn"
                                    << "Tablet"
                                    << "Take 1 tablet under the tongue when required";
        QTest::newRow("comma kept") << "1 bd, pc"
                                    << "Tablet"
                                    << "Take 1 tablet twice a day, after food";
        QTest::newRow("unknown words kept") << "1 tds with plenty of water"
                                            << "Tablet"
                                            << "Take 1 tablet three times a day with plenty of water";
        QTest::newRow("written out in full") << "Use as directed by the doctor"
                                             << "Cream"
                                             << "Use as directed by the doctor";
        QTest::newRow("empty") << "   "
                               << "Tablet"
                               << "";
    }
    void expandsRealShorthand()
    {
        QFETCH(QString, typed);
        QFETCH(QString, form);
        QFETCH(QString, expected);
        QCOMPARE(Directions::expand(typed, Directions::defaultShorthand(), form), expected);
    }

    // The table is the pharmacy's: a changed or added entry is what the label says.
    void followsTheEditedTable()
    {
        QList<Shorthand> table = Directions::defaultShorthand();
        table.append(Shorthand{"ac", "half an hour before food"}); // later entries do not shadow earlier ones
        table.prepend(Shorthand{"alt", "on alternate days"});
        QCOMPARE(Directions::expand("1 alt ac", table, "Tablet"),
                 "Take 1 tablet on alternate days before food");
        table.removeIf([](const Shorthand& s) { return s.code == "tds"; });
        QCOMPARE(Directions::expand("1 tds", table, "Tablet"), "Take 1 tablet tds");
    }
};

QTEST_GUILESS_MAIN(DirectionsTest)
#include "directions_test.moc"
