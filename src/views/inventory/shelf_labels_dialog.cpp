/*
 * Builds the dialog from a list of drugs and turns the choices made in it into one print job. The
 * constructor lists the drugs, counts those without a barcode and enables only the choices that
 * can have an effect. Print either goes straight to building the labels or first has codes
 * assigned in the background and continues with the drugs that come back. Both ways meet in
 * printLabels(), which reads the remaining choices, starts the preview and closes the dialog. The
 * Print button's enabled state doubles as the mark that an assignment is still running.
 */
#include "views/inventory/shelf_labels_dialog.h"

#include "config/app_theme.h"
#include "database/operations_labels.h"
#include "database/pack_levels.h"
#include "database/shelf_codes.h"
#include "platform/print_service.h"
#include "services/app_context.h"
#include "services/auth_service.h"
#include "util/futures.h"
#include "widgets/message_bar.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// More drugs than this are summed up in one line instead of listed.
constexpr int listedDrugs = 8;
constexpr int maxCopies = 100;
} // namespace

// The list is moved into m_drugs, so the body must read m_drugs: the parameter `drugs` no longer
// holds the rows.
ShelfLabelsDialog::ShelfLabelsDialog(QList<Drug> drugs, QWidget* parent)
    : QDialog(parent), m_drugs(std::move(drugs))
{
    const QString title = QStringLiteral("Print Shelf Labels");
    setObjectName(QStringLiteral("shelfLabelsDialog"));
    setWindowTitle(title);
    setAccessibleName(title);
    setModal(true);
    setMinimumWidth(440);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(14);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    AppTheme::setStyleProperty(heading, "textStyle", QStringLiteral("title"));
    layout->addWidget(heading);

    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("shelfLabelDrugs"));
    // The rule selects by object name because a QLabel is a QFrame too: a plain QFrame rule would
    // also draw the border around each line inside the box.
    box->setStyleSheet(
        QStringLiteral("#shelfLabelDrugs { background: %1; border: 1px solid %2; border-radius: 10px; }")
            .arg(AppTheme::css(AppTheme::tint(AppTheme::primary, 0.05)),
                 AppTheme::css(AppTheme::tint(AppTheme::primary, 0.25))));
    auto* list = new QVBoxLayout(box);
    list->setContentsMargins(14, 12, 14, 12);
    list->setSpacing(4);
    int blank = 0;
    for (int i = 0; i < m_drugs.size(); ++i) {
        const Drug& drug = m_drugs[i];
        const bool noBarcode = ShelfCodes::isBlank(drug.barcode);
        blank += noBarcode;
        // Skips the line but not the loop, since `blank` has to cover the whole list. With 12
        // drugs, 8 get a line, "and 4 more" follows, and all 12 are checked for a barcode.
        if (i >= listedDrugs)
            continue;
        // The texts go in through one arg() call, so a "%2" inside a drug's name is printed as it
        // is, not replaced by the batch number. The barcode is dereferenced only when it is not
        // blank.
        auto* line = new QLabel(QStringLiteral("%1 · Batch %2 · %3")
                                    .arg(drug.name, drug.batchNumber,
                                         noBarcode ? QStringLiteral("no barcode") : drug.barcode->trimmed()),
                                box);
        // A label guesses the format by default, and a name that looks like markup would be
        // rendered instead of shown as typed.
        line->setTextFormat(Qt::PlainText);
        line->setWordWrap(true);
        list->addWidget(line);
    }
    if (m_drugs.size() > listedDrugs)
        list->addWidget(new QLabel(QStringLiteral("and %1 more").arg(m_drugs.size() - listedDrugs), box));
    layout->addWidget(box);

    const QString assignText = QStringLiteral("Assign codes to drugs without a barcode");
    m_assign = new QCheckBox(assignText, this);
    m_assign->setObjectName(QStringLiteral("assignCodesBox"));
    m_assign->setAccessibleName(assignText);
    m_assign->setChecked(true);
    // With nothing to assign the box is disabled yet stays checked, so print() cannot go by the
    // check mark alone and looks for blank barcodes itself.
    m_assign->setEnabled(blank > 0);
    m_assign->setToolTip(QStringLiteral("Each gets its own code (%1 and its number), kept as its barcode")
                             .arg(ShelfCodes::prefix));
    layout->addWidget(m_assign);

    auto* form = new QFormLayout;
    form->setSpacing(10);
    const QString layoutText = QStringLiteral("Layout");
    m_layout = new QComboBox(this);
    m_layout->setObjectName(QStringLiteral("labelLayoutBox"));
    m_layout->setAccessibleName(layoutText);
    // The enum value travels as the item's data and chosenLayout() reads it back, so items can be
    // reordered or reworded without changing what is printed.
    m_layout->addItem(QStringLiteral("A4 sheet (3 × 8 labels)"), int(LabelLayout::A4Sheet));
    m_layout->addItem(QStringLiteral("Label printer (50 × 30 mm)"), int(LabelLayout::LabelPrinter));
    form->addRow(layoutText, m_layout);
    // A drug sold in packs has a label for each: its base unit's and each pack's own price and
    // barcode. A drug without packs gets its one label whichever is chosen.
    const QString unitsText = QStringLiteral("Units");
    m_units = new QComboBox(this);
    m_units->setObjectName(QStringLiteral("labelUnitsBox"));
    m_units->setAccessibleName(unitsText);
    m_units->addItem(QStringLiteral("Base unit"), int(LabelUnits::Base));
    m_units->addItem(QStringLiteral("Packs"), int(LabelUnits::Packs));
    m_units->addItem(QStringLiteral("Base unit and packs"), int(LabelUnits::Every));
    const bool anyPacks = std::any_of(m_drugs.cbegin(), m_drugs.cend(),
                                      [](const Drug& drug) { return PackLevels::of(drug).hasPacks(); });
    // While disabled, the box stays on its first item, the base unit.
    m_units->setEnabled(anyPacks);
    form->addRow(unitsText, m_units);
    const QString copiesText = QStringLiteral("Copies per drug");
    m_copies = new QSpinBox(this);
    m_copies->setObjectName(QStringLiteral("labelCopiesBox"));
    m_copies->setAccessibleName(copiesText);
    m_copies->setRange(1, maxCopies);
    m_copies->setValue(1);
    form->addRow(copiesText, m_copies);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAccessibleName(QStringLiteral("Cancel"));
    cancel->setProperty("kind", QStringLiteral("text"));
    // A push button in a dialog is auto-default unless told otherwise, and Cancel would take the
    // default role from Print whenever it had the focus.
    cancel->setAutoDefault(false);
    m_print = new QPushButton(QStringLiteral("Print"), this);
    m_print->setObjectName(QStringLiteral("printLabelsButton"));
    m_print->setAccessibleName(QStringLiteral("Print"));
    m_print->setDefault(true);
    m_print->setEnabled(!m_drugs.isEmpty());
    buttons->addWidget(cancel);
    buttons->addWidget(m_print);
    layout->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_print, &QPushButton::clicked, this, &ShelfLabelsDialog::print);
}

