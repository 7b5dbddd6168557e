/*
 * Wraps a libzip handle opened read-only, from which entries are unpacked either as a stream or
 * whole into memory. Every lookup goes through indexOf, and read is built on open, so both give
 * the same error for a missing entry. A Stream reads through the archive's handle, so it is usable
 * only while its ZipArchive exists.
 */
#include "documents/zip_archive.h"

#include "documents/import_error.h"

#include <QFile>
#include <algorithm>
#include <zip.h>

namespace {

QString zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // Copied before zip_error_fini, which frees the text the error may own.
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

} // namespace

ZipArchive::Stream::Stream(zip_file* file, qint64 size) : m_file(file), m_size(size)
{
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

ZipArchive::Stream::~Stream()
{
    // The stream owns the entry handle that open passed to it.
    zip_fclose(m_file);
}

qint64 ZipArchive::Stream::bytesAvailable() const
{
    // With 1,000 bytes unpacked size and 400 delivered this adds 600; an unknown size (-1) adds 0
    // instead of a negative count.
    return QIODevice::bytesAvailable() + std::max<qint64>(0, m_size - m_position);
}

qint64 ZipArchive::Stream::readData(char* data, qint64 maxBytes)
{
    const zip_int64_t got = zip_fread(m_file, data, zip_uint64_t(maxBytes));
    if (got < 0) {
        setErrorString(QString::fromUtf8(zip_file_strerror(m_file)));
        // QIODevice::read returns an empty array both at the end and on an error, so read needs
        // this flag to tell a damaged entry from a finished one.
        m_failed = true;
        return -1;
    }
    m_position += got;
    return got;
}

ZipArchive::ZipArchive(const QString& path)
{
    int code = 0;
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!m_zip)
        throw ImportError(QStringLiteral("Cannot open ") + path + QStringLiteral(" as a workbook: ") +
                          zipErrorText(code));
}

ZipArchive::~ZipArchive()
{
    zip_discard(m_zip); // opened read-only: nothing to write back
}

qint64 ZipArchive::indexOf(const QString& name) const
{
    return zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE);
}

bool ZipArchive::contains(const QString& name) const
{
    return indexOf(name) >= 0;
}

std::unique_ptr<ZipArchive::Stream> ZipArchive::open(const QString& name) const
{
    const qint64 index = indexOf(name);
    if (index < 0)
        throw ImportError(QStringLiteral("The workbook has no part ") + name);
    zip_stat_t stat;
    zip_stat_init(&stat);
    // Stays -1 when the archive does not state a size; the entry can still be opened.
    qint64 size = -1;
    if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE))
        size = qint64(stat.size);
    zip_file_t* file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
    if (!file)
        throw ImportError(QStringLiteral("Cannot unpack ") + name + QStringLiteral(": ") +
                          QString::fromUtf8(zip_strerror(m_zip)));
    return std::make_unique<Stream>(file, size);
}

QByteArray ZipArchive::read(const QString& name, qint64 maxBytes) const
{
    const auto stream = open(name);
    const QString tooLarge = QStringLiteral("The workbook part ") + name + QStringLiteral(" is too large");
    // Refuses before anything is unpacked; an unknown size of -1 passes and is left to the count
    // in the loop.
    if (stream->unpackedSize() > maxBytes)
        throw ImportError(tooLarge);
    QByteArray all;
    for (;;) {
        const QByteArray piece = stream->read(64 * 1024);
        if (piece.isEmpty())
            break;
        all += piece;
        // Counts the real bytes, whatever size was stated, so memory exceeds maxBytes by one 64
        // KiB piece at most.
        if (all.size() > maxBytes)
            throw ImportError(tooLarge);
    }
    if (stream->failed())
        throw ImportError(QStringLiteral("The workbook is damaged: ") + stream->errorString());
    return all;
}
