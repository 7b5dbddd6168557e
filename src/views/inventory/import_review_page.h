#pragma once

#include "services/catalogue_import.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableView;
class RejectedRowsModel;

// The second step of the import, after every row was checked: how many rows are ready, whether
// to create the categories the catalogue lacks, what to do with rows of a batch already listed,
// and the rejected rows with their reasons (exportable as CSV).
class ImportReviewPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImportReviewPage)
public:
    explicit ImportReviewPage(QWidget* parent = nullptr);

    void setReview(const CatalogueImport::Review& review);
    const CatalogueImport::Review& review() const { return m_review; }

    bool createCategories() const;
    bool addToExistingBatches() const;
    // The rows that the choices leave out, in the file's order.
    QList<CatalogueImport::RejectedRow> rejectedRows() const;
    // Rows the import will store (new batches and additions or skips).
    qint64 rowsToImport() const;

    QCheckBox* createCategoriesBox() const { return m_createCategories; }
    QRadioButton* skipChoice() const { return m_skip; }
    QPushButton* exportRejectedButton() const { return m_exportRejected; }
    RejectedRowsModel* rejectedModel() const { return m_rejected; }

Q_SIGNALS:
    void choicesChanged();
    void exportRejectedRequested();

private:
    void refresh();

    CatalogueImport::Review m_review;
    QLabel* m_summary = nullptr;
    QCheckBox* m_createCategories = nullptr;
    QWidget* m_batchChoice = nullptr;
    QLabel* m_batchQuestion = nullptr;
    QRadioButton* m_addToStock = nullptr;
    QRadioButton* m_skip = nullptr;
    QLabel* m_rejectedTitle = nullptr;
    QPushButton* m_exportRejected = nullptr;
    QTableView* m_table = nullptr;
    RejectedRowsModel* m_rejected = nullptr;
};
