// quorvel-bench-data: writes a large (or a small) pharmacy database for the benchmarks. Deterministic for a
// given seed and "today".
#include "data_generator.h"

#include "database/database_error.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvel-bench-data"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes a realistic pharmacy database in the application's format."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("output"),
                                 QStringLiteral("The database file to create (must not exist)."));
    const QCommandLineOption sizeOption(QStringLiteral("size"),
                                        QStringLiteral("small, decade, full or twenty (default full)."),
                                        QStringLiteral("size"), QStringLiteral("full"));
    const QCommandLineOption seedOption(QStringLiteral("seed"),
                                        QStringLiteral("Seed of the generator (default 20240601)."),
                                        QStringLiteral("seed"), QStringLiteral("20240601"));
    const QCommandLineOption todayOption(
        QStringLiteral("today"),
        QStringLiteral("The last day of sales, yyyy-MM-dd (default: the current date)."),
        QStringLiteral("date"));
    const QCommandLineOption drugsOption(QStringLiteral("drugs"),
                                         QStringLiteral("Number of drug rows instead of the size's own."),
                                         QStringLiteral("count"));
    const QCommandLineOption versionOption(
        QStringLiteral("schema-version"),
        QStringLiteral("Write the file format of this earlier version (default: the current one, %1).")
            .arg(Schema::version),
        QStringLiteral("version"));
    parser.addOptions({sizeOption, seedOption, todayOption, drugsOption, versionOption});
    parser.process(app);

    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1) {
        std::fprintf(stderr, "Give exactly one output file.\n");
        parser.showHelp(2);
    }
    GeneratorOptions options;
    options.outputPath = positional.first();
    const QString size = parser.value(sizeOption);
    if (size == QLatin1String("small"))
        options.size = DataSetSize::small();
    else if (size == QLatin1String("decade"))
        options.size = DataSetSize::decade();
    else if (size == QLatin1String("twenty"))
        options.size = DataSetSize::twenty();
    else if (size != QLatin1String("full")) {
        std::fprintf(stderr, "Unknown size \"%s\": use small, decade, full or twenty.\n", qPrintable(size));
        return 2;
    }
    bool ok = false;
    options.seed = parser.value(seedOption).toULongLong(&ok);
    if (!ok) {
        std::fprintf(stderr, "The seed must be a whole number.\n");
        return 2;
    }
    if (parser.isSet(todayOption)) {
        options.today = QDate::fromString(parser.value(todayOption), Qt::ISODate);
        if (!options.today.isValid()) {
            std::fprintf(stderr, "The date must read yyyy-MM-dd.\n");
            return 2;
        }
    }
    if (parser.isSet(drugsOption)) {
        options.size.drugs = parser.value(drugsOption).toInt(&ok);
        if (!ok || options.size.drugs < 1) {
            std::fprintf(stderr, "The number of drugs must be 1 or more.\n");
            return 2;
        }
    }

    if (parser.isSet(versionOption)) {
        options.schemaVersion = parser.value(versionOption).toInt(&ok);
        if (!ok || options.schemaVersion < 1 || options.schemaVersion > Schema::version) {
            std::fprintf(stderr, "The schema version must be from 1 to %d.\n", Schema::version);
            return 2;
        }
    }

    QElapsedTimer clock;
    clock.start();
    try {
        std::fprintf(stderr, "Writing the %s data set to %s (seed %llu, today %s)\n",
                     qPrintable(options.size.name), qPrintable(options.outputPath),
                     static_cast<unsigned long long>(options.seed),
                     qPrintable(options.today.toString(Qt::ISODate)));
        const GeneratorSummary s = generateDataSet(
            options, [](const QString& line) { std::fprintf(stderr, "%s\n", qPrintable(line)); });
        std::printf(
            "%lld drugs, %lld users, %lld sales, %lld sale items, %lld stock movements, %lld activity rows "
            "in %.1f s\n",
            static_cast<long long>(s.drugs), static_cast<long long>(s.users), static_cast<long long>(s.sales),
            static_cast<long long>(s.saleItems), static_cast<long long>(s.stockMovements),
            static_cast<long long>(s.activityRows), double(clock.elapsed()) / 1000.0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Generation failed: %s\n", qPrintable(errorText(e)));
        return 1;
    }
    return 0;
}
