#include "views/sales/drug_search_panel.h"

#include "config/app_theme.h"
#include "database/operations_sales.h"
#include "logic/pack_lookup.h"
#include "services/gs1_code.h"
#include "util/clock.h"
#include "util/formatting.h"
#include "views/sales/drug_search_model.h"
#include "views/sales/tile_delegate.h"
#include "widgets/item_view_accessible.h"
#include "widgets/progress_ring.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The least height of the results box: two rows and a half, a hint that more follow.
constexpr int minimumResultsHeight = 150;
// Each result: the drug's name and price, its batch and expiry, its stock.
constexpr int resultRowHeight = 66;

QLabel* hintLabel(const QString& text, int pixelSize, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(AppTheme::font(pixelSize, 400));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;")
                             .arg(QColor::fromRgb(AppTheme::textHint).name()));
    return label;
}

} // namespace

DrugSearchPanel::DrugSearchPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("drugSearchPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(QStringLiteral("Search drugs by name, barcode, or batch..."));
    m_search->setAccessibleName(m_search->placeholderText());
    m_search->setToolTip(
        QStringLiteral("Search drugs (F2). Up/Down pick a result, Enter adds it; a scanned barcode "
                       "is added at once."));
    auto* searchIcon =
        m_search->addAction(AppTheme::icon(QStringLiteral("search"), QColor::fromRgb(AppTheme::textHint), 20),
                            QLineEdit::LeadingPosition);
    searchIcon->setText(QStringLiteral("Search"));
    searchIcon->setToolTip(QStringLiteral("Search"));
    auto* scan = m_search->addAction(
        AppTheme::icon(QStringLiteral("qr_code_scanner"), QColor::fromRgb(AppTheme::primary), 20),
        QLineEdit::TrailingPosition);
    scan->setObjectName(QStringLiteral("barcodeAction"));
    scan->setText(QStringLiteral("Scan barcode"));
    scan->setToolTip(QStringLiteral("Scan barcode: puts the cursor in the search field for the scanner"));
    connect(scan, &QAction::triggered, this, &DrugSearchPanel::focusSearch);
    // The field's icon buttons are named by their tooltips, for screen readers.
    for (QToolButton* button : m_search->findChildren<QToolButton*>()) {
        if (QAction* action = button->defaultAction())
            button->setAccessibleName(action->toolTip());
    }
    m_search->installEventFilter(this);
    connect(m_search, &QLineEdit::textChanged, this, &DrugSearchPanel::onSearchChanged);
    connect(m_search, &QLineEdit::returnPressed, this, &DrugSearchPanel::onSearchEntered);
    layout->addWidget(m_search);

    layout->addWidget(buildResultsBox());
    m_note = hintLabel(QString(), 12, this);
    m_note->setObjectName(QStringLiteral("searchResultsNote"));
    m_note->setWordWrap(true);
    layout->addWidget(m_note);
    m_resultsBox->setVisible(false);
    m_note->setVisible(false);
    setFocusProxy(m_search);
}

QFrame* DrugSearchPanel::buildResultsBox()
{
    // A bordered box, shown only while there is a search text.
    m_resultsBox = new QFrame(this);
    m_resultsBox->setObjectName(QStringLiteral("searchResultsBox"));
    m_resultsBox->setStyleSheet(
        QStringLiteral(
            "#searchResultsBox { background: palette(base); border: 1px solid %1; border-radius: 12px; }")
            .arg(QColor::fromRgb(AppTheme::border).name()));
    m_resultsBox->setFixedHeight(minimumResultsHeight);
    auto* boxLayout = new QVBoxLayout(m_resultsBox);
    boxLayout->setContentsMargins(1, 1, 1, 1);
    m_resultsPages = new QStackedWidget(m_resultsBox);
    auto* loading = new QWidget(m_resultsPages);
    auto* loadingLayout = new QVBoxLayout(loading);
    auto* ring = new ProgressRing(QColor::fromRgb(AppTheme::primary), 28, loading);
    ring->setObjectName(QStringLiteral("searchLoading"));
    loadingLayout->addWidget(ring, 0, Qt::AlignCenter);
    m_model = new DrugSearchModel(this);
    m_results = new QListView(m_resultsPages);
    m_results->setObjectName(QStringLiteral("searchResults"));
    m_results->setAccessibleName(QStringLiteral("Search results"));
    m_results->setModel(m_model);
    m_results->setUniformItemSizes(true);
    m_results->setMouseTracking(true);
    m_results->setSelectionMode(QAbstractItemView::SingleSelection);
    m_results->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_results->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The keyboard stays in the search field; Up/Down there move this list's cursor.
    m_results->setFocusPolicy(Qt::NoFocus);
    m_results->setStyleSheet(QStringLiteral("QListView { border: none; background: transparent; }"));
    TileDelegate::Look look;
    look.iconName = QStringLiteral("medication");
    look.iconColor = QColor::fromRgb(AppTheme::primary);
    look.subtitleRole = DrugSearchModel::SubtitleRole;
    look.detailRole = DrugSearchModel::StockRole;
    look.trailingRole = DrugSearchModel::PriceRole;
    look.badgeRole = DrugSearchModel::BadgeRole;
    look.badgeColorRole = DrugSearchModel::BadgeColorRole;
    look.buttonRole = DrugSearchModel::CanAddRole;
    look.buttonIcon = QStringLiteral("add");
    look.buttonName = QStringLiteral("Add to Cart");
    look.buttonColor = QColor::fromRgb(AppTheme::primary);
    look.rowHeight = resultRowHeight;
    auto* delegate = new TileDelegate(look, m_results);
    m_results->setItemDelegate(delegate);
    ItemViewAccessible::attach(m_results);
    connect(delegate, &TileDelegate::buttonClicked, this,
            [this](const QModelIndex& index) { Q_EMIT drugChosen(m_model->drugAt(index.row())); });
    connect(m_results, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && index.data(DrugSearchModel::CanAddRole).toBool())
            Q_EMIT drugChosen(m_model->drugAt(index.row()));
    });
    auto* nothing = hintLabel(QStringLiteral("No drugs found"), 14, m_resultsPages);
    nothing->setObjectName(QStringLiteral("noDrugsFound"));
    nothing->setAlignment(Qt::AlignCenter);
    // In the order of ResultsPage.
    m_resultsPages->addWidget(loading);
    m_resultsPages->addWidget(m_results);
    m_resultsPages->addWidget(nothing);
    boxLayout->addWidget(m_resultsPages);
    return m_resultsBox;
}

