#include "views/my_app.h"

#include "config/app_theme.h"
#include "database/app_database.h"
#include "services/app_context.h"
#include "views/navigator.h"
#include "views/routes.h"

#include <QColor>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

MyApp::MyApp(const QString& initialRoute, QWidget* parent) : QMainWindow(parent)
{
    AppTheme::lightTheme();
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QLocale::setDefault(english);
    setLocale(english);

    setObjectName(QStringLiteral("myApp"));
    setWindowTitle(title);
    setMinimumSize(360, 480);
    resize(1280, 800);

    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // A database that cannot be written is still opened, to look, report and back up: the banner
    // says so on every screen, and every write is refused with the same text.
    const QString readOnly = AppContext::exists() ? AppContext::instance().database().readOnlyReason() : QString();
    if (!readOnly.isEmpty()) {
        const QString text = QStringLiteral("Read only: ") + readOnly;
        auto* banner = new QLabel(text, content);
        banner->setObjectName(QStringLiteral("readOnlyBanner"));
        banner->setAccessibleName(text);
        banner->setWordWrap(true);
        // Darker than the error red, so that white text on it stays readable.
        banner->setStyleSheet(QStringLiteral("QLabel#readOnlyBanner { background: %1; color: white; font-weight: 600; "
                                             "padding: 8px 16px; }")
                                  .arg(QColor(AppTheme::error).darker(140).name()));
        column->addWidget(banner);
    }
    m_navigator = new Navigator(&routes::createScreen, content);
    column->addWidget(m_navigator, 1);
    setCentralWidget(content);
    m_navigator->replace(initialRoute);
}
