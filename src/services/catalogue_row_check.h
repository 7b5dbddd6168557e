#pragma once

#include "database/pick_lists.h"
#include "database/records.h"
#include "documents/spreadsheet_reader.h"
#include "services/catalogue_columns.h"
#include "services/record_form.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// How the rows of a file become drugs.
struct CatalogueRowOptions {
    CatalogueColumns::Mapping mapping;
    // The category of rows whose category cell is empty (or whose file has no category column);
    // empty: such rows are refused as the editor refuses a drug without one.
    QString fallbackCategory;
    // The file is CSV: a text that the export guarded against formulas gets its apostrophe back off.
    bool csv = false;
    // Serial dates count from 1904 (a workbook setting).
    bool date1904 = false;
    // The pharmacy's legal classes: a row's legal class must be one of them (in any case) and is
    // stored as the list spells it. Empty: any text is kept.
    QStringList legalClasses;
    // A pack price with a markup follows the row's selling price, rounded to this step (the
    // pharmacy's setting).
    qint64 priceRoundingStep = 0;
};

// One row of the file checked by the drug editor's rules.
struct CheckedRow {
    qint64 rowNumber = 0;
    // The editor's entries as the row fills them.
    FormEntries entries{Drug::table()};
    // The present fields of the drug as it will be stored (FieldValues of the entries' table); its
    // category id is one of the catalogue's, or for a category the catalogue does not have yet, a
    // placeholder below zero (see `newCategory`).
    FieldValues values;
    // The category named by the row, as written in the file (blanks trimmed), or the fallback.
    QString categoryName;
    bool newCategory = false;
    // The other Pick fields (the tax category): the name the row gives, by field.
    QHash<int, QString> pickedNames;
    // Why the row cannot be imported, one reason per problem, in the editor's words where the
    // editor has words for it; empty when the row is accepted.
    QStringList reasons;

    bool isAccepted() const { return reasons.isEmpty(); }
    QString reasonText() const { return reasons.join(QStringLiteral("; ")); }
    DrugsCompanion drug() const { return DrugsCompanion::fromValues(values); }
};

// Checks rows against the drug editor's rules, field by field as the drug's description has them:
// the form's field checks and messages, its number readers and digit-only whole numbers, the days
// it insists on, the validation layer's lengths, and the rules of its packs. The category (the Pick field) is
// matched by name, without regard to case or surrounding blanks; a name the catalogue lacks is marked new
// (and refused when it could not be created either). Another Pick field (the tax category) is matched by
// name among `picks` and refused when it names none; an empty cell picks nothing. `table` is the drugs'
// description (a test may give one with more fields).
class CatalogueRowCheck final {
public:
    CatalogueRowCheck(const QList<DrugCategory>& categories, CatalogueRowOptions options,
                      const TableInfo& table = Drug::table(), PickLists picks = {});

    CheckedRow check(const SheetRow& row);

    const CatalogueRowOptions& options() const { return m_options; }
    // The id of a category of the catalogue by name, if there is one.
    std::optional<qint64> categoryId(const QString& name) const;

private:
    QString text(const SheetRow& row, int field) const;
    // The day of a Date field's cell: none when empty (`given` false) or unreadable (a problem).
    std::optional<QDateTime> day(const SheetRow& row, int field, bool* given, QStringList& problems) const;
    qint64 placeholderId(const QString& categoryName);
    void checkLegalClass(FormEntries& form, QStringList& problems) const;

    CatalogueRowOptions m_options;
    FormEntries m_blank;
    QList<int> m_fields;                  // the file's fields
    QHash<QString, qint64> m_categoryIds; // lower-cased trimmed name -> id
    QHash<QString, qint64> m_placeholders;
    PickLists m_picks;
};
