#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;
class QVBoxLayout;
class ProgressRing;

// Shows that exports are under way in a section's header: a spinning ring and "Exporting…", with
// the share of rows written while a workbook is built. Several exports may run at once (the
// buttons stay enabled); the indicator stays until the last one has handed over to its dialog.
class ExportIndicator final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExportIndicator)
public:
    explicit ExportIndicator(QWidget* parent = nullptr);

    void begin();
    void setProgress(qint64 done, qint64 total);
    void end();
    int runningCount() const { return m_running; }
    QString text() const;

private:
    int m_running = 0;
    ProgressRing* m_ring = nullptr;
    QLabel* m_label = nullptr;
};

// A white card of a report view: the section title at the left and, for the exporting sections,
// the two icon buttons at the right, red "Export PDF" then green "Export Excel". Both are always
// enabled; each press starts its own export of what the view shows at that moment.
class ReportSection final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportSection)
public:
    enum class Exports { None, PdfAndExcel };

    ReportSection(const QString& title, Exports exports, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    QVBoxLayout* body() const { return m_body; }
    QToolButton* pdfButton() const { return m_pdfButton; }
    QToolButton* excelButton() const { return m_excelButton; }
    ExportIndicator* exportIndicator() const { return m_indicator; }

Q_SIGNALS:
    void pdfRequested();
    void excelRequested();

private:
    QString m_title;
    QVBoxLayout* m_body = nullptr;
    QToolButton* m_pdfButton = nullptr;
    QToolButton* m_excelButton = nullptr;
    ExportIndicator* m_indicator = nullptr;
};
