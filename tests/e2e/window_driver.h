#pragma once

// Drives the application's window the way its users work it: by the names a screen reader
// announces (which are the visible labels), with mouse clicks and typing.

#include "views/my_app.h"
#include "widgets/dialog_overlay.h"
#include "widgets/message_bar.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <algorithm>
#include <functional>

namespace WindowDriving {

// What a screen reader calls the widget.
inline QString nameOf(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

// Whether a screen reader announces the widget by this name: its own name, or the label that
// names it (on Linux a drop-down's own name is its current entry; its caption is its label).
inline bool isNamed(QWidget* widget, const QString& name)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    if (!face)
        return false;
    if (face->text(QAccessible::Name) == name)
        return true;
    const auto labels = face->relations(QAccessible::Label);
    return std::any_of(labels.cbegin(), labels.cend(), [&](const auto& label) {
        return label.first && label.first->text(QAccessible::Name) == name;
    });
}

inline QString descriptionOf(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Description) : QString();
}

// A table as the user reads it: the header line, then the rows, as displayed texts.
using TableText = QList<QStringList>;

inline TableText textOf(const QAbstractItemView* view)
{
    const QAbstractItemModel* model = view->model();
    TableText out;
    QStringList header;
    for (int column = 0; column < model->columnCount(); ++column)
        header << model->headerData(column, Qt::Horizontal).toString();
    out << header;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList line;
        for (int column = 0; column < qMax(1, model->columnCount()); ++column)
            line << model->index(row, column).data().toString();
        out << line;
    }
    return out;
}

// The cell under `column` in the first row that holds `key` in any cell; empty when none.
inline QString cell(const TableText& table, const QString& key, const QString& column)
{
    if (table.isEmpty())
        return {};
    const qsizetype at = table.first().indexOf(column);
    for (qsizetype row = 1; row < table.size() && at >= 0; ++row) {
        if (table[row].contains(key))
            return table[row].value(at);
    }
    return {};
}

inline bool hasRowWith(const TableText& table, const QStringList& texts)
{
    for (qsizetype row = 1; row < table.size(); ++row) {
        const QString line = table[row].join(QLatin1Char('|'));
        if (std::all_of(texts.cbegin(), texts.cend(),
                        [&](const QString& text) { return line.contains(text); }))
            return true;
    }
    return false;
}

// Drives the window. Every lookup waits a little for the control to appear and, when it does not,
// leaves in `missing` what was looked for, for the failure message.
class Driver {
public:
    explicit Driver(MyApp& app) : m_app(app) {}

    QString missing;

    // Where the user can act: the open dialog (a native modal one or one over the window), else
    // the window.
    QWidget* scope() const
    {
        if (QWidget* modal = QApplication::activeModalWidget())
            return modal;
        const QList<DialogOverlay*> overlays = m_app.findChildren<DialogOverlay*>();
        for (auto it = overlays.crbegin(); it != overlays.crend(); ++it) {
            if ((*it)->isVisible() && (*it)->dialog())
                return (*it)->dialog();
        }
        return &m_app;
    }

    template <class T = QWidget> QList<T*> shown(const QString& name, QWidget* within = nullptr) const
    {
        QList<T*> out;
        for (T* widget : (within ? within : scope())->template findChildren<T*>()) {
            if (widget->isVisible() && isNamed(widget, name))
                out << widget;
        }
        return out;
    }

    // The first shown widget of the type with this name; a caption does not count when a control
    // is wanted.
    template <class T = QWidget>
    T* find(const QString& name, QWidget* within = nullptr, bool controlOnly = false)
    {
        T* found = nullptr;
        static_cast<void>(QTest::qWaitFor([&] {
            for (T* widget : shown<T>(name, within)) {
                if (!controlOnly || !qobject_cast<QLabel*>(widget)) {
                    found = widget;
                    return true;
                }
            }
            return false;
        }));
        if (!found)
            missing = QStringLiteral(" (nothing named \"%1\" is shown in %2)").arg(name, describeScope());
        return found;
    }

    bool click(const QString& name, QWidget* within = nullptr)
    {
        QWidget* target = find<QWidget>(name, within, true);
        if (!target)
            return false;
        if (!QTest::qWaitFor([&] { return target->isEnabled(); })) {
            missing = QStringLiteral(" (\"%1\" stays disabled)").arg(name);
            return false;
        }
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        return true;
    }

    bool type(const QString& name, const QString& text)
    {
        auto* field = find<QLineEdit>(name);
        if (!field)
            return false;
        QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
        if (field->text() != text) {
            missing = QStringLiteral(" (\"%1\" holds \"%2\")").arg(name, field->text());
            return false;
        }
        return true;
    }

    // Picks an entry of a drop-down by typing its first letters, as one does with the keyboard.
    bool choose(const QString& name, const QString& entry)
    {
        auto* box = find<QComboBox>(name);
        if (!box)
            return false;
        if (!QTest::qWaitFor([&] { return box->findText(entry) >= 0; })) {
            missing = QStringLiteral(" (\"%1\" offers no \"%2\")").arg(name, entry);
            return false;
        }
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(box, entry);
        if (box->currentText() != entry) {
            missing = QStringLiteral(" (\"%1\" shows \"%2\")").arg(name, box->currentText());
            return false;
        }
        return true;
    }

