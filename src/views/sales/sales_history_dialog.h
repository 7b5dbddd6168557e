#pragma once

#include "database/records.h"

#include <QAbstractListModel>
#include <QDialog>

class QListView;
class QStackedWidget;
class LiveSubscription;
class AppDatabase;

// Today's sales as list rows: "Receipt #...", "HH:mm | method | customer", the amount.
class TodaySalesModel final : public QAbstractListModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TodaySalesModel)
public:
    enum Role { SubtitleRole = Qt::UserRole + 1, AmountRole };

    explicit TodaySalesModel(QObject* parent = nullptr);
    void setSales(const QList<Sale>& sales);
    const QList<Sale>& sales() const { return m_sales; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<Sale> m_sales;
};

// "Today's Sales": the live list of today's sales, refreshed while open whenever a sale is stored.
class SalesHistoryDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SalesHistoryDialog)
public:
    explicit SalesHistoryDialog(AppDatabase& database, QWidget* parent = nullptr);

    TodaySalesModel* model() const { return m_model; }
    QListView* list() const { return m_list; }
    // "loading", "empty", "list" or "error"
    QString state() const;

private:
    TodaySalesModel* m_model = nullptr;
    QListView* m_list = nullptr;
    QStackedWidget* m_pages = nullptr;
    class QLabel* m_errorLabel = nullptr;
};
