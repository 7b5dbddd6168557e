#include "support/workbook_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <zip.h>

namespace WorkbookFixture {

QByteArray zip(const QMap<QString, QByteArray>& parts)
{
    QTemporaryFile file;
    file.setAutoRemove(true);
    if (!file.open())
        return {};
    const QString path = file.fileName();
    file.close();
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_TRUNCATE | ZIP_CREATE, &error);
    if (!archive)
        return {};
    QList<QByteArray> keep; // libzip reads the buffers at zip_close
    for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
        keep.append(it.value());
        zip_source_t* source =
            zip_source_buffer(archive, keep.last().constData(), zip_uint64_t(keep.last().size()), 0);
        zip_file_add(archive, it.key().toUtf8().constData(), source, ZIP_FL_OVERWRITE);
    }
    zip_close(archive);
    QFile done(path);
    if (!done.open(QIODevice::ReadOnly))
        return {};
    return done.readAll();
}

QByteArray build(const Options& options)
{
    QMap<QString, QByteArray> parts;
    parts.insert(
        "[Content_Types].xml",
        R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)");
    parts.insert("_rels/.rels", R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>)");

    QString sheets, rels;
    for (int i = 0; i < options.sheets.size(); ++i) {
        const QString id = QStringLiteral("rId%1").arg(i + 1);
        sheets += QStringLiteral(R"(<sheet name="%1" sheetId="%2" r:id="%3"/>)")
                      .arg(options.sheets[i].name.toHtmlEscaped())
                      .arg(i + 1)
                      .arg(id);
        rels +=
            QStringLiteral(
                R"(<Relationship Id="%1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet%2.xml"/>)")
                .arg(id)
                .arg(i + 1);
        parts.insert(
            QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1),
            (QStringLiteral(
                 R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)") +
             options.sheets[i].rowsXml + QStringLiteral("</sheetData></worksheet>"))
                .toUtf8());
    }
    rels +=
        R"(<Relationship Id="rIdS" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)";
    rels +=
        R"(<Relationship Id="rIdT" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="/xl/styles.xml"/>)";
    parts.insert(
        "xl/workbook.xml",
        (QStringLiteral(
             R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)") +
         (options.date1904 ? QStringLiteral(R"(<workbookPr date1904="1"/>)") : QString()) +
         QStringLiteral("<sheets>") + sheets + QStringLiteral("</sheets></workbook>"))
            .toUtf8());
    parts.insert(
        "xl/_rels/workbook.xml.rels",
        (QStringLiteral(
             R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)") +
         rels + QStringLiteral("</Relationships>"))
            .toUtf8());

    QString strings;
    for (const QString& s : options.sharedStrings)
        strings += s.startsWith(QLatin1Char('<')) ? s
                                                  : QStringLiteral("<si><t xml:space=\"preserve\">") +
                                                        s.toHtmlEscaped() + QStringLiteral("</t></si>");
    parts.insert(
        "xl/sharedStrings.xml",
        (QStringLiteral(
             R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)") +
         strings + QStringLiteral("</sst>"))
            .toUtf8());
    parts.insert(
        "xl/styles.xml",
        (QStringLiteral(
             R"(<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts>)") +
         options.customFormats + QStringLiteral("</numFmts><cellXfs>") + options.cellFormats.join(QString()) +
         QStringLiteral("</cellXfs></styleSheet>"))
            .toUtf8());
    return zip(parts);
}

QString save(const QString& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

} // namespace WorkbookFixture
