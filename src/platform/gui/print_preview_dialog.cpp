#include "platform/gui/print_preview_dialog.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>

namespace {

// Undoes, inside the preview, what the application's style sheet does to fields and tool buttons.
const QString compactToolBar = QStringLiteral(
    "QToolBar { background: #FAFAFA; border: none; border-bottom: 1px solid #E0E0E0; spacing: 2px; padding: 3px; }\n"
    "QToolBar QToolButton { padding: 3px; border-radius: 4px; }\n"
    "QToolBar QToolButton:focus { border: 2px solid #1976D2; padding: 1px; }\n"
    "QToolBar QLineEdit, QToolBar QComboBox { padding: 1px 4px; border: 1px solid #BDBDBD; border-radius: 4px; "
    "min-height: 20px; }\n"
    "QToolBar QLineEdit:focus, QToolBar QComboBox:focus { padding: 0px 3px; border: 2px solid #2E7D32; }\n"
    "QToolBar QComboBox { padding-right: 22px; }\n"
    "QToolBar QComboBox:focus { padding-right: 21px; }\n"
    "QToolBar QComboBox::drop-down { width: 20px; }\n"
    "QToolBar QComboBox::down-arrow { width: 14px; height: 14px; }\n");

QAction* actionWithText(QToolBar* bar, const QString& text)
{
    for (QAction* action : bar->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

PrintPreviewDialog::PrintPreviewDialog(QPrinter* printer, QWidget* parent) : QPrintPreviewDialog(printer, parent)
{
    setObjectName(QStringLiteral("printPreviewDialog"));
    setStyleSheet(compactToolBar);
    m_toolBar = findChild<QToolBar*>();
    if (m_toolBar) {
        m_print = actionWithText(m_toolBar, QStringLiteral("Print"));
        m_pageSetup = actionWithText(m_toolBar, QStringLiteral("Page setup"));
        QAction* first = m_toolBar->actions().value(0);
        for (QAction* action : {m_pageSetup, m_print}) {
            if (!action || !first)
                continue;
            m_toolBar->removeAction(action);
            m_toolBar->insertAction(first, action);
            first = action; // Print ends up first, then Page setup
        }
        if (first)
            m_toolBar->insertSeparator(m_toolBar->actions().value(2));
        if (m_print) {
            m_print->setToolTip(QStringLiteral("Print (Enter or Ctrl+P)"));
            if (QWidget* button = m_toolBar->widgetForAction(m_print)) {
                button->setObjectName(QStringLiteral("previewPrintButton"));
                button->setAccessibleName(QStringLiteral("Print"));
                if (auto* tool = qobject_cast<QToolButton*>(button))
                    tool->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            }
            auto* shortcut = new QShortcut(QKeySequence::Print, this);
            connect(shortcut, &QShortcut::activated, m_print, &QAction::trigger);
        }
        if (m_pageSetup)
            if (QWidget* button = m_toolBar->widgetForAction(m_pageSetup))
                button->setAccessibleName(QStringLiteral("Page setup"));
        // Every field and button of the toolbar is named for screen readers by its tooltip.
        for (QAction* action : m_toolBar->actions())
            if (QWidget* widget = m_toolBar->widgetForAction(action); widget && widget->accessibleName().isEmpty())
                widget->setAccessibleName(action->text().isEmpty() ? action->toolTip() : action->text());
        for (QComboBox* zoom : m_toolBar->findChildren<QComboBox*>())
            zoom->setAccessibleName(QStringLiteral("Zoom"));
        for (QLineEdit* field : m_toolBar->findChildren<QLineEdit*>())
            if (field->accessibleName().isEmpty() && !qobject_cast<QComboBox*>(field->parentWidget()))
                field->setAccessibleName(QStringLiteral("Page number"));
    }

    // Wide enough for the whole toolbar and tall enough for a page, within the screen.
    ensurePolished();
    const int toolbarWidth = m_toolBar ? m_toolBar->sizeHint().width() + 24 : 0;
    QSize size(std::max(toolbarWidth, 900), 1000);
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect available = screen->availableGeometry();
        size = size.boundedTo(QSize(available.width() * 95 / 100, available.height() * 92 / 100));
    }
    resize(size);
}

void PrintPreviewDialog::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad's Enter counts too: at a till it is often the nearest key.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && m_print) {
        // A field of the toolbar has already taken its Enter (go to the page, apply the zoom).
        QWidget* focus = focusWidget();
        if (!qobject_cast<QLineEdit*>(focus) && !qobject_cast<QComboBox*>(focus)) {
            m_print->trigger();
            return;
        }
    }
    QPrintPreviewDialog::keyPressEvent(event);
}
