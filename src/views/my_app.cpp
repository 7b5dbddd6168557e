#include "views/my_app.h"

#include "config/app_theme.h"
#include "views/navigator.h"
#include "views/routes.h"

#include <QLocale>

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

    m_navigator = new Navigator(&routes::createScreen, this);
    setCentralWidget(m_navigator);
    m_navigator->replace(initialRoute);
}
