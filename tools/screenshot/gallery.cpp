/*
 * Builds one page of sample widgets from fixed texts and figures, taking nothing from the running
 * application except the auth service, and that only when an application context exists. The page
 * is a column: a row of stat tiles, a card whose grid holds buttons, fields and checks, then a tab
 * bar and a table. Widgets are created without a parent and rely on the layout or container they
 * are handed to for ownership, and the caller receives the finished scaffold. Two timers complete
 * the page after it has been returned, so the caller must run the event loop before grabbing a
 * picture.
 */
#include "screenshot/gallery.h"

#include "config/app_theme.h"
#include "services/app_context.h"
#include "widgets/message_bar.h"
#include "widgets/screen_scaffold.h"
#include "widgets/stat_card.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Returns a button without a parent, so the caller has to add it to a layout. An empty kind leaves
// the property unset, and an empty icon name leaves the button with text only.
QPushButton* button(const QString& text, const QString& kind, const QString& icon = {})
{
    auto* b = new QPushButton(text);
    // Qt style sheets evaluate property selectors when a widget is polished, so the property is
    // set here, before the button is shown.
    if (!kind.isEmpty())
        b->setProperty("kind", kind);
    if (!icon.isEmpty()) {
        // An empty kind counts as filled too: "Save" (no kind) and "Delete" (danger) get white
        // icons, while "Sales History" (outlined) gets one in the primary colour.
        const bool filled = kind != QLatin1String("outlined") && kind != QLatin1String("text");
        b->setIcon(AppTheme::icon(icon, filled ? QColor(Qt::white) : QColor(AppTheme::primary), 18));
    }
    return b;
}
} // namespace

