#pragma once

#include "database/operations_stock.h"
#include "database/records.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class ExportIndicator;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ScreenScaffold;
class StockTakeModel;
class StockTakePostDialog;
class StockTakeTable;

// The stock take: every batch with a "Counted" column to type into (Enter moves down), narrowed by
// a search and a category (or a scanned pack). A blind count hides the expected stock; the count
// sheet prints the shelf's batches to count on paper. Counts are stored as they are typed, so a count that
// takes days survives closing the screen and restarting, and tills counting different shelves see each
// other's counts. "Post Counts" adjusts the batches whose count differs and gives the variance
// sheet; the counts in progress can be exported as a variance sheet too.
class StockTakePage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StockTakePage)
public:
    explicit StockTakePage(QWidget* parent = nullptr);

    ScreenScaffold* scaffold() const { return m_scaffold; }
    StockTakeModel* model() const { return m_model; }
    StockTakeTable* table() const { return m_table; }
    QLineEdit* searchField() const { return m_search; }
    QComboBox* categoryField() const { return m_category; }
    QPushButton* postButton() const { return m_post; }
    QPushButton* clearButton() const { return m_clear; }
    QPushButton* excelButton() const { return m_excel; }
    QPushButton* pdfButton() const { return m_pdf; }
    QPushButton* countSheetButton() const { return m_countSheet; }
    QCheckBox* blindCountField() const { return m_blind; }
    QString progressText() const;
    StockTakePostDialog* postDialog() const;
    // Counts typed here whose store has not answered yet.
    int pendingSaves() const { return m_pendingSaves; }

private:
    QWidget* buildFilterRow();
    void fillCategories(const QList<DrugCategory>& categories);
    void applyFilter();
    // Enter in the search: the first count, or a scanned pack's own batch's count.
    void findScannedPack();
    void updateProgress();
    void store(qint64 drugId, std::optional<StockCount> count);
    void showPost();
    void confirmClear();
    void exportExcel();
    void exportPdf();
    // A blind count hides the stock the system expects (and the variances it gives away).
    void applyBlind();
    void printCountSheet();

    ScreenScaffold* m_scaffold = nullptr;
    StockTakeModel* m_model = nullptr;
    StockTakeTable* m_table = nullptr;
    QLineEdit* m_search = nullptr;
    QComboBox* m_category = nullptr;
    QList<DrugCategory> m_categories;
    QLabel* m_progress = nullptr;
    QPushButton* m_post = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_excel = nullptr;
    QPushButton* m_pdf = nullptr;
    QPushButton* m_countSheet = nullptr;
    QCheckBox* m_blind = nullptr;
    ExportIndicator* m_indicator = nullptr;
    QPointer<StockTakePostDialog> m_postDialog;
    int m_pendingSaves = 0;
};
