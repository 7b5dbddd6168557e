#pragma once

#include "database/operations_dispensing.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

// The lists a pharmacy keeps for dispensing, edited in place: its legal classes in order (each
// marked prescription only or not; a class some drug has cannot be removed), the shorthand of
// directions and its words, and the paper and printer of the dispensing labels, chosen once.
// "Save" stores everything in one step, or nothing with the reason.
class DispensingListsDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DispensingListsDialog)
public:
    explicit DispensingListsDialog(QWidget* parent = nullptr);

    QTableWidget* classesTable() const { return m_classes; }
    QTableWidget* shorthandTable() const { return m_shorthand; }
    QComboBox* paperChoice() const { return m_paper; }
    QComboBox* printerChoice() const { return m_printer; }
    QPushButton* saveButton() const { return m_save; }
    QLabel* errorLine() const { return m_error; }
    bool isLoaded() const { return m_loaded; }

Q_SIGNALS:
    void saved();

private:
    void show(const DispensingLists& lists);
    DispensingLists entries() const;
    void save();

    QTableWidget* m_classes = nullptr;
    QTableWidget* m_shorthand = nullptr;
    QComboBox* m_paper = nullptr;
    QComboBox* m_printer = nullptr;
    QPushButton* m_save = nullptr;
    QLabel* m_error = nullptr;
    QList<qint64> m_classIds;
    QList<qint64> m_shorthandIds;
    bool m_loaded = false;
};
