/*
 * Builds the prescription dialog's form, finds or adds the patient, and sends the sale to be
 * recorded. Typing in the patient field starts a database search whose answer fills the result
 * list; choosing a row sets the current patient, and editing the text clears it again. Submitting
 * checks the fields, collects the approval, adds a new patient if none is chosen, and only then
 * records the sale through the function given to the constructor. The chosen patient is the shared
 * state: it decides which allergies are warned about, whether the new patient's fields count, and
 * whose id goes into the sale.
 */
#include "views/sales/dispensing_dialog.h"

#include "config/app_theme.h"
#include "database/operations_sales.h"
#include "logic/dispensing_warnings.h"
#include "services/app_context.h"
#include "util/clock.h"
#include "util/formatting.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace {

// The colour is an RGB number; fromRgb ignores any alpha in it and name() turns it into the
// #rrggbb text the style sheet needs.
QLabel* noteLabel(const QString& text, const QString& objectName, unsigned colour)
{
    auto* label = new QLabel(text);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(colour).name()));
    return label;
}

// Joins only the details that are on record, so a patient with just a name and an age of 34 reads
// as the name followed by ", 34 years". Used both for the result rows and for the chosen patient's
// label, so the two read alike.
QString patientSummary(const Patient& patient)
{
    QStringList parts{patient.fullName};
    if (patient.phone)
        parts << *patient.phone;
    // The age is worked out for today from the application's clock and is left out when ageOn
    // gives none.
    if (const std::optional<int> age = patient.ageOn(Clock::now().date()))
        parts << QStringLiteral("%1 years").arg(*age);
    if (patient.sex)
        parts << *patient.sex;
    if (patient.allergies)
        parts << QStringLiteral("allergies: ") + *patient.allergies;
    return parts.join(QStringLiteral(", "));
}

} // namespace

