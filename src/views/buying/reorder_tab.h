#pragma once

#include "logic/reorder_rules.h"

#include <QPointer>
#include <QWidget>

class LiveSubscription;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class SuggestionModel;

// Reorder suggestions: what each drug needs for the months to cover, from its consumption over the
// chosen window, grouped by supplier; typed over where the pharmacist knows better, then made into
// one draft order per supplier.
class ReorderTab final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReorderTab)
public:
    explicit ReorderTab(QWidget* parent = nullptr);

    QComboBox* windowField() const { return m_window; }
    QComboBox* targetField() const { return m_target; }
    QTableView* table() const { return m_table; }
    SuggestionModel* model() const { return m_model; }
    QPushButton* createButton() const { return m_create; }
    QPushButton* resetButton() const { return m_reset; }
    QString totalsText() const;
    bool hasDelivery() const { return m_delivered; }
    ReorderRules::Settings settings() const;

Q_SIGNALS:
    void ordersCreated(const QList<qint64>& orderIds);
    // Each time the suggestions have been drawn (tests and screenshots wait for it).
    void delivered();

private:
    void subscribe();
    void createOrders();

    QComboBox* m_window = nullptr;
    QComboBox* m_target = nullptr;
    QLabel* m_totals = nullptr;
    SuggestionModel* m_model = nullptr;
    QTableView* m_table = nullptr;
    QPushButton* m_create = nullptr;
    QPushButton* m_reset = nullptr;
    QPointer<LiveSubscription> m_subscription;
    bool m_delivered = false;
    bool m_creating = false;
};
