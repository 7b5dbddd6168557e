#pragma once

#include "database/records.h"
#include "services/catalogue_columns.h"
#include "services/catalogue_import.h"

#include <QHash>
#include <QList>
#include <QWidget>

class ImportPreviewModel;
class QComboBox;
class QLabel;
class QTableView;

// The first step of the import: which sheet (or delimiter) to read, which file column feeds each
// drug field (guessed from the header row, changeable), the category for rows without one, and a
// preview of the first rows as they will be stored.
class ImportColumnsPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImportColumnsPage)
public:
    explicit ImportColumnsPage(QWidget* parent = nullptr);

    // A newly read file head: the choices start again from the guesses.
    void setHead(const QString& fileName, const CatalogueImport::FileHead& head);
    void setCatalogue(const CatalogueImport::Catalogue& catalogue);

    CatalogueRowOptions rowOptions() const;
    const CatalogueImport::FileHead& head() const { return m_head; }
    const CatalogueImport::Catalogue& catalogue() const { return m_catalogue; }
    // The drop-down of a drug field (Drug::Column::name ...).
    QComboBox* fieldBox(Drug::Column field) const { return m_fields.value(int(field)); }
    QComboBox* sheetBox() const { return m_sheet; }
    QComboBox* delimiterBox() const { return m_delimiter; }
    ImportPreviewModel* preview() const { return m_preview; }
    // Required fields without a column, by their labels.
    QStringList missingRequired() const;

Q_SIGNALS:
    void sheetChosen(const QString& sheet);
    void delimiterChosen(char delimiter);

private:
    void refreshPreview();
    QString columnTitle(int column) const;

    CatalogueImport::FileHead m_head;
    CatalogueImport::Catalogue m_catalogue;
    QLabel* m_file = nullptr;
    QLabel* m_sheetLabel = nullptr;
    QComboBox* m_sheet = nullptr;
    QLabel* m_delimiterLabel = nullptr;
    QComboBox* m_delimiter = nullptr;
    QHash<int, QComboBox*> m_fields; // by the drug field they feed
    QComboBox* m_fallback = nullptr;
    ImportPreviewModel* m_preview = nullptr;
    QTableView* m_table = nullptr;
};
