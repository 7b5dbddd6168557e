/*
 * Draws one cart line and turns clicks and keys into signals, changing nothing in the cart itself.
 * The constructor lays out a copy of the item once; there is no update method, so a changed line
 * needs a new tile. While the line has the focus, keyPressEvent() handles the keys; a digit or
 * Enter moves the focus into the quantity field through startTyping(), and finishTyping() brings
 * it back and hands over the number. During that time eventFilter() sees the field's keys first.
 * m_finishing keeps the focus change inside finishTyping() from handing the number over again.
 */
#include "views/sales/cart_line_tile.h"

#include "config/app_theme.h"
#include "services/batch_order.h"
#include "util/clock.h"
#include "util/formatting.h"
#include "widgets/elided_label.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace {

// Clicks leave the focus where it was, and the tip doubles as the accessible name because the
// button shows only an icon.
QToolButton* roundButton(const QString& icon, const QColor& color, const QString& tip, const QString& name,
                         QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(AppTheme::icon(icon, color, 20));
    button->setIconSize({20, 20});
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(32, 32);
    // The line itself takes the keys (+, -, Delete); one Tab stop per line, not four.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QString hex(QRgb rgb)
{
    return QColor::fromRgb(rgb).name();
}

} // namespace

CartLineTile::CartLineTile(const CartItem& item, bool canGrow, QWidget* parent) : QFrame(parent), m_item(item)
{
    setObjectName(QStringLiteral("cartLineTile"));
    setFocusPolicy(Qt::StrongFocus);
    setStyleSheet(
        QStringLiteral(
            "#cartLineTile { background: palette(base); border: 1px solid %1; border-radius: 12px; }"
            "#cartLineTile:focus { background: %2; }")
            .arg(hex(AppTheme::border), AppTheme::css(AppTheme::tint(AppTheme::secondary, 0.05))));
    // This decides three things below: the hint about U, the wording of the price line and whether
    // m_unit exists. Without packs m_unit stays null, and keyPressEvent() relies on that.
    const bool packs = item.units.hasPacks();
    const QString unitKey = packs ? QStringLiteral("; U changes the unit") : QString();
    setAccessibleName(item.drugName);
    setAccessibleDescription(QStringLiteral("Quantity %1, Total %2. Type a quantity and press Enter; + and - "
                                            "step it; Delete removes the line%3.")
                                 .arg(item.quantityText(), Fmt::money(item.totalPrice), unitKey));
    setToolTip(
        QStringLiteral("%1: type a quantity and press Enter, + and - step it, Delete removes the line%2")
            .arg(item.drugName, unitKey));

    // Name across the top (it is what the cashier reads), prices under it, and the batch beside
    // the quantity controls.
    auto* grid = new QGridLayout(this);
    // Four columns: the icon in 0, the name in 1 and 2, the delete button in 3. The prices span 1
    // to 3; the third row holds the batch in 1 and the controls in 2 and 3. Column 1 takes the
    // spare width.
    grid->setContentsMargins(12, 8, 8, 8);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(2);

    auto* icon = new QLabel(this);
    icon->setFixedSize(36, 36);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(AppTheme::pixmap(QStringLiteral("medication"), QColor::fromRgb(AppTheme::secondary), 22));
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 18px;")
                            .arg(AppTheme::css(AppTheme::tint(AppTheme::secondary, 0.12))));
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);

    // The name wraps rather than being cut: at a narrow counter it is still the drug on the line.
    auto* name = new QLabel(item.drugName, this);
    name->setObjectName(QStringLiteral("cartLineName"));
    name->setWordWrap(true);
    // Plain text, so a name with < or & in it shows as stored instead of being read as markup.
    name->setTextFormat(Qt::PlainText);
    // The label's own width hint is ignored, so a long name wraps inside its columns instead of
    // forcing the line wider.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    name->setFont(AppTheme::font(14, 600));
    name->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(hex(AppTheme::textPrimary)));
    grid->addWidget(name, 0, 1, 1, 2);

    m_delete = roundButton(QStringLiteral("delete_outline"), QColor::fromRgb(AppTheme::error),
                           QStringLiteral("Remove from cart"), QStringLiteral("cartLineDelete"), this);
    grid->addWidget(m_delete, 0, 3, Qt::AlignRight);

    // A drug with packs reads its line as the receipt does, short enough for a narrow counter:
    // "2 strips (20 tab) x UGX 4,500 = UGX 9,000".
    const QString unitPrice = Fmt::money(item.unitPrice);
    const QString total = Fmt::money(item.totalPrice);
    auto* prices =
        new ElidedLabel(packs ? QStringLiteral("%1 x %2 = %3").arg(item.quantityText(), unitPrice, total)
                              : QStringLiteral("Unit Price: %1 | Total: %2").arg(unitPrice, total),
                        this);
    prices->setObjectName(QStringLiteral("cartLinePrices"));
    prices->setFont(AppTheme::font(12));
    prices->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(hex(AppTheme::textSecondary)));
    grid->addWidget(prices, 1, 1, 1, 3);

    // The batch and its expiry: orange when it expires within 30 days, red once expired.
    const QDateTime now = Clock::now();
    // Fefo takes a Drug, so an otherwise default one carries the line's expiry date. Expired is
    // tested before expiring soon, so red wins where both would hold.
    Drug batch;
    batch.expiryDate = item.expiryDate;
    const QRgb batchColor = Fefo::isExpired(batch, now)     ? AppTheme::error
                            : Fefo::expiresSoon(batch, now) ? AppTheme::warning
                                                            : AppTheme::textHint;
    // The expiry first: on a narrow line it is what must stay readable.
    QString batchText = QStringLiteral("Batch ") + item.batchNumber;
    if (item.expiryDate.isValid())
        batchText =
            QStringLiteral("Exp ") + Fmt::shownDate(item.expiryDate) + QStringLiteral(" · ") + batchText;
    auto* batchLabel = new QLabel(batchText, this);
    batchLabel->setObjectName(QStringLiteral("cartLineBatch"));
    batchLabel->setWordWrap(true);
    batchLabel->setTextFormat(Qt::PlainText);
    batchLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    batchLabel->setFont(AppTheme::font(12, batchColor == AppTheme::textHint ? 400 : 600));
    batchLabel->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(hex(batchColor)));
    grid->addWidget(batchLabel, 2, 1);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(4);
    m_minus = roundButton(QStringLiteral("remove"), QColor::fromRgb(AppTheme::textSecondary),
                          QStringLiteral("Decrease quantity"), QStringLiteral("cartLineMinus"), this);
    m_quantity = new QLineEdit(QString::number(item.quantity), this);
    m_quantity->setObjectName(QStringLiteral("cartLineQuantity"));
    m_quantity->setAccessibleName(QStringLiteral("Quantity"));
    m_quantity->setToolTip(QStringLiteral("Quantity: type a number and press Enter"));
    m_quantity->setAlignment(Qt::AlignCenter);
    m_quantity->setFixedWidth(56);
    m_quantity->setFont(AppTheme::font(14, 700));
    // At most six digits and no sign, so 999999 is the largest number that can be typed and
    // toLongLong() in finishTyping() cannot overflow on it. The empty text matches too; otherwise
    // QLineEdit would withhold returnPressed, and Enter in an emptied field would do nothing.
    m_quantity->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), m_quantity));
    // Reached through the line (digits typed there), or by a click.
    m_quantity->setFocusPolicy(Qt::ClickFocus);
    // The focused border is one pixel thicker and the padding one pixel thinner (1 + 3 = 2 + 2
    // above and below, 1 + 4 = 2 + 3 at the sides), so the text does not jump when the field takes
    // the focus.
    m_quantity->setStyleSheet(
        QStringLiteral(
            "QLineEdit { background: %1; color: %2; border: 1px solid transparent; "
            "border-radius: 8px; padding: 3px 4px; }"
            "QLineEdit:focus { background: palette(base); border: 2px solid %3; padding: 2px 3px; }")
            .arg(hex(AppTheme::chip), hex(AppTheme::textPrimary), hex(AppTheme::primary)));
    // The filter gets Escape, + and - before the line edit does; the validator would otherwise
    // reject the two signs.
    m_quantity->installEventFilter(this);
    m_plus = roundButton(QStringLiteral("add"), QColor::fromRgb(AppTheme::primary),
                         QStringLiteral("Increase quantity"), QStringLiteral("cartLinePlus"), this);
    // This governs the button alone: keyPressEvent() emits increaseRequested without looking at
    // it, so the receiver can still be asked for a step the batch cannot hold.
    m_plus->setEnabled(canGrow);
    if (packs) {
        // The line's unit, named on the button; a click takes the next one, as U does.
        m_unit = new QToolButton(this);
        m_unit->setObjectName(QStringLiteral("cartLineUnit"));
        m_unit->setText(item.unit().name);
        m_unit->setToolTip(QStringLiteral("Change unit (U)"));
        m_unit->setAccessibleName(m_unit->toolTip());
        m_unit->setAccessibleDescription(item.unit().name);
        m_unit->setCursor(Qt::PointingHandCursor);
        m_unit->setFocusPolicy(Qt::NoFocus);
        m_unit->setFixedHeight(32);
        m_unit->setFont(AppTheme::font(12, 600));
        m_unit->setStyleSheet(
            QStringLiteral("QToolButton { background: %1; color: %2; border: none; border-radius: 8px; "
                           "padding: 0 8px; }")
                .arg(hex(AppTheme::chip), hex(AppTheme::textPrimary)));
        connect(m_unit, &QToolButton::clicked, this, [this] { Q_EMIT unitChangeRequested(1); });
        controls->addWidget(m_unit);
    }
    controls->addWidget(m_minus);
    controls->addWidget(m_quantity);
    controls->addWidget(m_plus);
    grid->addLayout(controls, 2, 2, 1, 2, Qt::AlignRight);
    grid->setColumnStretch(1, 1);

    connect(m_minus, &QToolButton::clicked, this, &CartLineTile::decreaseRequested);
    connect(m_plus, &QToolButton::clicked, this, &CartLineTile::increaseRequested);
    connect(m_delete, &QToolButton::clicked, this, &CartLineTile::removeRequested);
    connect(m_quantity, &QLineEdit::returnPressed, this, [this] { finishTyping(true); });
    connect(m_quantity, &QLineEdit::editingFinished, this, [this] {
        // Leaving the field by Tab or a click keeps what was typed, like Enter.
        if (!m_finishing && m_quantity->text() != QString::number(m_item.quantity))
            finishTyping(true);
    });
}

