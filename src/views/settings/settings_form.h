#pragma once

#include "logic/settings_state.h"
#include "util/palette.h"

#include <QBoxLayout>
#include <QWidget>

class QComboBox;
class QFrame;
class QLabel;
class QScrollArea;
class ToggleSwitch;

// The building blocks that the settings tabs share, so that every tab looks alike.
namespace SettingsForm {

// The heading of a tab: the title and a grey line under it.
QWidget* pageHeading(const QString& title, const QString& line);
// A white card; with a title, a header row with a tinted symbol and the title. The card's body
// layout is returned through `body`.
QFrame* card(const QString& title, const QString& icon, QVBoxLayout*& body, QRgb accent = Palette::primary);
// The field under its label. The label is the buddy and the accessible name of `named` (the
// field itself unless the field is a row holding it).
QWidget* labeled(const QString& label, QWidget* field, QWidget* named = nullptr);
// A switch row: the title, a grey line under it and the switch at the end. The switch is named
// after the title for assistive technology; clicking the title flips it too.
QWidget* switchRow(const QString& title, const QString& line, ToggleSwitch* toggle);
// A drop-down with the choices (their values as item data, their symbols as icons).
QComboBox* choiceBox(const QList<SettingsChoice>& choices, const QString& objectName);
// Selects the entry whose value equals `value`, or none when no entry has it.
void selectValue(QComboBox* box, const QVariant& value);
// The page of a tab: the content, padded, in a vertical scroll area.
QScrollArea* scrollingPage(QWidget* content);
// Height of a plain-text field showing the given number of lines.
int textHeight(const QWidget* field, int lines);
// A label with one of the theme's text styles ("caption", "secondary", "title", ...).
QLabel* text(const QString& text, const QString& style, QWidget* parent = nullptr);

// Widgets side by side, equally wide, that stack when the row is narrower than stackBelow.
class ResponsiveRow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResponsiveRow)
public:
    static constexpr int fieldsStackBelow = 520;
    // Fields keep their own height (aligned at the top); cards (alignment 0) share the row's.
    explicit ResponsiveRow(const QList<QWidget*>& widgets, int stackBelow = fieldsStackBelow,
                           Qt::Alignment alignment = Qt::AlignTop, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QBoxLayout* m_layout;
    int m_stackBelow;
};

} // namespace SettingsForm