QWidget* createThemeGallery()
{
    // The instance is fetched only after exists() confirms it; without a context the scaffold is
    // given a null auth pointer.
    auto* scaffold = new ScreenScaffold(QStringLiteral("/dashboard"),
                                        AppContext::exists() ? &AppContext::instance().auth() : nullptr);
    scaffold->setTitle(QStringLiteral("Theme Gallery"));
    scaffold->addHeaderWidget(button(QStringLiteral("Add Drug"), {}, QStringLiteral("add")));

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(20);

    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    // The four tiles cover the combinations of the last two arguments: a change text alone,
    // neither, the flag alone (nullopt holds the place of the text), and both.
    tiles->addWidget(new StatCard(QStringLiteral("Today's Sales"), QStringLiteral("UGX 1,250,000"),
                                  QStringLiteral("attach_money"), QColor(AppTheme::primary),
                                  QStringLiteral("+12.5%")));
    tiles->addWidget(new StatCard(QStringLiteral("Total Drugs"), QStringLiteral("248"),
                                  QStringLiteral("medication"), QColor(AppTheme::secondary)));
    tiles->addWidget(new StatCard(QStringLiteral("Low Stock"), QStringLiteral("7"), QStringLiteral("warning"),
                                  QColor(AppTheme::warning), std::nullopt, true));
    tiles->addWidget(new StatCard(QStringLiteral("Expiring Soon"), QStringLiteral("3"),
                                  QStringLiteral("event_busy"), QColor(AppTheme::error), QStringLiteral("+2"),
                                  true));
    column->addLayout(tiles);

    auto* card = new QFrame;
    AppTheme::makeCard(card, 0);
    // Row 0 holds the buttons, rows 1 and 2 the first captions and fields, row 3 the error note,
    // rows 4 and 5 the second captions and fields, row 6 the checks. A new field needs its caption
    // in the same column one row above.
    auto* grid = new QGridLayout(card);
    grid->setContentsMargins(24, 24, 24, 24);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(button(QStringLiteral("Save"), {}, QStringLiteral("save")));
    buttons->addWidget(
        button(QStringLiteral("New Sale"), QStringLiteral("secondary"), QStringLiteral("add_shopping_cart")));
    buttons->addWidget(button(QStringLiteral("Delete"), QStringLiteral("danger"), QStringLiteral("delete")));
    buttons->addWidget(
        button(QStringLiteral("Restore"), QStringLiteral("warning"), QStringLiteral("restore")));
    buttons->addWidget(
        button(QStringLiteral("Sales History"), QStringLiteral("outlined"), QStringLiteral("history")));
    buttons->addWidget(button(QStringLiteral("Cancel"), QStringLiteral("text")));
    auto* disabled = button(QStringLiteral("Disabled"), {});
    disabled->setEnabled(false);
    buttons->addWidget(disabled);
    auto* tool = new QToolButton;
    tool->setIcon(AppTheme::icon(QStringLiteral("edit"), QColor(AppTheme::secondary)));
    tool->setToolTip(QStringLiteral("Edit"));
    buttons->addWidget(tool);
    auto* del = new QToolButton;
    del->setIcon(AppTheme::icon(QStringLiteral("delete"), QColor(AppTheme::error)));
    buttons->addWidget(del);
    // The stretch takes the spare width, so the buttons stay at their natural size on the left.
    buttons->addStretch();
    grid->addLayout(buttons, 0, 0, 1, 4);

    auto* plain = new QLineEdit;
    plain->setPlaceholderText(QStringLiteral("Search drugs by name, batch number..."));
    plain->addAction(AppTheme::icon(QStringLiteral("search"), QColor(AppTheme::textHint)),
                     QLineEdit::LeadingPosition);
    auto* focused = new QLineEdit(QStringLiteral("Paracetamol 500mg"));
    auto* failing = new QLineEdit;
    // The error state and its message are separate widgets; the note goes in row 3, column 2 of
    // the grid, directly beneath this field.
    AppTheme::setError(failing, true);
    auto* failingNote = new QLabel(QStringLiteral("Please enter drug name"));
    AppTheme::setStyleProperty(failingNote, "textStyle", QStringLiteral("error"));
    auto* combo = new QComboBox;
    combo->addItems(
        {QStringLiteral("Analgesics"), QStringLiteral("Antibiotics"), QStringLiteral("Antimalarials")});
    auto* spin = new QDoubleSpinBox;
    // The range must come before the value: a QDoubleSpinBox stops at 99.99 by default, so 1500
    // would be clamped to that.
    spin->setRange(0, 1e9);
    spin->setValue(1500);
    // A fixed date, unlike today's date, keeps pictures from different days comparable; it is
    // displayed as 31/12/2026.
    auto* date = new QDateEdit(QDate(2026, 12, 31));
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    auto* readOnly = new QLineEdit(QStringLiteral("RCP1765000000000"));
    readOnly->setReadOnly(true);
    auto* disabledField = new QLineEdit(QStringLiteral("Disabled"));
    disabledField->setEnabled(false);

    auto caption = [](const QString& text) {
        auto* l = new QLabel(text);
        AppTheme::setStyleProperty(l, "textStyle", QStringLiteral("caption"));
        return l;
    };
    grid->addWidget(caption(QStringLiteral("Search")), 1, 0);
    grid->addWidget(caption(QStringLiteral("Focused")), 1, 1);
    grid->addWidget(caption(QStringLiteral("Drug Name *")), 1, 2);
    grid->addWidget(caption(QStringLiteral("Category")), 1, 3);
    grid->addWidget(plain, 2, 0);
    grid->addWidget(focused, 2, 1);
    grid->addWidget(failing, 2, 2);
    grid->addWidget(combo, 2, 3);
    grid->addWidget(failingNote, 3, 2);
    grid->addWidget(caption(QStringLiteral("Unit Price")), 4, 0);
    grid->addWidget(caption(QStringLiteral("Expiry Date")), 4, 1);
    grid->addWidget(caption(QStringLiteral("Receipt")), 4, 2);
    grid->addWidget(caption(QStringLiteral("Disabled")), 4, 3);
    grid->addWidget(spin, 5, 0);
    grid->addWidget(date, 5, 1);
    grid->addWidget(readOnly, 5, 2);
    grid->addWidget(disabledField, 5, 3);

    auto* checks = new QHBoxLayout;
    checks->setSpacing(16);
    auto* check = new QCheckBox(QStringLiteral("Enable automatic backups"));
    check->setChecked(true);
    checks->addWidget(check);
    // Radio buttons with the same parent are exclusive by default, and both end up in the card, so
    // checking this one leaves "Mobile Money" clear.
    auto* radio = new QRadioButton(QStringLiteral("Cash"));
    radio->setChecked(true);
    checks->addWidget(radio);
    checks->addWidget(new QRadioButton(QStringLiteral("Mobile Money")));
    for (const QString& chip : {QStringLiteral("Admin"), QStringLiteral("This Month")}) {
        auto* l = new QLabel(chip);
        AppTheme::setStyleProperty(l, "chip", true);
        checks->addWidget(l);
    }
    checks->addStretch();
    grid->addLayout(checks, 6, 0, 1, 4);
    column->addWidget(card);

    auto* tabs = new QTabBar;
    tabs->addTab(QStringLiteral("All Drugs"));
    tabs->addTab(QStringLiteral("Low Stock"));
    tabs->addTab(QStringLiteral("Expiring Soon"));
    // Tabs keep the width of their text and are not stretched across the whole bar.
    tabs->setExpanding(false);
    column->addWidget(tabs);

    // The view does not take ownership of a model set on it, so the page body is made its parent
    // and deletes it.
    auto* model = new QStandardItemModel(4, 5, content);
    model->setHorizontalHeaderLabels({QStringLiteral("Drug Name"), QStringLiteral("Batch"),
                                      QStringLiteral("Quantity"), QStringLiteral("Price"),
                                      QStringLiteral("Expiry")});
    // The columns follow the order of the header labels. The sizes 4 and 5 appear in the model,
    // this array and both loops, and have to change together.
    const char* rows[4][5] = {{"Paracetamol 500mg", "PCM-2291", "120", "UGX 500", "31/12/2026"},
                              {"Amoxicillin 250mg", "AMX-1102", "8", "UGX 1,200", "15/08/2026"},
                              {"Coartem 20/120", "COA-7781", "45", "UGX 8,500", "02/01/2026"},
                              {"ORS Sachets", "ORS-0042", "300", "UGX 300", "30/06/2027"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            model->setItem(r, c, new QStandardItem(QString::fromLatin1(rows[r][c])));
    auto* table = new QTableView;
    table->setModel(model);
    AppTheme::setupTable(table);
    // Applied after setupTable, so this resize mode is the one that stands; the five columns share
    // the width equally.
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Rows count from 0, so this selects Amoxicillin. The model has to be set first, since an
    // empty view has no row to select.
    table->selectRow(1);
    // The table is the only item in the column with a stretch factor, so it receives the leftover
    // height.
    column->addWidget(table, 1);
    scaffold->setContent(content);

    // The field is not in a shown window yet, so focusing waits for the event loop. Passing the
    // field as context drops the call if it is destroyed first.
    QTimer::singleShot(0, focused, [focused] { focused->setFocus(); });
    // The caller's first wait after creating the page must outlast these 200 ms for the bar to
    // appear; main() settles for 300 ms.
    QTimer::singleShot(200, scaffold, [scaffold] {
        MessageBar::show(scaffold, QStringLiteral("Drug added successfully"), MessageBar::Kind::Success);
    });
    return scaffold;
}
