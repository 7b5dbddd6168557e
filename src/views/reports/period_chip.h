#pragma once

#include <QString>
#include <QWidget>

class QMenu;
class QLabel;
class QToolButton;

// The period chip at the right of the reports header: a calendar icon, the period label, and the
// drop-down button whose menu lists the period choices ("Today" ... "Custom Range").
class PeriodChip final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PeriodChip)
public:
    explicit PeriodChip(QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const;
    QMenu* menu() const { return m_menu; }
    QToolButton* menuButton() const { return m_button; }

Q_SIGNALS:
    // The menu value of the chosen entry ("Today", ..., "Custom").
    void chosen(const QString& value);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* m_label = nullptr;
    QToolButton* m_button = nullptr;
    QMenu* m_menu = nullptr;
};
