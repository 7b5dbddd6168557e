#pragma once

#include "database/operations_stock.h"

#include <QDialog>

class ExportIndicator;
class QLabel;
class QPushButton;

// "Post Counts": shows what the counts will change (batches counted and differing, units short
// and over, the value of the variance) and, once posted, the variance sheet's two exports.
class StockTakePostDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StockTakePostDialog)
public:
    explicit StockTakePostDialog(const QList<VarianceLine>& preview, QWidget* parent = nullptr);

    bool isPosted() const { return m_posting.has_value(); }
    const std::optional<StockTakePosting>& posting() const { return m_posting; }
    QString summaryText() const;
    QPushButton* postButton() const { return m_post; }
    QPushButton* excelButton() const { return m_excel; }
    QPushButton* pdfButton() const { return m_pdf; }

Q_SIGNALS:
    void posted(const StockTakePosting& posting);

private:
    void post();
    void showPosted(const StockTakePosting& posting);
    void exportExcel();
    void exportPdf();

    std::optional<StockTakePosting> m_posting;
    QLabel* m_heading = nullptr;
    QLabel* m_summary = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_post = nullptr;
    QPushButton* m_excel = nullptr;
    QPushButton* m_pdf = nullptr;
    ExportIndicator* m_indicator = nullptr;
};
