#pragma once

#include "support/drug_fixtures.h"
#include "support/test_environment.h"
#include "util/futures.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QWidget>

// Small helpers shared by the inventory screen and editor tests.
namespace InventoryTest {

using DrugFixtures::addDrug;
using DrugFixtures::DrugSpec;

// Chooses an entry of a drop-down the way a user does, so that activated() fires.
inline void choose(QComboBox* box, const QString& text)
{
    const int index = box->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

// A visible dialog of the given type under the root, or null.
template <class Dialog> Dialog* visibleDialog(QWidget* root)
{
    for (Dialog* dialog : root->findChildren<Dialog*>()) {
        if (dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// Waits until a dialog of the given type is shown under the root.
template <class Dialog> Dialog* waitForDialog(QWidget* root)
{
    static_cast<void>(QTest::qWaitFor([&] { return visibleDialog<Dialog>(root) != nullptr; }));
    return visibleDialog<Dialog>(root);
}

} // namespace InventoryTest
