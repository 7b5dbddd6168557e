#pragma once

#include <QIcon>
#include <QObject>
#include <QStringList>

class QPushButton;

// Keeps a button's label whole on a narrow counter: as the button is resized, it shows the first
// of its labels (longest first) that fits, and drops the icon when even the last one does not. The
// accessible name and the tooltip stay as they are.
class ButtonLabelFit final : public QObject {
    Q_OBJECT
public:
    ButtonLabelFit(QPushButton* button, const QStringList& labelsLongestFirst);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fit();
    int widthFor(const QString& label, bool withIcon) const;

    QPushButton* m_button;
    QStringList m_labels;
    QIcon m_icon;
    bool m_showsIcon = true;
};
