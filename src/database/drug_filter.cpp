#include "database/drug_filter.h"

#include <algorithm>
#include <cstring>

namespace {

bool spansFields(QByteArrayView needle)
{
    return needle.contains('\n');
}

// The plain field-by-field test, for the rare search text that holds a line break.
bool anyContains(std::initializer_list<const QString*> fields, const QString& search)
{
    const QString lowered = search.toLower();
    for (const QString* field : fields)
        if (field && field->toLower().contains(lowered))
            return true;
    return false;
}

} // namespace

namespace {

// The block that keys are written into on this thread, until it is full.
struct KeyBlocks {
    static constexpr size_t blockSize = 64 * 1024;
    std::shared_ptr<char[]> current;
    size_t used = 0;
    size_t capacity = 0;

    char* take(size_t bytes)
    {
        if (!current || capacity - used < bytes) {
            capacity = std::max(blockSize, bytes);
            current = std::shared_ptr<char[]>(new char[capacity]);
            used = 0;
        }
        char* at = current.get() + used;
        used += bytes;
        return at;
    }
};

} // namespace

namespace {

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// The text lower-cased in UTF-8: its length, and the bytes written at `at` when given. ASCII text
// (nearly every drug) is lowered byte by byte, without the two temporary strings of the general way.
size_t lowered(QStringView text, char* at)
{
    if (isAscii(text)) {
        if (at) {
            for (QChar c : text) {
                const char byte = char(c.unicode());
                *at++ = byte >= 'A' && byte <= 'Z' ? char(byte - 'A' + 'a') : byte;
            }
        }
        return size_t(text.size());
    }
    const QByteArray utf8 = text.toString().toLower().toUtf8();
    if (at)
        std::memcpy(at, utf8.constData(), size_t(utf8.size()));
    return size_t(utf8.size());
}

} // namespace

DrugSearchKey DrugSearchKey::of(const Drug& drug)
{
    thread_local KeyBlocks blocks;
    const QStringView barcode = drug.barcode ? QStringView(*drug.barcode) : QStringView();
    const QStringView batch = drug.batchNumber;
    const QStringView name = drug.name;
    const QStringView generic = drug.genericName ? QStringView(*drug.genericName) : QStringView();
    const size_t length = lowered(barcode, nullptr) + lowered(batch, nullptr) + lowered(name, nullptr) +
                          lowered(generic, nullptr) + 3;
    char* text = blocks.take(length + 1);
    char* at = text;
    auto put = [&at](QStringView part) { at += lowered(part, at); };
    DrugSearchKey key;
    put(barcode);
    *at++ = '\n';
    put(batch);
    *at++ = '\n';
    put(name);
    key.nameEnd = int(at - text);
    *at++ = '\n';
    put(generic);
    *at = '\0';
    key.block = blocks.current;
    key.text = text;
    return key;
}

const char* findIn(const char* haystack, QByteArrayView needle)
{
    // The C library's strstr is the quickest search for short needles by far (three times
    // QByteArrayView::indexOf here); keys are NUL-terminated and a needle never holds a NUL
    // (searchNeedle drops it).
    return std::strstr(haystack, needle.data());
}

bool DrugSearchKey::inventoryContains(QByteArrayView needle) const
{
    return findIn(text, needle) != nullptr;
}

bool DrugSearchKey::salesContains(QByteArrayView needle) const
{
    // The first match decides: a needle without a line break cannot start in one field and end in
    // the next, so a first match past the name means none in barcode, batch or name.
    const char* found = findIn(text, needle);
    return found && found - text + needle.size() <= nameEnd;
}

QByteArray searchNeedle(const QString& search)
{
    QByteArray needle = search.toLower().toUtf8();
    needle.replace('\0', QByteArray()); // a NUL cannot be typed into a name, and would end the C search
    return needle;
}

bool drugMatches(const Drug& drug, const DrugSearchKey& key, const DrugFilter& filter,
                 const QByteArray& needle)
{
    if (filter.categoryId && drug.categoryId != *filter.categoryId)
        return false;
    if (needle.isEmpty())
        return true;
    if (spansFields(needle))
        return anyContains({drug.barcode ? &*drug.barcode : nullptr, &drug.name, &drug.batchNumber,
                            drug.genericName ? &*drug.genericName : nullptr},
                           filter.search);
    return key.inventoryContains(needle);
}

bool drugMatches(const Drug& drug, const DrugFilter& filter)
{
    return drugMatches(drug, DrugSearchKey::of(drug), filter, searchNeedle(filter.search));
}
