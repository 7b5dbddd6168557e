#pragma once

#include "database/operations_dispensing.h"
#include "logic/directions.h"
#include "views/sales/approved_action_dialog.h"

#include <QFuture>
#include <functional>

class QDateEdit;
class QLabel;
class QListWidget;
struct Sale;

// What the till asks before a cart with prescription-only medicines is sold, all by keyboard: the
// patient (found by name or phone as it is typed, Down and Enter to choose, or added in the same
// step), the prescription (prescriber, registration number, facility, date written, number) or a
// pharmacist's reason for supplying without one, and the directions of each line in shorthand,
// shown in full words as they are typed. It warns of the patient's allergies and of two lines that
// interact. A user without the dispense right needs a pharmacist at the counter, who types their
// user name and password (as for voids). The sale is recorded from here, so that a refusal shows
// in the dialog with its entries kept.
class DispensingDialog final : public ApprovedActionDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DispensingDialog)
public:
    using Record = std::function<QFuture<Sale>(const DispensingDraft& draft, const Approval& approval)>;

    struct Line {
        QString drugName;
        QString doseForm;
        bool prescriptionOnly = false;
        QString genericName;
        QString allergyClasses;
        QString interactionGroups;
    };

    DispensingDialog(QList<Line> lines, QList<ShorthandEntry> shorthand, Record record,
                     QWidget* parent = nullptr);

    QLineEdit* patientSearchField() const { return m_patientSearch; }
    QListWidget* patientResults() const { return m_results; }
    QLineEdit* directionsField(qsizetype line) const { return m_directions.value(line); }
    QLabel* expansionLabel(qsizetype line) const { return m_expanded.value(line); }
    QLabel* warningsLabel() const { return m_warnings; }
    std::optional<qint64> chosenPatientId() const
    {
        return m_patient ? std::optional(m_patient->id) : std::nullopt;
    }

Q_SIGNALS:
    void recorded(const Sale& sale);

protected:
    void submit() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void searchPatients(const QString& text);
    void choosePatient(int row);
    void showWarnings();
    void record(const Approval& approval);

    QList<Line> m_lines;
    QList<Directions::Shorthand> m_shorthand;
    Record m_record;
    QLineEdit* m_patientSearch = nullptr;
    QListWidget* m_results = nullptr;
    QLabel* m_chosen = nullptr;
    QLineEdit* m_newPhone = nullptr;
    QLineEdit* m_newAge = nullptr;
    QLineEdit* m_newSex = nullptr;
    QLineEdit* m_newAllergies = nullptr;
    QLineEdit* m_prescriber = nullptr;
    QLineEdit* m_registration = nullptr;
    QLineEdit* m_facility = nullptr;
    QDateEdit* m_dateWritten = nullptr;
    QLineEdit* m_number = nullptr;
    QLineEdit* m_override = nullptr;
    QList<QLineEdit*> m_directions;
    QList<QLabel*> m_expanded;
    QLabel* m_warnings = nullptr;
    QList<Patient> m_found;
    std::optional<Patient> m_patient;
    int m_searchGeneration = 0;
};