DispensingDialog::DispensingDialog(QList<Line> lines, QList<ShorthandEntry> shorthand, Record record,
                                   QWidget* parent)
    : ApprovedActionDialog(QStringLiteral("Prescription"), 520, QStringLiteral("Dispense and Complete Sale"),
                           QString(), parent),
      m_lines(std::move(lines)), m_record(std::move(record))
{
    setObjectName(QStringLiteral("dispensingDialog"));
    // Keeps only the code and its meaning, the form in which Directions::expand takes the list,
    // both while typing and when recording.
    for (const ShorthandEntry& entry : shorthand)
        m_shorthand << Directions::Shorthand{entry.code, entry.meaning};

    m_patientSearch = addTextField(QStringLiteral("Patient (name or phone) *"),
                                   QStringLiteral("patientSearchField"), QStringLiteral("person"));
    m_patientSearch->setToolTip(
        QStringLiteral("Type a name or phone; Down to the list, Enter to choose. A name not found adds a "
                       "new patient."));
    m_results = new QListWidget;
    m_results->setObjectName(QStringLiteral("patientResults"));
    m_results->setAccessibleName(QStringLiteral("Patients found"));
    m_results->setMaximumHeight(110);
    m_results->hide();
    addFormWidget(m_results);
    m_chosen = noteLabel(QString(), QStringLiteral("chosenPatient"), AppTheme::textPrimary);
    m_chosen->setAccessibleName(QStringLiteral("Chosen patient"));
    // Hidden until there is a chosen patient to show; choosing one or adding a new one reveals it.
    m_chosen->hide();
    addFormWidget(m_chosen);
    m_newPhone = addTextField(QStringLiteral("New patient's phone"), QStringLiteral("newPatientPhoneField"),
                              QStringLiteral("phone"));
    m_newAge = addTextField(QStringLiteral("New patient's age (years)"), QStringLiteral("newPatientAgeField"),
                            QStringLiteral("person"));
    m_newSex = addTextField(QStringLiteral("New patient's sex"), QStringLiteral("newPatientSexField"),
                            QStringLiteral("person"));
    m_newAllergies = addTextField(QStringLiteral("New patient's allergies"),
                                  QStringLiteral("newPatientAllergiesField"), QStringLiteral("warning"));

    m_prescriber = addTextField(QStringLiteral("Prescriber *"), QStringLiteral("prescriberField"),
                                QStringLiteral("medical_services"));
    m_registration = addTextField(QStringLiteral("Prescriber's registration number *"),
                                  QStringLiteral("prescriberRegistrationField"), QStringLiteral("badge"));
    m_facility =
        addTextField(QStringLiteral("Facility"), QStringLiteral("facilityField"), QStringLiteral("business"));
    m_dateWritten = new QDateEdit(Clock::now().date());
    m_dateWritten->setCalendarPopup(true);
    // A prescription cannot be dated in the future, so the calendar stops at today; today is also
    // the starting value.
    m_dateWritten->setMaximumDate(Clock::now().date());
    m_dateWritten->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    addFieldGroup(QStringLiteral("Date written *"), m_dateWritten, QStringLiteral("dateWrittenField"));
    m_number = addTextField(QStringLiteral("Prescription number"), QStringLiteral("prescriptionNumberField"),
                            QStringLiteral("receipt"));
    m_override = addTextField(QStringLiteral("No prescription: the pharmacist's reason"),
                              QStringLiteral("overrideReasonField"), QStringLiteral("edit"));
    m_override->setToolTip(QStringLiteral("Only for a supply a pharmacist makes without a prescription; the "
                                          "reason is kept in the prescription register"));
    m_override->setMaxLength(300);

    // One directions field and one label are made for each line, in the order of m_lines. The
    // submit and record steps use the same index for the line and its field, so the lists must
    // stay the same length and order.
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        QLineEdit* field =
            addTextField(QStringLiteral("Directions for %1%2")
                             .arg(line.drugName, line.prescriptionOnly ? QStringLiteral(" *") : QString()),
                         QStringLiteral("directions%1Field").arg(i), QStringLiteral("edit"));
        field->setPlaceholderText(QStringLiteral("e.g. 1 tds x5/7"));
        field->setMaxLength(300);
        QLabel* expanded =
            noteLabel(QString(), QStringLiteral("directions%1Expanded").arg(i), AppTheme::textSecondary);
        expanded->setAccessibleName(QStringLiteral("Directions for %1 in full").arg(line.drugName));
        addFormWidget(expanded);
        // The dose form is copied into the lambda because the reference to the line ends with this
        // pass of the loop. The expansion is redone from the whole text at each change.
        connect(field, &QLineEdit::textChanged, this,
                [this, expanded, doseForm = line.doseForm](const QString& text) {
                    expanded->setText(Directions::expand(text, m_shorthand, doseForm));
                });
        m_directions << field;
        m_expanded << expanded;
    }
    m_warnings = noteLabel(QString(), QStringLiteral("dispensingWarnings"), AppTheme::error);
    m_warnings->setAccessibleName(QStringLiteral("Warnings"));
    m_warnings->hide();
    addFormWidget(m_warnings);
    addApproval(Permission::Dispense);

    // textEdited fires for the user's typing but not for setText, so filling the field from code
    // would neither start a search nor drop the chosen patient.
    connect(m_patientSearch, &QLineEdit::textEdited, this, &DispensingDialog::searchPatients);
    connect(m_newAllergies, &QLineEdit::textChanged, this, &DispensingDialog::showWarnings);
    connect(m_results, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { choosePatient(m_results->row(item)); });
    // Both widgets pass their keys through eventFilter first, which lets Down leave the search
    // field and Enter choose from the list.
    m_patientSearch->installEventFilter(this);
    m_results->installEventFilter(this);
    // Interactions between the lines do not depend on the patient, so they can be shown before
    // anyone is chosen.
    showWarnings();
    setFocusProxy(m_patientSearch);
}

