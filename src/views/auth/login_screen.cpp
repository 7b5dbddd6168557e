#include "views/auth/login_screen.h"

#include "config/app_theme.h"
#include "services/app_context.h"
#include "services/auth_service.h"
#include "util/clock.h"
#include "util/futures.h"
#include "views/navigator.h"
#include "views/routes.h"
#include "widgets/entrance_animation.h"
#include "widgets/progress_ring.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString invalidCredentials = QStringLiteral("Invalid username or password");

QString colorName(QRgb rgb)
{
    return QColor::fromRgba(rgb).name();
}

QLabel* iconLabel(const QString& name, const QColor& color, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(AppTheme::pixmap(name, color, size));
    label->setFixedSize(size, size);
    return label;
}

// Keeps the card's width in step with the scroll area's visible width.
class ViewportWatcher final : public QObject {
public:
    ViewportWatcher(QObject* parent, std::function<void()> onResize)
        : QObject(parent), m_onResize(std::move(onResize))
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            m_onResize();
        return false;
    }

private:
    std::function<void()> m_onResize;
};

} // namespace

LoginScreen::LoginScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("loginScreen"));
    setAttribute(Qt::WA_OpaquePaintEvent);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("loginScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    root->addWidget(m_scroll);

    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(margin, margin, margin, margin);
    pageLayout->addStretch(1);
    auto* centreRow = new QHBoxLayout;
    centreRow->addStretch(1);
    m_card = new QFrame(page);
    m_card->setObjectName(QStringLiteral("loginCard"));
    m_card->setStyleSheet(QStringLiteral("#loginCard { background: palette(base); border-radius: 16px; }"));
    AppTheme::addShadow(m_card, 8, 0.14);
    centreRow->addWidget(m_card);
    centreRow->addStretch(1);
    pageLayout->addLayout(centreRow);
    pageLayout->addStretch(1);
    m_scroll->setWidget(page);
    m_scroll->viewport()->installEventFilter(new ViewportWatcher(this, [this] { updateCardWidth(); }));

    auto* card = new QVBoxLayout(m_card);
    card->setContentsMargins(32, 32, 32, 32);
    card->setSpacing(0);

    // 1. Logo.
    auto* logoRow = new QWidget(m_card);
    auto* logoLayout = new QHBoxLayout(logoRow);
    logoLayout->setContentsMargins(0, 0, 0, 0);
    auto* logo = new QLabel(logoRow);
    logo->setObjectName(QStringLiteral("loginLogo"));
    logo->setFixedSize(88, 88);
    logo->setAlignment(Qt::AlignCenter);
    logo->setStyleSheet(QStringLiteral("background: %1; border-radius: 44px;")
                            .arg(AppTheme::css(AppTheme::tint(AppTheme::primary, 0.10))));
    logo->setPixmap(
        AppTheme::pixmap(QStringLiteral("local_pharmacy"), QColor::fromRgb(AppTheme::primary), 48));
    logo->setAccessibleName(QStringLiteral("Quorvel Pharmacy logo"));
    logoLayout->addStretch();
    logoLayout->addWidget(logo);
    logoLayout->addStretch();
    m_logo = logoRow;
    card->addWidget(logoRow);
    card->addSpacing(20);

    // 2, 3. Title and subtitle.
    m_title = new QLabel(QStringLiteral("Quorvel Pharmacy"), m_card);
    m_title->setObjectName(QStringLiteral("loginTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFont(AppTheme::font(28, 700));
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(colorName(AppTheme::primary)));
    card->addWidget(m_title);
    card->addSpacing(4);
    m_subtitle = new QLabel(QStringLiteral("Management System"), m_card);
    m_subtitle->setObjectName(QStringLiteral("loginSubtitle"));
    m_subtitle->setAlignment(Qt::AlignCenter);
    m_subtitle->setFont(AppTheme::font(16, 500));
    m_subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(colorName(AppTheme::textHint)));
    card->addWidget(m_subtitle);
    card->addSpacing(32);

    // 4, 5. Fields.
    m_usernameGroup = buildField(QStringLiteral("Username"), QStringLiteral("person"), m_username,
                                 m_usernameMessage, QStringLiteral("username"));
    card->addWidget(m_usernameGroup);
    card->addSpacing(16);
    m_passwordGroup = buildField(QStringLiteral("Password"), QStringLiteral("lock"), m_password,
                                 m_passwordMessage, QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_visibilityAction = m_password->addAction(
        AppTheme::icon(QStringLiteral("visibility"), QColor::fromRgb(AppTheme::textHint)),
        QLineEdit::TrailingPosition);
    m_visibilityAction->setObjectName(QStringLiteral("passwordVisibilityAction"));
    m_visibilityAction->setText(QStringLiteral("Show password"));
    m_visibilityAction->setToolTip(QStringLiteral("Show password"));
    connect(m_visibilityAction, &QAction::triggered, this, &LoginScreen::togglePasswordVisibility);
    card->addWidget(m_passwordGroup);
    card->addSpacing(20);
    // Only the two fields and the button take focus in turn; the show/hide button is reached by
    // the mouse or by its accessible action.
    connect(m_username, &QLineEdit::returnPressed, this,
            [this] { m_password->setFocus(Qt::TabFocusReason); });
    connect(m_password, &QLineEdit::returnPressed, this, &LoginScreen::handleLogin);

    // 6. Error box.
    m_errorBox = buildErrorBox();
    card->addWidget(m_errorBox);

    // 7. Sign-in button.
    m_signInButton = new QPushButton(AppTheme::icon(QStringLiteral("login"), Qt::white, 20),
                                     QStringLiteral("Sign In"), m_card);
    m_signInButton->setObjectName(QStringLiteral("signInButton"));
    m_signInButton->setAccessibleName(QStringLiteral("Sign In"));
    m_signInButton->setIconSize(QSize(20, 20));
    m_signInButton->setFixedHeight(48);
    m_signInButton->setCursor(Qt::PointingHandCursor);
    m_signInButton->setFont(AppTheme::font(16, 600));
    m_signInButton->setStyleSheet(QStringLiteral("#signInButton { border-radius: 12px; font-size: 16px; }"
                                                 "#signInButton:disabled { background: %1; }")
                                      .arg(AppTheme::css(AppTheme::tint(AppTheme::primary, 0.6))));
    auto* ringLayout = new QHBoxLayout(m_signInButton);
    ringLayout->setContentsMargins(0, 0, 0, 0);
    m_progress = new ProgressRing(Qt::white, 22, m_signInButton);
    ringLayout->addWidget(m_progress, 0, Qt::AlignCenter);
    m_progress->hide();
    connect(m_signInButton, &QPushButton::clicked, this, &LoginScreen::handleLogin);
    card->addWidget(m_signInButton);
    card->addSpacing(24);

    // 8. Hint box: the user name only.
    m_hintBox = buildHintBox();
    card->addWidget(m_hintBox);

    setTabOrder(m_username, m_password);
    setTabOrder(m_password, m_signInButton);
    setFocusProxy(m_username);
}

QWidget* LoginScreen::buildField(const QString& label, const QString& iconName, QLineEdit*& field,
                                 QLabel*& message, const QString& name)
{
    auto* group = new QWidget(m_card);
    group->setObjectName(name + QStringLiteral("Group"));
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    auto* caption = new QLabel(label, group);
    caption->setFont(AppTheme::font(13, 500));
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(colorName(AppTheme::textSecondary)));
    layout->addWidget(caption);

    field = new QLineEdit(group);
    field->setObjectName(name + QStringLiteral("Field"));
    field->setAccessibleName(label);
    field->setMinimumHeight(48);
    field->setFont(AppTheme::font(15));
    field->addAction(AppTheme::icon(iconName, QColor::fromRgb(AppTheme::textHint)),
                     QLineEdit::LeadingPosition);
    caption->setBuddy(field);
    layout->addWidget(field);

    message = new QLabel(group);
    message->setObjectName(name + QStringLiteral("Message"));
    message->setFont(AppTheme::font(12));
    message->setStyleSheet(QStringLiteral("color: %1; padding-left: 12px;").arg(colorName(AppTheme::error)));
    message->hide();
    layout->addWidget(message);
    return group;
}

