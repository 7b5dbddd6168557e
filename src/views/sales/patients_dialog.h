#pragma once

#include "database/operations_dispensing.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

// A patient's history on one screen: the patient found by name or phone as it is typed (Down to
// the list, Enter to choose), then every line dispensed to them, newest first: when, what, how
// much, the directions, against which prescription (or a pharmacist's reason), who sold and who
// approved it. The label of the chosen line prints again ("Reprint Label").
class PatientsDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PatientsDialog)
public:
    explicit PatientsDialog(QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    QListWidget* results() const { return m_results; }
    QTableWidget* history() const { return m_history; }
    QPushButton* reprintButton() const { return m_reprint; }
    QLabel* patientLine() const { return m_patient; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void search(const QString& text);
    void choose(int row);
    void reprint();

    QLineEdit* m_search = nullptr;
    QListWidget* m_results = nullptr;
    QLabel* m_patient = nullptr;
    QTableWidget* m_history = nullptr;
    QPushButton* m_reprint = nullptr;
    QList<Patient> m_found;
    QList<DispensedLine> m_lines;
    int m_generation = 0;
};
