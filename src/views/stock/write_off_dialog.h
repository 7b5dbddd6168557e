#pragma once

#include "database/records.h"

#include <QDialog>
#include <QList>

class QPushButton;

// "Write Off Expired Stock": shows the expired batches chosen on the "Expiring Soon" tab with
// their units and buying value, and on confirmation takes each to 0 with an "Expired"
// adjustment, all in one step. It closes only after the write-off is stored.
class WriteOffDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WriteOffDialog)
public:
    // `batches` are the expired batches that hold stock.
    explicit WriteOffDialog(QList<Drug> batches, QWidget* parent = nullptr);

    qint64 units() const { return m_units; }
    double buyingValue() const { return m_value; }
    QString summaryText() const;
    QPushButton* writeOffButton() const { return m_confirm; }

    // The batches of a selection that a write-off takes: expired by `now`, with stock.
    static QList<Drug> writableOff(const QList<Drug>& selected, const QDateTime& now);

private:
    void writeOff();

    QList<Drug> m_batches;
    qint64 m_units = 0;
    double m_value = 0;
    QString m_summary;
    QPushButton* m_confirm = nullptr;
};