// Returning true consumes the key, so the watched widget never sees it; every other event goes on
// to the base class.
bool DispensingDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == m_patientSearch && key == Qt::Key_Down && m_results->count() > 0) {
            m_results->setFocus();
            // Selects the first result at once, so Down followed by Enter chooses it without
            // another arrow key.
            m_results->setCurrentRow(0);
            return true;
        }
        if (watched == m_results && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            // With no current row this passes -1, which choosePatient ignores.
            choosePatient(m_results->currentRow());
            return true;
        }
    }
    return ApprovedActionDialog::eventFilter(watched, event);
}

// Runs on each edit of the search field. The lookup is asynchronous, so answers can arrive after
// the text has changed again.
void DispensingDialog::searchPatients(const QString& text)
{
    // A new text forgets the patient chosen from the old one.
    m_patient.reset();
    m_chosen->hide();
    // The forgotten patient's allergies must stop counting; the warnings fall back to what is
    // typed for a new patient.
    showWarnings();
    // Each search takes the next number and its callback keeps it. If search 1 answers after
    // search 2 has started, 1 no longer equals the counter and its result is dropped, so old names
    // never replace newer ones.
    const int generation = ++m_searchGeneration;
    Futures::observe(
        findPatients(AppContext::instance().database(), text), this,
        [this, generation](const QList<Patient>& found) {
            if (generation != m_searchGeneration)
                return; // a later text is being looked up
            // The found patients and the list rows are filled from the same result in the same
            // order, so a row number is also an index into m_found.
            m_found = found;
            m_results->clear();
            for (const Patient& patient : found)
                m_results->addItem(patientSummary(patient));
            m_results->setVisible(!found.isEmpty());
        },
        [](const QString&) {});
}

void DispensingDialog::choosePatient(int row)
{
    // Covers -1 for no current row as well as a row past the end of the found patients.
    if (row < 0 || row >= m_found.size())
        return;
    // A copy is kept, so a later search that replaces m_found does not disturb the choice.
    m_patient = m_found[row];
    m_chosen->setText(QStringLiteral("Patient: ") + patientSummary(*m_patient));
    m_chosen->show();
    m_results->hide();
    // An empty message clears an error left on the search field by an earlier attempt to submit.
    showCheck(m_patientSearch, QString());
    showWarnings();
    m_prescriber->setFocus();
}

// Rebuilds the whole warning text from the cart lines and the current allergies. It has to be
// called whenever the chosen patient changes; edits to the new patient's allergies reach it by
// signal.
void DispensingDialog::showWarnings()
{
    QList<DispensingWarnings::Line> lines;
    for (const Line& line : m_lines)
        lines << DispensingWarnings::Line{line.drugName, line.genericName, line.allergyClasses,
                                          line.interactionGroups};
    // A chosen patient's record wins over the typed field, even when it holds no allergies, in
    // which case the text is empty.
    const QString allergies = m_patient ? m_patient->allergies.value_or(QString()) : m_newAllergies->text();
    const QStringList warnings = DispensingWarnings::allergyWarnings(allergies, lines) +
                                 DispensingWarnings::interactionWarnings(lines);
    m_warnings->setText(warnings.join(QLatin1Char('\n')));
    m_warnings->setVisible(!warnings.isEmpty());
}

