// The drug editor: the checks in their order, the date picker, the values it stores and the
// messages it shows, driven through its fields over a real database.
#include "views/inventory/inventory_test_helpers.h"

#include "config/app_theme.h"
#include "services/settings_service.h"
#include "util/clock.h"
#include "views/inventory/drug_editor_dialog.h"
#include "views/inventory/expiry_date_picker.h"
#include "widgets/message_bar.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace InventoryTest;

namespace {

// A window to host the dialog (the message bar lives on it) over a seeded database.
class Fixture {
public:
    Fixture()
    {
        AppTheme::lightTheme();
        env.seed();
        env.signInAs(QStringLiteral("stockmanager"));
        host.resize(1100, 800);
        host.show();
    }

    DrugEditorDialog* open(std::optional<Drug> drug = std::nullopt)
    {
        dialog = new DrugEditorDialog(std::move(drug), &host);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        // The category list arrives from its live query.
        static_cast<void>(QTest::qWaitFor([&] { return combo("categoryIdField")->count() == 10; }));
        return dialog;
    }

    QLineEdit* field(const char* name) const
    {
        return dialog->findChild<QLineEdit*>(QString::fromLatin1(name));
    }
    QComboBox* combo(const char* name) const
    {
        return dialog->findChild<QComboBox*>(QString::fromLatin1(name));
    }
    void type(const char* name, const QString& text) { QTest::keyClicks(field(name), text); }
    void save() { QTest::mouseClick(dialog->saveButton(), Qt::LeftButton); }
    bool isOpen() const { return dialog && dialog->isVisible(); }

    // Picks a day in the expiry date picker and confirms it.
    ExpiryDatePicker* openPicker()
    {
        QTest::mouseClick(dialog->expiryButton(), Qt::LeftButton);
        return waitForDialog<ExpiryDatePicker>(dialog);
    }
    void pickDay(const QDate& day)
    {
        ExpiryDatePicker* picker = openPicker();
        QVERIFY(picker);
        picker->calendar()->setSelectedDate(day);
        QTest::mouseClick(picker->okButton(), Qt::LeftButton);
    }

    void fillRequired(const QString& supplier = QStringLiteral("Acme Supplies"))
    {
        type("nameField", QStringLiteral("Amoxicillin"));
        choose(combo("categoryIdField"), QStringLiteral("Antibiotics"));
        type("batchNumberField", QStringLiteral("AMX-1"));
        type("quantityField", QStringLiteral("40"));
        type("buyingPriceField", QStringLiteral("1500"));
        type("sellingPriceField", QStringLiteral("2000"));
        type("supplierField", supplier);
    }

    TestEnvironment env;
    QWidget host;
    QPointer<DrugEditorDialog> dialog;
};

} // namespace

class DrugEditorDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { MessageBar::clearLast(); }
    void cleanup() { Clock::setFixed(std::nullopt); }

    void addModeStartsWithItsDefaults()
    {
        Fixture f;
        f.open();
        QCOMPARE(f.dialog->windowTitle(), QStringLiteral("Add New Drug"));
        QCOMPARE(f.dialog->saveButton()->text(), QStringLiteral("Add Drug"));
        QCOMPARE(f.dialog->width(), 600);
        QCOMPARE(f.field("reorderLevelField")->text(), QStringLiteral("10"));
        QCOMPARE(f.combo("unitField")->currentText(), QStringLiteral("piece"));
        const qsizetype units = Drug::table().column("unit")->choices.size();
        QCOMPARE(f.combo("unitField")->count(), units);
        QCOMPARE(f.combo("categoryIdField")->currentIndex(), -1);
        QCOMPARE(f.dialog->expiryButton()->text(), QStringLiteral("Select date"));
        QCOMPARE(f.field("nameField")->accessibleName(), QStringLiteral("Drug Name *"));
        QCOMPARE(f.dialog->expiryButton()->accessibleName(), QStringLiteral("Expiry Date *"));
    }

    void savingAllEmptyShowsEveryFieldMessageFirst()
    {
        Fixture f;
        f.open();
        f.field("reorderLevelField")->clear();
        f.save();
        using F = Drug::Column;
        QCOMPARE(f.dialog->fieldMessage(F::name), QStringLiteral("Please enter drug name"));
        QCOMPARE(f.dialog->fieldMessage(F::categoryId), QStringLiteral("Please select a category"));
        QCOMPARE(f.dialog->fieldMessage(F::batchNumber), QStringLiteral("Please enter batch number"));
        QCOMPARE(f.dialog->fieldMessage(F::quantity), QStringLiteral("Please enter quantity"));
        QCOMPARE(f.dialog->fieldMessage(F::buyingPrice), QStringLiteral("Please enter buying price"));
        QCOMPARE(f.dialog->fieldMessage(F::sellingPrice), QStringLiteral("Please enter selling price"));
        QCOMPARE(f.dialog->fieldMessage(F::supplier), QStringLiteral("Please enter supplier name"));
        QCOMPARE(MessageBar::lastText(), QString()); // the expiry check comes after these
        QVERIFY(f.isOpen());

        // Filled in, the messages go and the missing expiry date is the next stop.
        f.fillRequired();
        f.save();
        QCOMPARE(f.dialog->fieldMessage(F::name), QString());
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Please select expiry date"));
        QVERIFY(f.isOpen());
        QCOMPARE(f.env.count("drugs"), 0);
    }

    void numberFieldsReadGroupedDigitsAndNameWhatCannotBeRead()
    {
        Fixture f;
        f.open();
        f.type("quantityField", QStringLiteral("4a0-"));
        QCOMPARE(f.field("quantityField")->text(), QStringLiteral("40"));
        f.field("reorderLevelField")->clear();
        f.type("reorderLevelField", QStringLiteral("1.5"));
        QCOMPARE(f.field("reorderLevelField")->text(), QStringLiteral("15"));

        f.field("quantityField")->clear();
        f.fillRequired();
        f.field("buyingPriceField")->clear();
        f.type("buyingPriceField", QStringLiteral("12,50")); // prices are not filtered...
        f.field("sellingPriceField")->clear();
        f.type("sellingPriceField", QStringLiteral("-500"));
        f.pickDay(Clock::today().addDays(100));
        f.save();
        // ...and what cannot be used is named at its field: nothing written, entries kept.
        using F = Drug::Column;
        QCOMPARE(f.dialog->fieldMessage(F::buyingPrice), QStringLiteral("Enter a number, e.g. 12500"));
        QCOMPARE(f.dialog->fieldMessage(F::sellingPrice), QStringLiteral("The price cannot be negative"));
        QCOMPARE(f.dialog->fieldMessage(F::quantity), QString());
        settle(f.env);
        QVERIFY(f.isOpen());
        QCOMPARE(f.field("buyingPriceField")->text(), QStringLiteral("12,50"));
        QCOMPARE(f.env.count("drugs"), 0);

        // Figures with thousands separators, as people write them, are stored as their numbers.
        f.field("quantityField")->setText(QStringLiteral("1,200"));
        f.field("buyingPriceField")->setText(QStringLiteral("12,500"));
        f.field("sellingPriceField")->setText(QStringLiteral("15,000.5"));
        f.save();
        QTRY_VERIFY(MessageBar::lastText() == QStringLiteral("Drug added successfully"));
        QCOMPARE(f.env.scalar("SELECT quantity || ' ' || buying_price || ' ' || selling_price FROM drugs")
                     .toString(),
                 QStringLiteral("1200 12500.0 15000.5"));
    }

    void datePickerOffersTodayToTenYearsAhead()
    {
        Fixture f;
        f.open();
        ExpiryDatePicker* picker = f.openPicker();
        QVERIFY(picker);
        const QDate today = Clock::today();
        QCOMPARE(picker->calendar()->minimumDate(), today);
        QCOMPARE(picker->calendar()->maximumDate(), today.addDays(3650));
        QCOMPARE(picker->calendar()->selectedDate(), today.addDays(365));
        // Dismissing changes nothing.
        picker->reject();
        QCOMPARE(f.dialog->expiryButton()->text(), QStringLiteral("Select date"));

        f.pickDay(today.addDays(40));
        QCOMPARE(f.dialog->expiryButton()->text(), today.addDays(40).toString("dd/MM/yyyy"));
        QCOMPARE(f.dialog->expiryButton()->accessibleDescription(), today.addDays(40).toString("dd/MM/yyyy"));
        QCOMPARE(f.dialog->entries().entry(Drug::Column::expiryDate),
                 QVariant(today.addDays(40).startOfDay()));
        // Opened again, it starts on the chosen day.
        picker = f.openPicker();
        QCOMPARE(picker->calendar()->selectedDate(), today.addDays(40));
        picker->reject();
    }

    void addingStoresTheEntriesAsTyped_data()
    {
        QTest::addColumn<QString>("reorderEntry");
        QTest::addColumn<qint64>("storedReorder");
        QTest::newRow("empty reorder level") << "" << qint64(10);
        QTest::newRow("reorder level 0") << "0" << qint64(0);
    }
    void addingStoresTheEntriesAsTyped()
    {
        QFETCH(QString, reorderEntry);
        QFETCH(qint64, storedReorder);
        Fixture f;
        f.open();
        f.fillRequired();
        f.field("nameField")->setText(QStringLiteral(" Amoxicillin ")); // not trimmed
        f.field("reorderLevelField")->setText(reorderEntry);
        choose(f.combo("unitField"), QStringLiteral("strip"));
        // The legal class is one of the pharmacy's list, or none.
        QComboBox* legalClass = f.combo("legalClassField");
        const QStringList classes{"", "Class A (POM, narcotic/psychotropic)", "Class B (POM)",
                                  "Class C (pharmacy/OTC)", "General sale"};
        QTRY_COMPARE(legalClass->count(), classes.size());
        for (int i = 0; i < legalClass->count(); ++i)
            QCOMPARE(legalClass->itemText(i), classes[i]);
        choose(legalClass, QStringLiteral("Class B (POM)"));
        const QDate day = Clock::today().addDays(200);
        f.pickDay(day);
        f.save();
        QTRY_VERIFY(MessageBar::lastText() == QStringLiteral("Drug added successfully"));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Success);
        QTRY_VERIFY(!f.isOpen());

        QCOMPARE(f.env.count("drugs"), 1);
        QCOMPARE(f.env.scalar("SELECT name FROM drugs").toString(), QStringLiteral(" Amoxicillin "));
        QCOMPARE(f.env.scalar("SELECT reorder_level FROM drugs").toLongLong(), storedReorder);
        QCOMPARE(f.env.scalar("SELECT unit FROM drugs").toString(), QStringLiteral("strip"));
        QCOMPARE(f.env.scalar("SELECT legal_class FROM drugs").toString(), QStringLiteral("Class B (POM)"));
        QCOMPARE(f.env.scalar("SELECT category_id FROM drugs").toLongLong(), 1);
        QCOMPARE(f.env.scalar("SELECT buying_price FROM drugs").toDouble(), 1500.0);
        QCOMPARE(f.env.scalar("SELECT expiry_date FROM drugs").toLongLong(),
                 day.startOfDay().toSecsSinceEpoch());
        QVERIFY(
            f.env
                .scalar(
                    "SELECT generic_name IS NULL AND supplier_contact IS NULL AND barcode IS NULL FROM drugs")
                .toBool());
        // The new drug's stock is explained from its first day.
        QCOMPARE(f.env.count("stock_movements"), 1);
        QCOMPARE(
            f.env
                .scalar(
                    "SELECT movement_type || ' ' || quantity || ' ' || previous_stock || '>' || new_stock || "
                    "' ' || reason || ' ' || user_id FROM stock_movements")
                .toString(),
            QStringLiteral("IN 40 0>40 Opening stock 3"));
    }

    // Packs above the base unit: a price set by hand is stored as typed; one with a markup follows
    // the selling price as it is typed, to the pharmacy's rounding step; a pack that cannot be
    // used is refused at its field.
    void packsAreStoredWithTheirPrices_data()
    {
        QTest::addColumn<qint64>("step");
        QTest::addColumn<QStringList>("strip"); // name, size, price, markup as typed
        QTest::addColumn<QStringList>("box");
        QTest::addColumn<QString>("stored");  // "size price markup" of each pack; empty: refused
        QTest::addColumn<QString>("message"); // at the refused field
        QTest::addColumn<int>("refusedAt");
        QTest::newRow("prices by hand")
            << qint64(100) << QStringList{"strip", "10", "18,500", ""}
            << QStringList{"box", "100", "170000", ""} << "10 18500 - | 100 170000 -"
            << "" << 0;
        QTest::newRow("a markup, no rounding") << qint64(0) << QStringList{"strip", "10", "", "3.3"}
                                               << QStringList{"", "", "", ""} << "10 20660 3.3"
                                               << "" << 0;
        QTest::newRow("a discount rounded to 100")
            << qint64(100) << QStringList{"strip", "10", "", "3.3"} << QStringList{"box", "100", "", "-12.34"}
            << "10 20700 3.3 | 100 175300 -12.34"
            << "" << 0;
        QTest::newRow("a box without a strip")
            << qint64(0) << QStringList{"", "", "", ""} << QStringList{"box", "100", "170000", ""} << ""
            << "Fill in Pack 1 first" << int(Drug::Column::pack2Name);
        QTest::newRow("a strip larger than the box")
            << qint64(0) << QStringList{"strip", "200", "18500", ""}
            << QStringList{"box", "100", "170000", ""} << ""
            << "Must hold more than Pack 1 (200 tablets)" << int(Drug::Column::pack2Size);
    }
    void packsAreStoredWithTheirPrices()
    {
        QFETCH(qint64, step);
        QFETCH(QStringList, strip);
        QFETCH(QStringList, box);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        QFETCH(int, refusedAt);
        Fixture f;
        SystemSettings system = SettingsService::defaultSystem();
        system.priceRoundingStep = step;
        f.env.context().settings().save(SettingsService::defaultCompany(), system,
                                        SettingsService::defaultReceipt());
        f.open();
        f.fillRequired();
        choose(f.combo("unitField"), QStringLiteral("tablet"));
        f.pickDay(Clock::today().addDays(200));
        for (const auto& [number, entries] : {std::pair(1, strip), std::pair(2, box)}) {
            const QStringList fields{"Name", "Size", "Price", "Markup"};
            for (int i = 0; i < fields.size(); ++i)
                if (!entries[i].isEmpty())
                    f.type(qPrintable(QStringLiteral("pack%1%2Field").arg(number).arg(fields[i])),
                           entries[i]);
        }
        f.save();
        if (stored.isEmpty()) {
            QCOMPARE(f.dialog->fieldMessage(Drug::Column(refusedAt)), message);
            QVERIFY(f.isOpen());
            QCOMPARE(f.env.count("drugs"), 0);
            return;
        }
        QTRY_VERIFY(MessageBar::lastText() == QStringLiteral("Drug added successfully"));
        QStringList packs;
        for (int number = 1; number <= 2; ++number) {
            const QString pack = QStringLiteral("pack%1_").arg(number);
            const QVariant size = f.env.scalar(QStringLiteral("SELECT %1size FROM drugs").arg(pack));
            if (size.isNull())
                continue;
            const QVariant markup = f.env.scalar(QStringLiteral("SELECT %1markup FROM drugs").arg(pack));
            packs << QStringLiteral("%1 %2 %3")
                         .arg(size.toLongLong())
                         .arg(f.env.scalar(QStringLiteral("SELECT %1price FROM drugs").arg(pack)).toDouble())
                         .arg(markup.isNull() ? QStringLiteral("-") : QString::number(markup.toDouble()));
        }
        QCOMPARE(packs.join(QStringLiteral(" | ")), stored);
    }

    // From the keyboard: the focus comes back from the date picker, an Enter in a field of a form
    // that does not pass shows its messages, and of one that does, saves.
    void enterSavesFromAnyField()
    {
        Fixture f;
        f.open();
        f.fillRequired();
        ExpiryDatePicker* picker = f.openPicker();
        QVERIFY(picker);
        picker->calendar()->setSelectedDate(Clock::today().addDays(200));
        QTest::keyClick(picker->calendar(), Qt::Key_Return); // the picker's own Enter: OK
        QTRY_VERIFY(QApplication::focusWidget() == f.dialog->expiryButton());
        QCOMPARE(f.env.count("drugs"), 0); // that Enter was the picker's, not the form's

        f.field("quantityField")->clear();
        f.field("supplierField")->setFocus();
        QTest::keyClick(f.field("supplierField"), Qt::Key_Return);
        QVERIFY(!f.dialog->fieldMessage(Drug::Column::quantity).isEmpty());
        QVERIFY(f.isOpen());
        QCOMPARE(f.env.count("drugs"), 0);

        f.type("quantityField", QStringLiteral("40"));
        f.field("quantityField")->setFocus();
        QTest::keyClick(f.field("quantityField"), Qt::Key_Enter, Qt::KeypadModifier);
        QTRY_VERIFY(MessageBar::lastText() == QStringLiteral("Drug added successfully"));
        QTRY_VERIFY(!f.isOpen());
        QCOMPARE(f.env.count("drugs"), 1);
    }

    void editingUnchangedKeepsTheStoredValuesAndMovesTheStamp()
    {
        Fixture f;
        const QDateTime pastExpiry = QDateTime(Clock::today().addDays(-20), QTime(0, 0));
        const Drug stored = addDrug(f.env, {.name = "Panadol",
                                            .quantity = 40,
                                            .reorderLevel = 0,
                                            .expiry = pastExpiry,
                                            .categoryId = 2,
                                            .buyingPrice = 1500,
                                            .unit = QStringLiteral("lozenge")});
        f.open(stored);
        QCOMPARE(f.dialog->windowTitle(), QStringLiteral("Edit Drug"));
        QCOMPARE(f.dialog->saveButton()->text(), QStringLiteral("Update"));
        QCOMPARE(f.field("buyingPriceField")->text(), QStringLiteral("1500.0"));
        QCOMPARE(f.field("sellingPriceField")->text(), QStringLiteral("2250.0"));
        QCOMPARE(f.field("reorderLevelField")->text(), QStringLiteral("0"));
        QCOMPARE(f.field("genericNameField")->text(), QString());
        QCOMPARE(f.combo("categoryIdField")->currentText(), QStringLiteral("Analgesics"));
        // A unit outside the choices is offered as an extra entry.
        QCOMPARE(f.combo("unitField")->currentText(), QStringLiteral("lozenge"));
        QCOMPARE(f.combo("unitField")->count(), Drug::table().column("unit")->choices.size() + 1);
        // A past expiry date is shown as stored; the picker still starts its range today.
        QCOMPARE(f.dialog->expiryButton()->text(), pastExpiry.toString("dd/MM/yyyy"));
        ExpiryDatePicker* picker = f.openPicker();
        QCOMPARE(picker->calendar()->minimumDate(), Clock::today());
        QCOMPARE(picker->calendar()->selectedDate(), Clock::today());
        picker->reject();

        const QDateTime later = stored.updatedAt.addSecs(7200);
        Clock::setFixed(later);
        f.save();
        QTRY_VERIFY(MessageBar::lastText() == QStringLiteral("Drug updated successfully"));
        QTRY_VERIFY(!f.isOpen());
        const Drug after = *TestEnvironment::wait(f.env.db().getDrugById(stored.id));
        QCOMPARE(after.updatedAt, later);
        QCOMPARE(after.createdAt, stored.createdAt);
        QCOMPARE(after.buyingPrice, 1500.0);
        QCOMPARE(after.unit, QStringLiteral("lozenge"));
        QCOMPARE(after.expiryDate, pastExpiry);
        QCOMPARE(after.reorderLevel, 0);
        QVERIFY(!after.genericName.has_value());
        QCOMPARE(f.env.count("drugs"), 1);
        QCOMPARE(f.env.count("stock_movements"), 0); // the quantity was not touched
    }

    void aChangedQuantityIsAnAdjustmentAndASaleMeanwhileStaysSold()
    {
        Fixture f;
        const Drug stored = addDrug(f.env, {.name = "Panadol", .quantity = 40});
        f.open(stored);
        QCOMPARE(f.dialog->stockCardButton()->text(), QStringLiteral("Stock Card"));
        // Three units are sold at the counter while the editor is open.
        f.env.exec("UPDATE drugs SET quantity = 37 WHERE id = ?", {stored.id});
        f.field("quantityField")->setText(QStringLiteral("55"));
        f.save();
        QTRY_VERIFY(!f.isOpen());
        QCOMPARE(f.env.scalar("SELECT quantity FROM drugs").toLongLong(), 55);
        QCOMPARE(
            f.env
                .scalar(
                    "SELECT movement_type || ' ' || quantity || ' ' || previous_stock || '>' || new_stock || "
                    "' ' || reason FROM stock_movements")
                .toString(),
            QStringLiteral("ADJUSTMENT 18 37>55 Edited in drug editor"));

        // Saved again without touching the quantity, a later sale keeps its units.
        f.env.exec("UPDATE drugs SET quantity = 50 WHERE id = ?", {stored.id});
        f.open(*TestEnvironment::wait(f.env.db().getDrugById(stored.id)));
        f.env.exec("UPDATE drugs SET quantity = 48 WHERE id = ?", {stored.id});
        f.save();
        QTRY_VERIFY(!f.isOpen());
        QCOMPARE(f.env.scalar("SELECT quantity FROM drugs").toLongLong(), 48);
        QCOMPARE(f.env.count("stock_movements"), 1);
    }

    void refusedSaveKeepsTheDialogAndItsEntries()
    {
        Fixture f;
        f.open();
        f.fillRequired(QStringLiteral("A")); // one letter passes the form, not the validation layer
        f.pickDay(Clock::today().addDays(90));
        f.save();
        QTRY_VERIFY(MessageBar::lastKind() == MessageBar::Kind::Error);
        const QString text = MessageBar::lastText();
        // The refused field and why, never the record's internals.
        QCOMPARE(text, QStringLiteral("Error: Not stored: Supplier: Must at least be 2 characters long."));
        QVERIFY(f.isOpen());
        QVERIFY(f.dialog->saveButton()->isEnabled());
        QCOMPARE(f.field("supplierField")->text(), QStringLiteral("A"));
        QCOMPARE(f.env.count("drugs"), 0);

        // Corrected, the same dialog saves.
        f.type("supplierField", QStringLiteral("cme"));
        f.save();
        QTRY_VERIFY(MessageBar::lastText() == QStringLiteral("Drug added successfully"));
        QCOMPARE(f.env.count("drugs"), 1);
    }
};

QTEST_MAIN(DrugEditorDialogTest)
#include "drug_editor_dialog_test.moc"
