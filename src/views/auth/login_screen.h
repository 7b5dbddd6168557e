#pragma once

#include <QDateTime>
#include <QWidget>
#include <optional>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class ProgressRing;

// The sign-in screen: one card with the user name and password, the failure box and the sign-in
// button. On success it replaces the route by "/dashboard"; on failure it shows one message and
// keeps what was typed. No password is ever shown here.
class LoginScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginScreen)
public:
    static constexpr int cardMaxWidth = 450;
    static constexpr int narrowWidth = 768;
    static constexpr int margin = 24;

    explicit LoginScreen(QWidget* parent = nullptr);

    // State, for tests.
    bool isLoading() const { return m_loading; }
    bool isPasswordHidden() const { return m_passwordHidden; }
    std::optional<QString> errorMessage() const { return m_errorMessage; }
    QFrame* card() const { return m_card; }

Q_SIGNALS:
    // A sign-in started (true) or finished (false).
    void loadingChanged(bool loading);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildField(const QString& label, const QString& iconName, QLineEdit*& field, QLabel*& message,
                        const QString& name);
    QWidget* buildErrorBox();
    QWidget* buildHintBox();
    void handleLogin();
    bool validateFields();
    void setFieldMessage(QLineEdit* field, QLabel* message, const QString& text);
    void setLoading(bool loading);
    // After failed attempts: the button waits until the guard checks again.
    void holdSignInUntil(const QDateTime& retryAt);
    void setErrorMessage(const std::optional<QString>& message);
    void togglePasswordVisibility();
    void updateCardWidth();
    void playEntrance();

    bool m_loading = false;
    bool m_passwordHidden = true;
    bool m_entered = false;
    std::optional<QString> m_errorMessage;

    QScrollArea* m_scroll = nullptr;
    QFrame* m_card = nullptr;
    QWidget* m_logo = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QWidget* m_usernameGroup = nullptr;
    QWidget* m_passwordGroup = nullptr;
    QLineEdit* m_username = nullptr;
    QLineEdit* m_password = nullptr;
    QLabel* m_usernameMessage = nullptr;
    QLabel* m_passwordMessage = nullptr;
    QAction* m_visibilityAction = nullptr;
    QWidget* m_errorBox = nullptr;
    QLabel* m_errorText = nullptr;
    QPushButton* m_signInButton = nullptr;
    ProgressRing* m_progress = nullptr;
    QWidget* m_hintBox = nullptr;
};