QWidget* LoginScreen::buildErrorBox()
{
    auto* wrapper = new QWidget(m_card);
    wrapper->setObjectName(QStringLiteral("loginErrorBox"));
    auto* outer = new QVBoxLayout(wrapper);
    outer->setContentsMargins(0, 0, 0, 16);
    auto* box = new QFrame(wrapper);
    box->setObjectName(QStringLiteral("loginErrorFrame"));
    box->setStyleSheet(QStringLiteral("#loginErrorFrame { background: %1; border-radius: 8px; }")
                           .arg(AppTheme::css(AppTheme::tint(AppTheme::error, 0.10))));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    row->addWidget(iconLabel(QStringLiteral("warning"), QColor::fromRgb(AppTheme::error), 20, box), 0,
                   Qt::AlignTop);
    m_errorText = new QLabel(box);
    m_errorText->setObjectName(QStringLiteral("loginErrorText"));
    m_errorText->setWordWrap(true);
    m_errorText->setFont(AppTheme::font(14));
    m_errorText->setStyleSheet(QStringLiteral("color: %1;").arg(colorName(AppTheme::error)));
    row->addWidget(m_errorText, 1);
    outer->addWidget(box);
    wrapper->hide();
    return wrapper;
}

QWidget* LoginScreen::buildHintBox()
{
    auto* box = new QFrame(m_card);
    box->setObjectName(QStringLiteral("loginHintBox"));
    box->setStyleSheet(
        QStringLiteral("#loginHintBox { background: %1; border: 1px solid %2; border-radius: 8px; }")
            .arg(AppTheme::css(AppTheme::tint(AppTheme::info, 0.10)),
                 AppTheme::css(AppTheme::tint(AppTheme::info, 0.30))));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    const QColor blue = QColor::fromRgb(AppTheme::info);
    row->addWidget(iconLabel(QStringLiteral("info"), blue, 20, box), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* heading = new QLabel(QStringLiteral("Default Admin Credentials:"), box);
    heading->setFont(AppTheme::font(12, 600));
    heading->setStyleSheet(
        QStringLiteral("color: %1; background: transparent; border: none;").arg(blue.name()));
    auto* line = new QLabel(QStringLiteral("Username: admin"), box);
    line->setFont(AppTheme::font(12));
    line->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(blue.name()));
    texts->addWidget(heading);
    texts->addWidget(line);
    row->addLayout(texts, 1);
    return box;
}

void LoginScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgb(AppTheme::background));
    QLinearGradient shade(rect().topLeft(), rect().bottomRight());
    shade.setColorAt(0, AppTheme::tint(AppTheme::primary, 0.10));
    shade.setColorAt(1, AppTheme::tint(AppTheme::lightBlue, 0.05));
    painter.fillRect(rect(), shade);
}

void LoginScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateCardWidth();
}

void LoginScreen::updateCardWidth()
{
    // Wider than 768: at most 450; otherwise the whole width less the margins.
    const int available = qMax(0, m_scroll->viewport()->width() - 2 * margin);
    const int cardWidth = width() > narrowWidth ? qMin(cardMaxWidth, available) : available;
    if (m_card->width() != cardWidth || m_card->minimumWidth() != cardWidth)
        m_card->setFixedWidth(cardWidth);
}

void LoginScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateCardWidth();
    if (!m_entered) {
        m_entered = true;
        playEntrance();
        m_username->setFocus(Qt::OtherFocusReason);
    }
}

void LoginScreen::playEntrance()
{
    Entrance::fadeGrow(m_logo, 600, 0, 0.6);
    Entrance::fade(m_title, 500, 200);
    Entrance::fade(m_subtitle, 500, 300);
    Entrance::fadeSlide(m_usernameGroup, QPointF(-24, 0), 500, 400);
    Entrance::fadeSlide(m_passwordGroup, QPointF(-24, 0), 500, 500);
    Entrance::fadeSlide(m_signInButton, QPointF(0, 16), 500, 600);
    Entrance::fade(m_hintBox, 500, 700);
}

