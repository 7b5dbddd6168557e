// The till's allergy and interaction warnings, from the facts the pharmacy enters.
#include "logic/dispensing_warnings.h"

#include <QTest>

using DispensingWarnings::Line;

Q_DECLARE_METATYPE(QList<Line>)

class DispensingWarningsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void warnsOfWhatMatches_data()
    {
        QTest::addColumn<QString>("allergies");
        QTest::addColumn<QList<Line>>("lines");
        QTest::addColumn<QStringList>("warnings");
        const Line amoxil{"Amoxil 500", "Amoxicillin", "Penicillins, Beta-lactams", "Antibiotics"};
        const Line warfarin{"Warfarin 5", "Warfarin sodium", "", "Anticoagulants"};
        const Line aspirin{"Aspirin 75", "Acetylsalicylic acid", "NSAIDs; Salicylates",
                           " anticoagulants ; NSAIDs"};
        const Line penV{"Pen V 250", "Phenoxymethyl penicillin", "", ""};
        QTest::newRow("no allergy, no shared group") << "" << QList<Line>{amoxil, warfarin} << QStringList{};
        QTest::newRow("an allergy class, any case and blanks")
            << "  PENICILLINS , latex" << QList<Line>{amoxil, warfarin}
            << QStringList{"Allergy: the patient is allergic to penicillins and Amoxil 500 matches it"};
        QTest::newRow("a word of the generic name")
            << "penicillin" << QList<Line>{amoxil, penV}
            << QStringList{"Allergy: the patient is allergic to penicillin "
                           "and Pen V 250 matches it"};
        QTest::newRow("part of a word is no match") << "cillin" << QList<Line>{amoxil} << QStringList{};
        QTest::newRow("two drugs of one group")
            << "" << QList<Line>{amoxil, warfarin, aspirin}
            << QStringList{"Interaction: Warfarin 5 and Aspirin 75 are both in the group anticoagulants"};
        QTest::newRow("two batches of one drug") << "" << QList<Line>{aspirin, aspirin} << QStringList{};
        QTest::newRow("both kinds, allergies first")
            << "salicylates" << QList<Line>{aspirin, warfarin}
            << QStringList{"Allergy: the patient is allergic to salicylates and Aspirin 75 matches it",
                           "Interaction: Aspirin 75 and Warfarin 5 are both in the group anticoagulants"};
    }
    void warnsOfWhatMatches()
    {
        QFETCH(QString, allergies);
        QFETCH(QList<Line>, lines);
        QFETCH(QStringList, warnings);
        QCOMPARE(DispensingWarnings::allergyWarnings(allergies, lines) +
                     DispensingWarnings::interactionWarnings(lines),
                 warnings);
    }
};

QTEST_MAIN(DispensingWarningsTest)
#include "dispensing_warnings_test.moc"
