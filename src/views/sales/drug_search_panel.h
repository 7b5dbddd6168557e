#pragma once

#include "database/drug_list_row.h"
#include "database/records.h"

#include <QWidget>

class DrugSearchModel;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;

// The search of the sales screen: the search field and, while it holds a text, the box of matching
// drugs from the live catalogue (as tall as its rows need, within the room the screen gives it) (a spinner
// until the catalogue has arrived, "No drugs found" when nothing matches) with a note when only the first
// matches are listed. Up/Down in the field move the list's cursor, Enter takes its drug, a scanned barcode or
// GS1 code plus Enter is handed on as a code at once, Escape empties the field, Up with no results open goes
// to the cart. A drug with stock is chosen with its + button or a double-click.
class DrugSearchPanel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DrugSearchPanel)
public:
    explicit DrugSearchPanel(QWidget* parent = nullptr);

    // A delivery of the live list of every drug (patched in place with the rows a write changed);
    // the search runs again over it.
    void setRows(const QList<DrugListRow>& rows, const RowChanges& changes);
    void showLoadError(const QString& error);
    // The height the results may take (the screen keeps the rest for the cart); they take what
    // their rows need within it, never less than a few rows.
    void setResultsRoom(int height);
    void clearSearch();
    // Puts the cursor in the search field with its text selected, for the next scan or search.
    void focusSearch();

    QLineEdit* searchField() const { return m_search; }
    QListView* resultsView() const { return m_results; }
    DrugSearchModel* model() const { return m_model; }

Q_SIGNALS:
    void drugChosen(const Drug& drug);
    // Enter on a text that is some drug's barcode or a GS1 code (as a scanner sends it), or that
    // looks like a code and matches nothing.
    void codeEntered(const QString& code);
    // Enter on a receipt's number (its barcode scanned): the cashier wants that sale.
    void receiptEntered(const QString& receiptNumber);
    // Up in the field while no results are open: the cashier wants the cart's last line.
    void cartFocusRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The pages of the results box.
    enum class ResultsPage { Loading, Results, NoMatch };

    QFrame* buildResultsBox();
    void showPage(ResultsPage page);
    void onSearchChanged();
    void onSearchEntered();
    void updateResults();
    void moveCursor(int step);
    void fitResultsBox();

    QLineEdit* m_search = nullptr;
    QFrame* m_resultsBox = nullptr;
    QStackedWidget* m_resultsPages = nullptr;
    QListView* m_results = nullptr;
    QLabel* m_note = nullptr;
    DrugSearchModel* m_model = nullptr;
    int m_resultsRoom = 0;
};
