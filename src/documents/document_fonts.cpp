#include "documents/document_fonts.h"

#include <QFontDatabase>
#include <QStringList>

static void initDocumentFonts()
{
    // The resources live in a static library: without this reference the linker may drop them.
    Q_INIT_RESOURCE(document_fonts);
}

QString DocumentFonts::family()
{
    static const QString loaded = [] {
        initDocumentFonts();
        QString name;
        for (const char* file : {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf",
                                 "LiberationSans-Italic.ttf", "LiberationSans-BoldItalic.ttf"}) {
            const int id =
                QFontDatabase::addApplicationFont(QStringLiteral(":/document-fonts/") + QLatin1String(file));
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (families.isEmpty())
                qWarning("Could not load the document font %s", file);
            else
                name = families.constFirst();
        }
        return name.isEmpty() ? QStringLiteral("Liberation Sans") : name;
    }();
    return loaded;
}
