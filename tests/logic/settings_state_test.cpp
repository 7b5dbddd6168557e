// The receipt preview's lines and the "Last backup" line, from the screen's state alone.
#include "logic/settings_state.h"
#include "platform/preference_store.h"
#include "services/settings_service.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

SettingsState filledState()
{
    SettingsState s = SettingsState::initial();
    s.company.companyName = QStringLiteral("Kampala Road Pharmacy");
    s.company.address = QStringLiteral("Plot 4, Kampala Road");
    s.company.phone = QStringLiteral("+256 772 000 111");
    s.company.slogan = QStringLiteral("Care you can count on");
    return s;
}

const QDateTime now(QDate(2025, 9, 4), QTime(9, 15));

} // namespace

class SettingsStateTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void previewFollowsTheSwitches_data()
    {
        QTest::addColumn<bool>("printLogo");
        QTest::addColumn<bool>("printSlogan");
        QTest::addColumn<bool>("printTin");
        QTest::addColumn<QString>("tin");
        QTest::addColumn<QString>("slogan");
        QTest::addColumn<QString>("footer");
        QTest::addColumn<QStringList>("expected");
        const QStringList body{
            "---", "SALES RECEIPT", "Receipt #: 000123", "Date: 04/09/2025 09:15", "---", "Items preview...",
            "---"};
        const QStringList head{"Kampala Road Pharmacy"};
        const QStringList address{"Plot 4, Kampala Road", "Tel: +256 772 000 111"};
        const QString footer = QStringLiteral("Thank you for your purchase!");

        QTest::newRow("defaults: logo and slogan, no TIN")
            << true << true << false << "UG1234567890"
            << "Care you can count on" << footer
            << QStringList{"[logo]"} + head + QStringList{"Care you can count on"} + address + body +
                   QStringList{footer};
        QTest::newRow("print TIN with an empty TIN adds no line")
            << false << false << true << ""
            << "Care you can count on" << footer << head + address + body + QStringList{footer};
        QTest::newRow("print TIN with a TIN: after the phone")
            << false << false << true << "UG1234567890"
            << "Care you can count on" << footer
            << head + address + QStringList{"TIN: UG1234567890"} + body + QStringList{footer};
        QTest::newRow("print slogan with an empty slogan adds no line")
            << false << true << false << ""
            << "" << footer << head + address + body + QStringList{footer};
        QTest::newRow("emptied footer: ends with the rule after the items") << false << false << false << ""
                                                                            << "Care you can count on"
                                                                            << "" << head + address + body;
    }
    void previewFollowsTheSwitches()
    {
        QFETCH(bool, printLogo);
        QFETCH(bool, printSlogan);
        QFETCH(bool, printTin);
        QFETCH(QString, tin);
        QFETCH(QString, slogan);
        QFETCH(QString, footer);
        QFETCH(QStringList, expected);
        SettingsState s = filledState();
        s.receipt.printLogo = printLogo;
        s.receipt.printSlogan = printSlogan;
        s.receipt.printTin = printTin;
        s.company.tin = tin;
        s.company.slogan = slogan;
        s.receipt.receiptFooter = footer;
        QStringList shown;
        for (const ReceiptPreviewLine& line : receiptPreviewLines(s, now)) {
            if (line.kind == ReceiptPreviewLine::Kind::Logo)
                shown << QStringLiteral("[logo]");
            else if (line.kind == ReceiptPreviewLine::Kind::Rule)
                shown << QStringLiteral("---");
            else
                shown << line.text;
        }
        QCOMPARE(shown, expected);
    }

    // A group read from the store replaces what the screen holds; a missing entry gives the
    // default (the value a screen shows before loading), and an empty text stays empty.
    void groupsFillTheState()
    {
        QTemporaryDir home;
        PreferenceStore store(home.filePath("preferences.ini"));
        store.writeString("company_name", "A");
        store.writeString("company_slogan", "");
        store.writeString("currency", "KES");
        store.writeBool("notifications", false);
        store.writeInt("backup_frequency", 14);
        store.writeBool("print_tin", true);
        store.writeString("receipt_footer", "");
        const SettingsService settings(store);
        SettingsState s = SettingsState::initial();
        s.company = settings.company();
        s.system = settings.system();
        s.receipt = settings.receipt();
        QCOMPARE(s.company.companyName, QStringLiteral("A"));
        QCOMPARE(s.company.slogan, QString());
        QCOMPARE(s.system.currency, QStringLiteral("KES"));
        QCOMPARE(s.system.dateFormat, QStringLiteral("DD/MM/YYYY"));
        QVERIFY(!s.system.notifications);
        QCOMPARE(s.system.backupFrequency, 14);
        QVERIFY(s.receipt.printTin);
        QVERIFY(s.receipt.printLogo);
        QCOMPARE(s.receipt.receiptFooter, QString());
    }

    void choicesStoreTheirCodes()
    {
        QCOMPARE(SettingsChoices::currencies().size(), 8);
        QCOMPARE(SettingsChoices::currencies().at(6).label, QStringLiteral("KES - Kenyan Shilling"));
        QCOMPARE(SettingsChoices::currencies().at(6).value.toString(), QStringLiteral("KES"));
        QCOMPARE(SettingsChoices::backupFrequencies().at(3).label, QStringLiteral("Bi-weekly"));
        QCOMPARE(SettingsChoices::backupFrequencies().at(3).value.toLongLong(), 14);
    }

    void lastBackupLine_data()
    {
        QTest::addColumn<QDateTime>("last");
        QTest::addColumn<QString>("expected");
        QTest::newRow("never") << QDateTime() << "Last backup: never";
        QTest::newRow("earlier today")
            << QDateTime(QDate(2025, 9, 4), QTime(0, 5)) << "Last backup: today (04/09/2025 00:05)";
        QTest::newRow("late yesterday")
            << QDateTime(QDate(2025, 9, 3), QTime(23, 59)) << "Last backup: yesterday (03/09/2025 23:59)";
        QTest::newRow("two days ago")
            << QDateTime(QDate(2025, 9, 2), QTime(14, 30)) << "Last backup: 2 days ago (02/09/2025 14:30)";
    }
    void lastBackupLine()
    {
        QFETCH(QDateTime, last);
        QFETCH(QString, expected);
        QCOMPARE(lastBackupText(last.isValid() ? std::optional(last) : std::nullopt, now), expected);
    }
};

QTEST_GUILESS_MAIN(SettingsStateTest)
#include "settings_state_test.moc"
