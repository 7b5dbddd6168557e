#pragma once

#include "database/operations_import.h"
#include "documents/spreadsheet_reader.h"

#include <QDialog>
#include <memory>

class ImportColumnsPage;
class ImportReviewPage;
class ProgressRing;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTimer;
struct TaskProgress;

// The import of a drug list from a CSV file or a workbook, in two steps over the chosen file:
// the columns (with a preview of the first rows) and, after every row was checked off the
// interface thread, the review (new categories, batches already listed, rejected rows). "Import"
// then stores all accepted rows in one transaction. Both long steps show their progress and can
// be cancelled; a cancelled import stores nothing.
class CatalogueImportDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CatalogueImportDialog)
public:
    enum class Step { Loading, Columns, Review };

    explicit CatalogueImportDialog(const QString& path, QWidget* parent = nullptr);
    ~CatalogueImportDialog() override;

    Step step() const;
    bool isBusy() const { return m_progress != nullptr; }
    ImportColumnsPage* columnsPage() const { return m_columns; }
    ImportReviewPage* reviewPage() const { return m_review; }
    QPushButton* primaryButton() const { return m_primary; }
    QPushButton* cancelButton() const { return m_cancel; }

public Q_SLOTS:
    void reject() override;

private:
    void start();
    void readFile(const SpreadsheetOptions& options);
    void showStep(Step step);
    void checkRows();
    void importRows();
    void exportRejected();
    void onPrimary();
    void updateButtons();
    void startBusy(const QString& action);
    void endBusy();
    void pollProgress();

    QString m_path;
    SpreadsheetOptions m_options;
    QLabel* m_stepLabel = nullptr;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_loadingPage = nullptr;
    QLabel* m_loadingText = nullptr;
    ImportColumnsPage* m_columns = nullptr;
    ImportReviewPage* m_review = nullptr;
    QWidget* m_progressRow = nullptr;
    QProgressBar* m_bar = nullptr;
    QLabel* m_progressText = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_primary = nullptr;
    QTimer* m_poll = nullptr;
    std::shared_ptr<TaskProgress> m_progress;
    QString m_action;
    bool m_catalogueLoaded = false;
    bool m_headLoaded = false;
};