LabelLayout ShelfLabelsDialog::chosenLayout() const
{
    return LabelLayout(m_layout->currentData().toInt());
}

void ShelfLabelsDialog::print()
{
    // A disabled button means an assignment is under way; a second run would ask for codes again
    // and print twice.
    if (m_drugs.isEmpty() || !m_print->isEnabled())
        return;
    QList<qint64> blankIds;
    for (const Drug& drug : std::as_const(m_drugs)) {
        if (ShelfCodes::isBlank(drug.barcode))
            blankIds.append(drug.id);
    }
    const std::optional<User>& user = AppContext::instance().auth().currentUser();
    // Without a signed-in user there is no id to pass with the assignment, so the labels are
    // printed with the barcodes as they stand.
    if (!m_assign->isChecked() || blankIds.isEmpty() || !user) {
        printLabels(m_drugs);
        return;
    }
    m_print->setEnabled(false);
    // The ids of all the drugs are passed, not just blankIds, because the labels are then made
    // from the returned list and no longer from m_drugs.
    QList<qint64> ids;
    for (const Drug& drug : std::as_const(m_drugs))
        ids.append(drug.id);
    Futures::observe(
        assignShelfCodes(AppContext::instance().database(), ids, user->id), this,
        [this](const ShelfCodeAssignment& done) {
            if (!done.changed.isEmpty())
                MessageBar::show(this, QStringLiteral("Assigned codes to %1 drugs").arg(done.changed.size()),
                                 MessageBar::Kind::Success);
            printLabels(done.drugs);
        },
        [this](const QString& error) {
            // Only a failure enables the button again, so that the user can retry or clear the
            // check mark; after a success printLabels() closes the dialog.
            m_print->setEnabled(true);
            MessageBar::show(this, QStringLiteral("Error assigning codes: ") + error,
                             MessageBar::Kind::Error);
        });
}

void ShelfLabelsDialog::printLabels(const QList<Drug>& drugs)
{
    QList<ShelfLabel> labels;
    const auto units = LabelUnits(m_units->currentData().toInt());
    for (const Drug& drug : drugs) {
        const PackLevels levels = PackLevels::of(drug);
        for (const PackLevel& level : levels.levels()) {
            // For a drug with levels 0, 1 and 2, Base keeps level 0, as both sides are true; Packs
            // keeps 1 and 2, as both are false; Every keeps all three. A drug without packs passes
            // on the first test.
            const bool wanted = !levels.hasPacks() || units == LabelUnits::Every ||
                                (units == LabelUnits::Base) == (level.level == 0);
            if (wanted)
                labels.append(ShelfLabel::fromDrug(drug, level.level));
        }
    }
    auto document =
        std::make_shared<const ShelfLabelDocument>(std::move(labels), chosenLayout(), m_copies->value());
    // The preview outlives this dialog; a failure is reported in the window underneath.
    QPointer<QWidget> owner = parentWidget();
    // The context is the parent window or the application, not this dialog: an observer tied to
    // the dialog would be dropped with it, and the error lost.
    Futures::observe(
        AppContext::instance().printService().printAndPreview(ShelfLabelDocument::jobName(),
                                                              std::move(document)),
        owner ? static_cast<QObject*>(owner) : static_cast<QObject*>(qApp), [] {},
        [owner](const QString& error) {
            // The window may have been destroyed before the failure arrives; the QPointer is null
            // by then.
            if (owner)
                MessageBar::show(owner, QStringLiteral("Error printing labels: ") + error,
                                 MessageBar::Kind::Error);
        });
    // Closes without waiting for the preview. The layout, units and copies have been read by now,
    // and the shared document does not depend on the dialog's widgets.
    accept();
}
