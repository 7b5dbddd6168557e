#pragma once

#include "support/test_environment.h"
#include "util/futures.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QWidget>

// Small helpers shared by the inventory screen and editor tests.
namespace inventory_test {

struct DrugSpec {
    QString name;
    qint64 quantity = 50;
    qint64 reorderLevel = 10;
    QDateTime expiry;
    qint64 categoryId = 1;
    std::optional<QString> genericName;
    std::optional<QString> barcode;
    double buyingPrice = 1000;
    QString unit = QStringLiteral("piece");
};

inline Drug addDrug(TestEnvironment& env, const DrugSpec& spec)
{
    DrugsCompanion drug;
    drug.name = spec.name;
    drug.genericName = spec.genericName;
    drug.categoryId = spec.categoryId;
    drug.batchNumber = QStringLiteral("B-") + spec.name.left(6);
    drug.buyingPrice = spec.buyingPrice;
    drug.sellingPrice = spec.buyingPrice * 1.5;
    drug.quantity = spec.quantity;
    drug.reorderLevel = spec.reorderLevel;
    drug.expiryDate = spec.expiry.isValid() ? spec.expiry : QDateTime::currentDateTime().addYears(1);
    drug.supplier = QStringLiteral("Acme Supplies");
    drug.unit = spec.unit;
    drug.barcode = spec.barcode;
    return TestEnvironment::wait(env.db().createDrug(drug));
}

// Chooses an entry of a drop-down the way a user does, so that activated() fires.
inline void choose(QComboBox* box, const QString& text)
{
    const int index = box->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

// A visible dialog of the given type under the root, or null.
template <class Dialog>
Dialog* visibleDialog(QWidget* root)
{
    for (Dialog* dialog : root->findChildren<Dialog*>()) {
        if (dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// Waits until a dialog of the given type is shown under the root.
template <class Dialog>
Dialog* waitForDialog(QWidget* root)
{
    waitUntil([&] { return visibleDialog<Dialog>(root) != nullptr; });
    return visibleDialog<Dialog>(root);
}

} // namespace inventory_test