// Checks everything first, then records directly for a chosen patient or adds the new one and
// records when that succeeds.
void DispensingDialog::submit()
{
    // A second press while an operation is running must not add the patient or record the sale
    // twice.
    if (isRunning())
        return;
    // A reason of spaces alone does not count. A real one waives the prescriber and registration
    // number, but not the patient or the directions.
    const bool overriding = !m_override->text().trimmed().isEmpty();
    // Without a chosen patient the trimmed search text becomes the new name and needs two
    // characters: "A" is refused, "Al" passes.
    bool valid =
        showCheck(m_patientSearch, m_patient || m_patientSearch->text().trimmed().size() >= 2
                                       ? QString()
                                       : QStringLiteral("Choose the patient, or type a new patient's name"));
    // The &= operator evaluates its right side even when valid is already false, so each check
    // runs and all the faulty fields are marked in one press.
    valid &= showCheck(m_prescriber,
                       overriding || !m_prescriber->text().trimmed().isEmpty()
                           ? QString()
                           : QStringLiteral("Enter the prescriber, or the reason for no prescription"));
    valid &= showCheck(m_registration, overriding || !m_registration->text().trimmed().isEmpty()
                                           ? QString()
                                           : QStringLiteral("Enter the prescriber's registration number"));
    bool ageValid = true;
    // toInt fails on an empty text and on "4.5". The empty case is accepted separately below,
    // since the age is optional, and a chosen patient makes the field irrelevant.
    const int age = m_newAge->text().trimmed().toInt(&ageValid);
    valid &= showCheck(m_newAge, m_patient || m_newAge->text().trimmed().isEmpty() ||
                                         (ageValid && age >= 0 && age <= 130)
                                     ? QString()
                                     : QStringLiteral("Enter the age in whole years"));
    // Directions are required only for prescription-only lines; the others may stay blank.
    for (qsizetype i = 0; i < m_lines.size(); ++i)
        valid &= showCheck(m_directions[i],
                           !m_lines[i].prescriptionOnly || !m_directions[i]->text().trimmed().isEmpty()
                               ? QString()
                               : QStringLiteral("Enter the directions"));
    const std::optional<Approval> approval = collectApproval();
    if (!valid || !approval)
        return;
    if (m_patient) {
        record(*approval);
        return;
    }
    // Reached only when no patient is chosen, so the search text is taken as the new patient's
    // full name.
    PatientEntry entry{.fullName = m_patientSearch->text().trimmed(),
                       .phone = m_newPhone->text().trimmed(),
                       .sex = m_newSex->text().trimmed(),
                       .allergies = m_newAllergies->text().trimmed()};
    if (!m_newAge->text().trimmed().isEmpty()) {
        // Only an age is known, so the birth date is set that many years before today and marked
        // as estimated: 40 gives today's day and month 40 years back. The range check above has
        // already limited the age to 0 to 130.
        entry.dateOfBirth = Clock::now().date().addYears(-age);
        entry.birthDateEstimated = true;
    }
    // The patient is added once: a refused sale keeps them chosen for the next press.
    runOperation(addPatient(AppContext::instance().database(), entry),
                 [this, approval](const Patient& added) {
                     m_patient = added;
                     m_chosen->setText(QStringLiteral("Patient: ") + patientSummary(added));
                     m_chosen->show();
                     record(*approval);
                 });
}

// Needs m_patient to be set, as it is dereferenced here; both paths in submit make sure of that.
void DispensingDialog::record(const Approval& approval)
{
    DispensingDraft draft;
    draft.patientId = m_patient->id;
    PrescriptionDraft prescription;
    prescription.overrideReason = m_override->text().trimmed();
    // With an override the prescriber, facility, date and number are left unset, even if something
    // was typed in their fields.
    if (!prescription.isOverride()) {
        prescription.prescriberName = m_prescriber->text().trimmed();
        prescription.prescriberRegistration = m_registration->text().trimmed();
        prescription.facility = m_facility->text().trimmed();
        prescription.dateWritten = m_dateWritten->date();
        prescription.prescriptionNumber = m_number->text().trimmed();
    }
    draft.prescription = prescription;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QString typed = m_directions[i]->text().trimmed();
        // Blank lines are left out, so each entry carries its line's index. With three lines and
        // the middle one blank, the entries have indexes 0 and 2.
        if (!typed.isEmpty())
            draft.directions << LineDirections{i, typed,
                                               Directions::expand(typed, m_shorthand, m_lines[i].doseForm)};
    }
    // The signal goes out before the dialog closes, and only after the sale was recorded.
    runOperation(m_record(draft, approval), [this](const Sale& sale) {
        Q_EMIT recorded(sale);
        accept();
    });
}
