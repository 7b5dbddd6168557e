#pragma once

#include "logic/cart.h"

#include <QWidget>

class AccessGate;
class CheckoutPanel;
class DrugSearchModel;
class QLineEdit;
class QListView;
class SalesPage;
class ScreenScaffold;

// The point of sale ("/sales", SalesPage) for roles that may sell; everyone else sees only the
// access-denied page. The page, with its cart and any sale under way, ends when the permission is
// taken away: a sale already recorded stays recorded, but nothing of its late steps touches the
// screen again.
class SalesScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SalesScreen)
public:
    explicit SalesScreen(QWidget* parent = nullptr);

    bool isAccessDenied() const;
    // The page while access is granted, else null (an empty cart, no totals); the same for what
    // follows.
    SalesPage* page() const;
    const Cart& cart() const;
    const CartTotals& totals() const;
    bool isRecording() const;

    ScreenScaffold* scaffold() const;
    QLineEdit* searchField() const;
    QListView* resultsView() const;
    DrugSearchModel* searchModel() const;
    CheckoutPanel* checkoutPanel() const;

private:
    AccessGate* m_gate = nullptr;
};
