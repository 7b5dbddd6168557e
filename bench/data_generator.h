#pragma once

#include "database/schema.h"

#include <QDate>
#include <QString>
#include <functional>

// Writes a large, realistic database in the application's own file format: the start-up seeding,
// then drugs, accounts, years of sales with their items and stock movements, and the activity log.
// The same seed and "today" give the same file.
struct DataSetSize {
    QString name;
    int drugs = 0;
    int days = 0; // days of sales, ending with "today"
    int sales = 0;
    int saleItems = 0;
    int users = 0; // accounts in all, the three seeded ones included
    int activityRows = 0;

    static DataSetSize full();  // 20,000 drugs, ten years, 500,000 sales, 1,500,000 items
    static DataSetSize small(); // a few hundred drugs and three months of sales
    // Ten years as thin as a test can afford: 400 drugs, 6,000 sales, 18,000 items.
    static DataSetSize decade();
    // Twice the history of full at the same pace (the last years alike): what grows with the
    // history and what stays with the period.
    static DataSetSize twenty(); // 20,000 drugs, twenty years, 1,000,000 sales, 3,000,000 items
};

struct GeneratorOptions {
    QString outputPath;
    DataSetSize size = DataSetSize::full();
    quint64 seed = 20240601;
    QDate today = QDate::currentDate();
    // The file format written: an earlier version makes the files the upgrade is measured and
    // tested on.
    int schemaVersion = Schema::version;
};

struct GeneratorSummary {
    qint64 drugs = 0, users = 0, sales = 0, saleItems = 0, stockMovements = 0, activityRows = 0;
};

// Creates the file (it must not exist yet). progress gets one line per finished phase.
GeneratorSummary generateDataSet(const GeneratorOptions& options,
                                 const std::function<void(const QString&)>& progress);