    // Clicks the shown tab that a screen reader announces by this name.
    bool chooseTab(const QString& name)
    {
        QTabBar* bar = nullptr;
        QPoint at;
        static_cast<void>(QTest::qWaitFor([&] {
            for (QTabBar* candidate : scope()->findChildren<QTabBar*>()) {
                QAccessibleInterface* face = QAccessible::queryAccessibleInterface(candidate);
                for (int i = 0; candidate->isVisible() && face && i < face->childCount(); ++i) {
                    QAccessibleInterface* tab = face->child(i);
                    if (tab && tab->role() == QAccessible::PageTab && tab->text(QAccessible::Name) == name) {
                        bar = candidate;
                        at = candidate->mapFromGlobal(tab->rect().center());
                        return true;
                    }
                }
            }
            return false;
        }));
        if (!bar) {
            missing = QStringLiteral(" (no tab \"%1\" is shown)").arg(name);
            return false;
        }
        QTest::mouseClick(bar, Qt::LeftButton, {}, at);
        return true;
    }

    // Opens a screen from the sidebar and waits for its title.
    bool go(const QString& entry, const QString& title)
    {
        QWidget* sidebar = find<QWidget>(QStringLiteral("Navigation"));
        if (!sidebar || !click(entry, sidebar))
            return false;
        return find<QWidget>(title) != nullptr;
    }

    // The entries the sidebar offers.
    QStringList sidebarEntries()
    {
        QStringList out;
        if (QWidget* sidebar = find<QWidget>(QStringLiteral("Navigation"))) {
            for (QAbstractButton* entry : sidebar->findChildren<QAbstractButton*>()) {
                if (entry->isVisible())
                    out << nameOf(entry);
            }
        }
        return out;
    }

    bool signIn(const QString& username, const QString& password, const QString& fullName)
    {
        if (!type(QStringLiteral("Username"), username) || !type(QStringLiteral("Password"), password) ||
            !click(QStringLiteral("Sign In")))
            return false;
        // The dashboard greets the user by name beside the sign-out button.
        return find<QWidget>(QStringLiteral("Sign Out")) && find<QWidget>(fullName);
    }

    bool signOut()
    {
        if (!go(QStringLiteral("Dashboard"), QStringLiteral("Sign Out")) ||
            !click(QStringLiteral("Sign Out")))
            return false;
        return find<QLineEdit>(QStringLiteral("Username")) != nullptr;
    }

    // Whether the named control announces this value (a card's figure, a picked date), once it does.
    bool described(const QString& name, const QString& value)
    {
        QWidget* widget = find<QWidget>(name, nullptr, true);
        if (!widget)
            return false;
        // The figure may be followed by its trend or alert (", ..."), never by more digits.
        const auto says = [&] {
            const QString text = descriptionOf(widget);
            return text == value || text.startsWith(value + QStringLiteral(", "));
        };
        if (!QTest::qWaitFor(says)) {
            missing = QStringLiteral(" (\"%1\" says \"%2\")").arg(name, descriptionOf(widget));
            return false;
        }
        return true;
    }

    // The shown table of this name, once `ready` holds for its text.
    TableText table(const QString& name, const std::function<bool(const TableText&)>& ready)
    {
        auto* view = find<QAbstractItemView>(name);
        if (!view)
            return {};
        TableText text;
        if (!QTest::qWaitFor([&] {
                text = textOf(view);
                return ready(text);
            })) {
            QStringList lines;
            for (const QStringList& line : std::as_const(text))
                lines << line.join(QStringLiteral(" | "));
            missing = QStringLiteral(" (table \"%1\" shows:\n%2)").arg(name, lines.join(QLatin1Char('\n')));
        }
        return text;
    }

    bool messageShown(const std::function<bool(const QString&)>& expected)
    {
        if (!QTest::qWaitFor([&] { return expected(MessageBar::shownText(&m_app)); })) {
            missing = QStringLiteral(" (the message bar says \"%1\")").arg(MessageBar::shownText(&m_app));
            return false;
        }
        return true;
    }
    bool messageShown(const QString& text)
    {
        return messageShown([&](const QString& shown) { return shown == text; });
    }

    bool dialogClosed(const QPointer<QWidget>& dialog)
    {
        if (!QTest::qWaitFor([&] { return !dialog || !dialog->isVisible(); })) {
            missing = QStringLiteral(" (the dialog \"%1\" stays open)").arg(dialog->windowTitle());
            return false;
        }
        return true;
    }

private:
    QString describeScope() const
    {
        QWidget* where = scope();
        return where == &m_app ? QStringLiteral("the window")
                               : QStringLiteral("the dialog \"%1\"").arg(where->windowTitle());
    }

    MyApp& m_app;
};

} // namespace WindowDriving
