#include "views/deliveries/drug_picker.h"

#include "config/app_theme.h"
#include "database/pack_levels.h"
#include "util/formatting.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

DrugPicker::DrugPicker(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const QString hint = QStringLiteral("Scan a barcode or search drugs by name, batch number...");
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("deliveryDrugSearch"));
    m_search->setPlaceholderText(hint);
    m_search->setAccessibleName(hint);
    m_search->setClearButtonEnabled(true);
    m_search->addAction(
        AppTheme::icon(QStringLiteral("qr_code_scanner"), QColor::fromRgb(AppTheme::textHint), 20),
        QLineEdit::LeadingPosition);
    m_search->installEventFilter(this);
    column->addWidget(m_search);

    m_matches = new QListWidget(this);
    m_matches->setObjectName(QStringLiteral("deliveryDrugMatches"));
    m_matches->setAccessibleName(QStringLiteral("Matching drugs"));
    m_matches->setFocusPolicy(Qt::NoFocus);
    m_matches->setUniformItemSizes(true);
    m_matches->hide();
    column->addWidget(m_matches);

    connect(m_search, &QLineEdit::textChanged, this, &DrugPicker::search);
    connect(m_search, &QLineEdit::returnPressed, this, [this] { choose(m_matches->currentRow()); });
    connect(m_matches, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { choose(m_matches->row(item)); });
}

void DrugPicker::setDrugs(const QList<DrugListRow>& drugs)
{
    m_drugs = drugs;
    if (!m_search->text().isEmpty())
        search();
}

void DrugPicker::clear()
{
    m_search->clear();
}

void DrugPicker::search()
{
    m_found.clear();
    m_matches->clear();
    const QString text = m_search->text();
    if (text.trimmed().isEmpty()) {
        m_matches->hide();
        return;
    }
    // A barcode is matched whole; the texts as the inventory search does.
    const QString trimmed = text.trimmed();
    const auto isScanned = [&trimmed](const QString& barcode) { return barcode == trimmed; };
    QList<Drug> byBarcode;
    m_scannedLevel = -1;
    for (const DrugListRow& row : std::as_const(m_drugs)) {
        if (PackLevels::anyBarcodeOf(row.drug, isScanned)) {
            byBarcode.append(row.drug);
            m_scannedLevel = PackLevels::of(row.drug).levelWhoseBarcode(isScanned);
        }
    }
    if (!byBarcode.isEmpty()) {
        m_found = byBarcode;
    } else {
        const DrugFilter filter{text, std::nullopt};
        const QByteArray needle = searchNeedle(text);
        for (const DrugListRow& row : std::as_const(m_drugs)) {
            if (drugMatches(row.drug, row.key, filter, needle)) {
                m_found.append(row.drug);
                if (m_found.size() == shownMatches)
                    break;
            }
        }
    }
    for (const Drug& drug : std::as_const(m_found)) {
        m_matches->addItem(QStringLiteral("%1 · Batch %2 · %3 in stock · expires %4")
                               .arg(drug.name, drug.batchNumber)
                               .arg(drug.quantity)
                               .arg(Fmt::shownDate(drug.expiryDate)));
    }
    if (m_found.isEmpty())
        m_matches->addItem(QStringLiteral("No drug matches"));
    m_matches->setCurrentRow(m_found.isEmpty() ? -1 : 0);
    m_matches->setFixedHeight(m_matches->sizeHintForRow(0) * int(qMax<qsizetype>(1, m_matches->count())) + 6);
    m_matches->show();
}

void DrugPicker::choose(int row)
{
    if (row < 0 || row >= m_found.size())
        return;
    const Drug drug = m_found[row];
    m_matches->hide();
    Q_EMIT drugChosen(drug, m_scannedLevel);
}

bool DrugPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress && m_matches->isVisible() &&
        !m_found.isEmpty()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            const int step = key == Qt::Key_Down ? 1 : -1;
            m_matches->setCurrentRow(qBound(0, m_matches->currentRow() + step, int(m_found.size()) - 1));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
