#include "views/sales/patients_dialog.h"

#include "services/app_context.h"
#include "services/dispensing_labels.h"
#include "util/clock.h"
#include "util/formatting.h"
#include "util/futures.h"
#include "widgets/message_bar.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

PatientsDialog::PatientsDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("patientsDialog"));
    setWindowTitle(QStringLiteral("Patients"));
    setAccessibleName(QStringLiteral("Patients"));
    resize(900, 560);
    auto* layout = new QVBoxLayout(this);
    auto* caption = new QLabel(QStringLiteral("Patient (name or phone)"));
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("patientSearchField"));
    m_search->setAccessibleName(caption->text());
    caption->setBuddy(m_search);
    layout->addWidget(caption);
    layout->addWidget(m_search);
    m_results = new QListWidget;
    m_results->setObjectName(QStringLiteral("patientResults"));
    m_results->setAccessibleName(QStringLiteral("Patients found"));
    m_results->setMaximumHeight(120);
    m_results->hide();
    layout->addWidget(m_results);
    m_patient = new QLabel;
    m_patient->setObjectName(QStringLiteral("patientLine"));
    m_patient->setAccessibleName(QStringLiteral("Patient"));
    m_patient->setWordWrap(true);
    layout->addWidget(m_patient);
    m_history = new QTableWidget(0, 9);
    m_history->setObjectName(QStringLiteral("patientHistory"));
    m_history->setAccessibleName(QStringLiteral("Dispensed"));
    m_history->setHorizontalHeaderLabels(
        {"Date", "Receipt", "Drug", "Qty", "Directions", "Prescription", "Sold by", "Approved by", "Voided"});
    m_history->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_history->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_history->setSelectionMode(QAbstractItemView::SingleSelection);
    m_history->verticalHeader()->hide();
    m_history->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_history, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_reprint = new QPushButton(QStringLiteral("Reprint Label"));
    m_reprint->setObjectName(QStringLiteral("reprintLabelButton"));
    m_reprint->setAccessibleName(QStringLiteral("Reprint Label"));
    m_reprint->setEnabled(false);
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAccessibleName(QStringLiteral("Close"));
    buttons->addWidget(m_reprint);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(m_search, &QLineEdit::textEdited, this, &PatientsDialog::search);
    connect(m_results, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { choose(m_results->row(item)); });
    connect(m_history, &QTableWidget::itemSelectionChanged, this, [this] {
        const int row = m_history->currentRow();
        m_reprint->setEnabled(row >= 0 && row < m_lines.size() && !m_lines[row].directions.isEmpty());
    });
    connect(m_reprint, &QPushButton::clicked, this, &PatientsDialog::reprint);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    m_search->installEventFilter(this);
    m_results->installEventFilter(this);
}

bool PatientsDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == m_search && key == Qt::Key_Down && m_results->count() > 0) {
            m_results->setFocus();
            m_results->setCurrentRow(0);
            return true;
        }
        if (watched == m_results && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            choose(m_results->currentRow());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void PatientsDialog::search(const QString& text)
{
    const int generation = ++m_generation;
    Futures::observe(
        findPatients(AppContext::instance().database(), text), this,
        [this, generation](const QList<Patient>& found) {
            if (generation != m_generation)
                return;
            m_found = found;
            m_results->clear();
            for (const Patient& patient : found)
                m_results->addItem(patient.fullName +
                                   (patient.phone ? QStringLiteral(", ") + *patient.phone : QString()));
            m_results->setVisible(!found.isEmpty());
        },
        [](const QString&) {});
}

void PatientsDialog::choose(int row)
{
    if (row < 0 || row >= m_found.size())
        return;
    const Patient patient = m_found[row];
    QStringList facts{patient.fullName};
    if (patient.phone)
        facts << *patient.phone;
    if (const std::optional<int> age = patient.ageOn(Clock::now().date()))
        facts << QStringLiteral("%1 years").arg(*age);
    if (patient.sex)
        facts << *patient.sex;
    if (patient.allergies)
        facts << QStringLiteral("allergies: ") + *patient.allergies;
    if (patient.notes)
        facts << *patient.notes;
    m_patient->setText(facts.join(QStringLiteral(", ")));
    m_results->hide();
    Futures::observe(
        patientHistory(AppContext::instance().database(), patient.id), this,
        [this](const QList<DispensedLine>& lines) {
            m_lines = lines;
            m_history->setRowCount(int(lines.size()));
            for (int i = 0; i < lines.size(); ++i) {
                const DispensedLine& line = lines[i];
                QString prescription = line.prescriber;
                if (!line.prescriptionNumber.isEmpty())
                    prescription += QStringLiteral(", Rx ") + line.prescriptionNumber;
                if (!line.overrideReason.isEmpty())
                    prescription = QStringLiteral("No prescription: ") + line.overrideReason;
                const QStringList cells{Fmt::shownDateTime(line.saleDate),
                                        line.receiptNumber,
                                        line.drugName,
                                        QString::number(line.quantity),
                                        line.directions,
                                        prescription,
                                        line.cashierName,
                                        line.approverName,
                                        line.voided ? QStringLiteral("Voided") : QString()};
                for (int column = 0; column < cells.size(); ++column)
                    m_history->setItem(i, column, new QTableWidgetItem(cells[column]));
            }
            m_history->resizeColumnsToContents();
            if (!lines.isEmpty()) {
                m_history->setCurrentCell(0, 0);
                m_history->setFocus();
            }
        },
        [this](const QString& error) { MessageBar::show(this, error, MessageBar::Kind::Error); });
}

void PatientsDialog::reprint()
{
    const int row = m_history->currentRow();
    if (row < 0 || row >= m_lines.size())
        return;
    DispensingLabels::printLines({m_lines[row]}, this, [this](const QString& error) {
        MessageBar::show(this, QStringLiteral("The label did not print: ") + error, MessageBar::Kind::Error);
    });
}
