#include "support/faulty_vfs.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <sqlite3.h>

namespace FaultyVfs {
namespace {

struct State {
    std::mutex mutex;
    bool armed = false;
    Operation operation = Operation::Write;
    int n = 0;
    QByteArray pathPart;
    int errorCode = SQLITE_IOERR;
    int counted = 0;
    bool fired = false;
};

State& state()
{
    static State s;
    return s;
}

sqlite3_vfs* platformVfs = nullptr;
sqlite3_vfs shim;
sqlite3_io_methods methods;

// The shim's file: its own header, then the platform's file object it forwards to.
struct File {
    sqlite3_file base;
    sqlite3_file* real;
    char path[512];
};

sqlite3_file* real(sqlite3_file* f)
{
    return reinterpret_cast<File*>(f)->real;
}

// Gives the error code when this operation is the armed one, else SQLITE_OK.
int fault(sqlite3_file* f, Operation operation)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.armed || s.fired || s.operation != operation)
        return SQLITE_OK;
    if (!s.pathPart.isEmpty() && !std::strstr(reinterpret_cast<File*>(f)->path, s.pathPart.constData()))
        return SQLITE_OK;
    if (++s.counted != s.n)
        return SQLITE_OK;
    s.fired = true;
    return s.errorCode;
}

int xClose(sqlite3_file* f)
{
    const int rc = real(f)->pMethods ? real(f)->pMethods->xClose(real(f)) : SQLITE_OK;
    sqlite3_free(real(f));
    return rc;
}
int xRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
{
    return real(f)->pMethods->xRead(real(f), buffer, amount, offset);
}
int xWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset)
{
    if (const int rc = fault(f, Operation::Write))
        return rc;
    return real(f)->pMethods->xWrite(real(f), buffer, amount, offset);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    return real(f)->pMethods->xTruncate(real(f), size);
}
int xSync(sqlite3_file* f, int flags)
{
    if (const int rc = fault(f, Operation::Sync))
        return rc;
    return real(f)->pMethods->xSync(real(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return real(f)->pMethods->xFileSize(real(f), size);
}
int xLock(sqlite3_file* f, int level)
{
    return real(f)->pMethods->xLock(real(f), level);
}
int xUnlock(sqlite3_file* f, int level)
{
    return real(f)->pMethods->xUnlock(real(f), level);
}
int xCheckReservedLock(sqlite3_file* f, int* out)
{
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg)
{
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int xSectorSize(sqlite3_file* f)
{
    return real(f)->pMethods->xSectorSize(real(f));
}
int xDeviceCharacteristics(sqlite3_file* f)
{
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out)
{
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f)
{
    real(f)->pMethods->xShmBarrier(real(f));
}
int xShmUnmap(sqlite3_file* f, int deleteFlag)
{
    return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
}
int xFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out)
{
    return real(f)->pMethods->xFetch(real(f), offset, amount, out);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* page)
{
    return real(f)->pMethods->xUnfetch(real(f), offset, page);
}

int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* file = reinterpret_cast<File*>(f);
    file->base.pMethods = nullptr;
    file->real = static_cast<sqlite3_file*>(sqlite3_malloc(platformVfs->szOsFile));
    if (!file->real)
        return SQLITE_NOMEM;
    std::memset(file->real, 0, size_t(platformVfs->szOsFile));
    std::snprintf(file->path, sizeof file->path, "%s", name ? name : "");
    const int rc = platformVfs->xOpen(platformVfs, name, file->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        sqlite3_free(file->real);
        file->real = nullptr;
        return rc;
    }
    methods.iVersion = file->real->pMethods->iVersion;
    file->base.pMethods = &methods;
    return SQLITE_OK;
}

int xDelete(sqlite3_vfs*, const char* name, int syncDir)
{
    return platformVfs->xDelete(platformVfs, name, syncDir);
}
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out)
{
    return platformVfs->xAccess(platformVfs, name, flags, out);
}
int xFullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    return platformVfs->xFullPathname(platformVfs, name, size, out);
}
void* xDlOpen(sqlite3_vfs*, const char* name)
{
    return platformVfs->xDlOpen(platformVfs, name);
}
void xDlError(sqlite3_vfs*, int size, char* out)
{
    platformVfs->xDlError(platformVfs, size, out);
}
void (*xDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void)
{
    return platformVfs->xDlSym(platformVfs, handle, symbol);
}
void xDlClose(sqlite3_vfs*, void* handle)
{
    platformVfs->xDlClose(platformVfs, handle);
}
int xRandomness(sqlite3_vfs*, int size, char* out)
{
    return platformVfs->xRandomness(platformVfs, size, out);
}
int xSleep(sqlite3_vfs*, int microseconds)
{
    return platformVfs->xSleep(platformVfs, microseconds);
}
int xCurrentTime(sqlite3_vfs*, double* out)
{
    return platformVfs->xCurrentTime(platformVfs, out);
}
int xGetLastError(sqlite3_vfs*, int size, char* out)
{
    return platformVfs->xGetLastError(platformVfs, size, out);
}
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out)
{
    return platformVfs->xCurrentTimeInt64(platformVfs, out);
}

} // namespace

void install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_initialize();
        platformVfs = sqlite3_vfs_find(nullptr);
        methods = sqlite3_io_methods{3,
                                     xClose,
                                     xRead,
                                     xWrite,
                                     xTruncate,
                                     xSync,
                                     xFileSize,
                                     xLock,
                                     xUnlock,
                                     xCheckReservedLock,
                                     xFileControl,
                                     xSectorSize,
                                     xDeviceCharacteristics,
                                     xShmMap,
                                     xShmLock,
                                     xShmBarrier,
                                     xShmUnmap,
                                     xFetch,
                                     xUnfetch};
        shim = sqlite3_vfs{2,
                           int(sizeof(File)),
                           platformVfs->mxPathname,
                           nullptr,
                           "faulty",
                           nullptr,
                           xOpen,
                           xDelete,
                           xAccess,
                           xFullPathname,
                           xDlOpen,
                           xDlError,
                           xDlSym,
                           xDlClose,
                           xRandomness,
                           xSleep,
                           xCurrentTime,
                           xGetLastError,
                           xCurrentTimeInt64,
                           nullptr,
                           nullptr,
                           nullptr};
        sqlite3_vfs_register(&shim, 1);
    });
}

void failNth(Operation operation, int n, const QString& pathPart, int errorCode)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.armed = true;
    s.operation = operation;
    s.n = n;
    s.pathPart = pathPart.toUtf8();
    s.errorCode = errorCode;
    s.counted = 0;
    s.fired = false;
}

void disarm()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.armed = false;
}

bool fired()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.fired;
}

int counted()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.counted;
}

} // namespace FaultyVfs
