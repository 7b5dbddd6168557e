#pragma once

#include <QPrintPreviewDialog>

class QAction;
class QToolBar;

// Qt's print preview as this application shows it. Its toolbar keeps a compact look of its own
// (the application's style sheet gives fields and buttons room that the toolbar has not got),
// "Print" and "Page setup" come first so that no window width pushes them out of sight, the
// dialog opens wide enough for the whole toolbar where the screen allows, and Enter or Ctrl+P
// prints (Enter in the page-number or zoom field keeps its own meaning).
class PrintPreviewDialog final : public QPrintPreviewDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrintPreviewDialog)
public:
    explicit PrintPreviewDialog(QPrinter* printer, QWidget* parent = nullptr);

    QToolBar* toolBar() const { return m_toolBar; }
    QAction* printAction() const { return m_print; }
    QAction* pageSetupAction() const { return m_pageSetup; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QToolBar* m_toolBar = nullptr;
    QAction* m_print = nullptr;
    QAction* m_pageSetup = nullptr;
};
