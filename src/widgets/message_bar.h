#pragma once

#include <QRgb>
#include <QString>

class QWidget;

// The transient message bar ("snackbar") at the bottom of the application window.
//
//     MessageBar::show(this, QStringLiteral("Drug added successfully"), MessageBar::Kind::Success);
//     MessageBar::show(this, QStringLiteral("Error processing sale: ") + error, MessageBar::Kind::Error);
//
// Call it from any widget of any screen (or of a dialog opened by a screen): the bar appears on the
// outermost window that contains the widget (the main window), over the screens, for 4 seconds.
// A new message replaces the one showing and starts the 4 seconds again. The bar lives with the
// window, so a screen may show a message and then navigate away or close its dialog. Clicking the
// bar dismisses it.
class MessageBar final {
public:
    enum class Kind {
        Default, // dark grey (AppTheme::snackbar)
        Success, // green (AppTheme::success)
        Warning, // orange (AppTheme::warning)
        Error,   // red (AppTheme::error)
    };

    static constexpr int durationMs = 4000;

    MessageBar() = delete;

    static void show(QWidget* anyWidgetInTheWindow, const QString& text, Kind kind = Kind::Default);

    static QRgb color(Kind kind);

    // For tests: the text and kind of the last message shown since start (or clearLast()), in any
    // window; whether a bar is showing in the window of the widget, and the text it shows.
    static QString lastText();
    static Kind lastKind();
    static void clearLast();
    static bool isShowing(QWidget* anyWidgetInTheWindow);
    static QString shownText(QWidget* anyWidgetInTheWindow);
};