void DrugSearchPanel::showPage(ResultsPage page)
{
    m_resultsPages->setCurrentIndex(static_cast<int>(page));
}

bool DrugSearchPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A GS1 scanner ends variable fields with the group separator (Ctrl+]); the field takes no
        // control characters, so it gets the separator's visible symbol instead.
        if (key->text() == QString(Gs1::groupSeparator) ||
            (key->key() == Qt::Key_BracketRight && key->modifiers().testFlag(Qt::ControlModifier))) {
            m_search->insert(QString(Gs1::separatorSymbol));
            return true;
        }
        if (m_resultsBox->isVisible() && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) {
            moveCursor(key->key() == Qt::Key_Down ? 1 : -1);
            return true;
        }
        if (!m_resultsBox->isVisible() && key->key() == Qt::Key_Up) {
            Q_EMIT cartFocusRequested();
            return true;
        }
        if (key->key() == Qt::Key_Escape && !m_search->text().isEmpty()) {
            m_search->clear();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DrugSearchPanel::setRows(const QList<DrugListRow>& rows, const RowChanges& changes)
{
    m_model->setRows(rows, changes);
    updateResults();
}

void DrugSearchPanel::showLoadError(const QString& error)
{
    showPage(ResultsPage::NoMatch);
    m_note->setText(QStringLiteral("Error loading drugs: ") + error);
    m_note->setVisible(true);
}

void DrugSearchPanel::setResultsRoom(int height)
{
    m_resultsRoom = height;
    fitResultsBox();
}

void DrugSearchPanel::fitResultsBox()
{
    const bool listing = m_resultsPages->currentWidget() == m_results;
    const int needed = listing ? m_model->rowCount() * resultRowHeight + 2 : minimumResultsHeight;
    m_resultsBox->setFixedHeight(std::max(minimumResultsHeight, std::min(needed, m_resultsRoom)));
}

void DrugSearchPanel::clearSearch()
{
    m_search->clear();
}

void DrugSearchPanel::focusSearch()
{
    m_search->setFocus(Qt::ShortcutFocusReason);
    m_search->selectAll();
}

void DrugSearchPanel::onSearchChanged()
{
    m_model->setSearchText(m_search->text());
    updateResults();
}

void DrugSearchPanel::updateResults()
{
    const bool searching = !m_search->text().isEmpty();
    m_resultsBox->setVisible(searching);
    if (!searching) {
        m_note->setVisible(false);
        return;
    }
    if (!m_model->hasDrugs()) {
        showPage(ResultsPage::Loading);
        m_note->setVisible(false);
        return;
    }
    showPage(m_model->rowCount() > 0 ? ResultsPage::Results : ResultsPage::NoMatch);
    fitResultsBox();
    const int first = m_model->firstAddableRow();
    m_results->setCurrentIndex(first >= 0 ? m_model->index(first) : QModelIndex());
    m_results->scrollToTop();
    const int total = m_model->matchCount();
    const bool capped = total > DrugSearchModel::maxShown;
    m_note->setText(
        capped ? QStringLiteral("Showing the first %1 of %2 matches. Type more to narrow the search.")
                     .arg(DrugSearchModel::maxShown)
                     .arg(Fmt::grouped(total))
               : QString());
    m_note->setVisible(capped);
}

void DrugSearchPanel::moveCursor(int step)
{
    const int rows = m_model->rowCount();
    int row = m_results->currentIndex().isValid() ? m_results->currentIndex().row() : (step > 0 ? -1 : rows);
    for (row += step; row >= 0 && row < rows; row += step) {
        if (m_model->drugAt(row).quantity >= 1) {
            m_results->setCurrentIndex(m_model->index(row));
            m_results->scrollTo(m_results->currentIndex());
            return;
        }
    }
}

void DrugSearchPanel::onSearchEntered()
{
    const QString text = m_search->text();
    if (text.isEmpty())
        return;
    const bool drugBarcode = !m_model->batchesWithBarcode(text).isEmpty();
    if (!drugBarcode && Ops::receiptNumberTime(text.trimmed())) {
        Q_EMIT receiptEntered(text.trimmed());
        return;
    }
    // A scanner types the whole code and presses Enter: its drug goes straight into the cart. A
    // code that matches nothing is handed on too, to be named as unknown.
    if (drugBarcode || Gs1Reading::read(text, Clock::today()).kind != Gs1Reading::Kind::NotGs1 ||
        (m_model->hasDrugs() && m_model->rowCount() == 0 && PackLookup::looksLikeCode(text))) {
        Q_EMIT codeEntered(text);
        return;
    }
    const QModelIndex current = m_results->currentIndex();
    if (current.isValid() && current.data(DrugSearchModel::CanAddRole).toBool())
        Q_EMIT drugChosen(m_model->drugAt(current.row()));
}
