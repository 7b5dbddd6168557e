#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <memory>

struct zip;
struct zip_file;

// A zip file opened for reading with libzip: whole small entries, or one entry streamed in pieces.
// Entry names are matched without regard to case, as Office does.
class ZipArchive final {
    Q_DISABLE_COPY_MOVE(ZipArchive)
public:
    // One entry being unpacked, as a sequential read-only device (so that an XML stream reader
    // pulls the bytes as it needs them). A broken entry reads as an error: read() gives -1 and
    // errorString() says why.
    class Stream final : public QIODevice {
        Q_DISABLE_COPY_MOVE(Stream)
    public:
        Stream(zip_file* file, qint64 size);
        ~Stream() override;
        bool isSequential() const override { return true; }
        qint64 bytesAvailable() const override;
        qint64 unpackedSize() const { return m_size; }
        qint64 position() const { return m_position; }
        bool failed() const { return m_failed; }

    protected:
        qint64 readData(char* data, qint64 maxBytes) override;
        qint64 writeData(const char*, qint64) override { return -1; }

    private:
        zip_file* m_file;
        qint64 m_size;
        qint64 m_position = 0;
        bool m_failed = false;
    };

    // Throws ImportError when the file is missing or not a zip archive.
    explicit ZipArchive(const QString& path);
    ~ZipArchive();

    bool contains(const QString& name) const;
    // The whole entry; throws ImportError when it is missing, broken or larger than maxBytes
    // unpacked (a guard against archives that unpack to far more than they hold).
    QByteArray read(const QString& name, qint64 maxBytes) const;
    // Throws ImportError when the entry is missing.
    std::unique_ptr<Stream> open(const QString& name) const;

private:
    qint64 indexOf(const QString& name) const;

    zip* m_zip = nullptr;
};
