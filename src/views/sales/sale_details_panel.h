#pragma once

#include "database/operations_history.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;

// One sale of the history opened: receipt number and status, date, cashier, payment and customer,
// its lines and totals, who voided it and why, and the actions on it.
class SaleDetailsPanel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SaleDetailsPanel)
public:
    // `mayCorrect`: the voiding and return buttons are offered (their dialogs ask for an approval
    // where the user needs one).
    SaleDetailsPanel(bool mayCorrect, QWidget* parent = nullptr);

    void showNothing();
    void showLoading();
    void showDetails(const SaleDetails& details);
    void showError(const QString& error);

    const std::optional<SaleDetails>& details() const { return m_details; }
    QPushButton* printCopyButton() const { return m_printCopy; }
    QPushButton* returnButton() const { return m_return; }
    QPushButton* voidButton() const { return m_void; }
    QTableWidget* linesTable() const { return m_lines; }
    QLabel* statusLabel() const { return m_status; }
    // "The receipt did not print (...)": shown while the sale's receipt is noted as not printed.
    QLabel* unprintedNote() const { return m_printNote; }
    // The lines of text under the heading (date, cashier, ...), for tests and screen readers.
    QStringList infoLines() const;
    // Who voided the sale or took items back, and why (empty when it stands).
    QString voidNoteText() const;

Q_SIGNALS:
    void printCopyRequested(const SaleDetails& details);
    void returnRequested(const SaleDetails& details);
    void voidRequested(const SaleDetails& details);

private:
    std::optional<SaleDetails> m_details;
    QStackedWidget* m_pages = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_heading = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_info = nullptr;
    QTableWidget* m_lines = nullptr;
    QLabel* m_totals = nullptr;
    QLabel* m_voidNote = nullptr;
    QLabel* m_printNote = nullptr;
    QPushButton* m_printCopy = nullptr;
    QPushButton* m_return = nullptr;
    QPushButton* m_void = nullptr;
};