void CartLineTile::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    // Tested before anything else, so Ctrl+U or Alt+- is not taken for a command of the line.
    // Shift is let through: some keyboards need it for +, and Shift+U has its own meaning.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        QFrame::keyPressEvent(event);
        return;
    }
    if (text.size() == 1 && text[0].isDigit()) {
        startTyping(text);
    } else if (text == QLatin1String("+") || event->key() == Qt::Key_Plus) {
        Q_EMIT increaseRequested();
    } else if (text == QLatin1String("-") || event->key() == Qt::Key_Minus) {
        Q_EMIT decreaseRequested();
    } else if (event->key() == Qt::Key_Delete) {
        Q_EMIT removeRequested();
    } else if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        Q_EMIT neighbourRequested(event->key() == Qt::Key_Up ? -1 : 1);
    } else if (event->key() == Qt::Key_U && m_unit) {
        Q_EMIT unitChangeRequested(event->modifiers() & Qt::ShiftModifier ? -1 : 1);
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        startTyping(QString());
    } else {
        // QWidget's handler ignores keys it does not use, so they travel on to the parent. U on a
        // drug without packs ends here as well.
        QFrame::keyPressEvent(event);
    }
}

bool CartLineTile::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_quantity && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            finishTyping(false);
            return true;
        }
        if (key->text() == QLatin1String("+") || key->text() == QLatin1String("-")) {
            // Stepping while typing: what was typed goes first.
            finishTyping(true);
            Q_EMIT key->text() == QLatin1String("+") ? increaseRequested() : decreaseRequested();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// A digit typed on the line replaces the old number: with 12 shown, 3 then 0 gives 30, not 1230.
// The cursor goes to the end without a selection, so the second digit is added rather than
// overwriting the first.
void CartLineTile::startTyping(const QString& digit)
{
    m_quantity->setFocus(Qt::OtherFocusReason);
    if (digit.isEmpty()) {
        m_quantity->selectAll();
    } else {
        m_quantity->setText(digit);
        m_quantity->end(false);
    }
}

// Changing 2 to 5 with Enter runs like this: the flag goes up, "5" is read, the move of the focus
// may fire editingFinished, which the flag stops, and quantityEntered(5) goes out once. An empty
// field or an unchanged number sends nothing. A typed 0 is sent on as it is, for the receiver to
// decide.
void CartLineTile::finishTyping(bool accept)
{
    if (m_finishing)
        return;
    m_finishing = true;
    const QString typed = m_quantity->text();
    // The focus goes back to the line before the cart changes (and the tiles are rebuilt).
    setFocus(Qt::OtherFocusReason);
    // The receiver may rebuild the tiles during this signal. The tile must outlive it, as the
    // lines below still use its members; CartView removes its tiles with deleteLater(), which
    // allows that.
    if (accept && !typed.isEmpty() && typed != QString::number(m_item.quantity))
        Q_EMIT quantityEntered(typed.toLongLong());
    // What was typed has been handed over: Return is followed by editingFinished, which must not
    // hand it over a second time (beyond a batch's stock that would spill the rest twice).
    m_quantity->setText(QString::number(m_item.quantity));
    m_finishing = false;
}