void LoginScreen::setFieldMessage(QLineEdit* field, QLabel* message, const QString& text)
{
    message->setText(text);
    message->setVisible(!text.isEmpty());
    AppTheme::setError(field, !text.isEmpty());
    field->setAccessibleDescription(text);
}

bool LoginScreen::validateFields()
{
    // Only an empty field fails; a text of spaces is left for the sign-in to judge.
    const bool usernameEmpty = m_username->text().isEmpty();
    const bool passwordEmpty = m_password->text().isEmpty();
    setFieldMessage(m_username, m_usernameMessage,
                    usernameEmpty ? QStringLiteral("Please enter your username") : QString());
    setFieldMessage(m_password, m_passwordMessage,
                    passwordEmpty ? QStringLiteral("Please enter your password") : QString());
    if (usernameEmpty)
        m_username->setFocus(Qt::OtherFocusReason);
    else if (passwordEmpty)
        m_password->setFocus(Qt::OtherFocusReason);
    return !usernameEmpty && !passwordEmpty;
}

void LoginScreen::handleLogin()
{
    if (m_loading)
        return;
    if (!validateFields())
        return;
    setLoading(true);
    setErrorMessage(std::nullopt);

    AuthService& auth = AppContext::instance().auth();
    const auto finished = [this, &auth](bool signedIn) {
        // Nothing more happens on a screen that was left meanwhile.
        if (Navigator::isRetired(this))
            return;
        setLoading(false);
        if (signedIn) {
            if (Navigator* navigator = Navigator::of(this))
                navigator->replace(Routes::dashboard);
            return;
        }
        // After failed attempts the answer says how long to wait, or that the account is locked.
        const std::optional<AuthService::Refusal>& refusal = auth.refusal();
        setErrorMessage(refusal ? refusal->text : invalidCredentials);
        if (refusal && refusal->retryAt.isValid())
            holdSignInUntil(refusal->retryAt);
    };
    Futures::observe(auth.login(m_username->text().trimmed(), m_password->text()), this, finished,
                     [finished](const QString&) { finished(false); });
}

void LoginScreen::holdSignInUntil(const QDateTime& retryAt)
{
    m_signInButton->setEnabled(false);
    const qint64 wait = std::max<qint64>(0, Clock::now().msecsTo(retryAt));
    QTimer::singleShot(std::chrono::milliseconds(wait), this, [this] {
        if (!m_loading)
            m_signInButton->setEnabled(true);
    });
}

void LoginScreen::setLoading(bool loading)
{
    const bool changed = m_loading != loading;
    m_loading = loading;
    m_signInButton->setEnabled(!loading);
    m_signInButton->setText(loading ? QString() : QStringLiteral("Sign In"));
    m_signInButton->setIcon(loading ? QIcon() : AppTheme::icon(QStringLiteral("login"), Qt::white, 20));
    m_progress->setVisible(loading);
    if (changed)
        Q_EMIT loadingChanged(loading);
}

void LoginScreen::setErrorMessage(const std::optional<QString>& message)
{
    const bool wasShown = m_errorMessage.has_value();
    m_errorMessage = message;
    m_errorText->setText(message.value_or(QString()));
    m_errorBox->setAccessibleName(message.value_or(QString()));
    m_errorBox->setVisible(message.has_value());
    if (message && !wasShown)
        Entrance::fadeShake(m_errorBox);
}

void LoginScreen::togglePasswordVisibility()
{
    m_passwordHidden = !m_passwordHidden;
    m_password->setEchoMode(m_passwordHidden ? QLineEdit::Password : QLineEdit::Normal);
    const QString tip = m_passwordHidden ? QStringLiteral("Show password") : QStringLiteral("Hide password");
    m_visibilityAction->setIcon(
        AppTheme::icon(m_passwordHidden ? QStringLiteral("visibility") : QStringLiteral("visibility_off"),
                       QColor::fromRgb(AppTheme::textHint)));
    m_visibilityAction->setText(tip);
    m_visibilityAction->setToolTip(tip);
}
