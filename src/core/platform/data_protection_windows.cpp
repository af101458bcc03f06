// Data protection on Windows: the system's CryptProtectData / CryptUnprotectData.
//
// The functions are looked up at run time (crypt32.dll, kernel32.dll), once for the whole run,
// so the build needs neither the SDK's crypt32 import library nor its headers; the prototypes
// below are written from the Windows documentation:
//
//   BOOL CryptProtectData(DATA_BLOB* pDataIn, LPCWSTR szDataDescr, DATA_BLOB* pOptionalEntropy,
//                         PVOID pvReserved, CRYPTPROTECT_PROMPTSTRUCT* pPromptStruct,
//                         DWORD dwFlags, DATA_BLOB* pDataOut);
//   BOOL CryptUnprotectData(DATA_BLOB* pDataIn, LPWSTR* ppszDataDescr, DATA_BLOB* pOptionalEntropy,
//                           PVOID pvReserved, CRYPTPROTECT_PROMPTSTRUCT* pPromptStruct,
//                           DWORD dwFlags, DATA_BLOB* pDataOut);
//   HLOCAL LocalFree(HLOCAL hMem);
//   typedef struct _CRYPTOAPI_BLOB { DWORD cbData; BYTE* pbData; } DATA_BLOB;
//
// No machine-wide flag is given, so the protection is bound to the current Windows user; the flag
// CRYPTPROTECT_UI_FORBIDDEN (1) makes a call that would need a prompt fail instead.

#include "core/platform/data_protection.h"

#ifdef Q_OS_WIN

#include <QDir>
#include <QLibrary>

#include <cerrno>
#include <climits>
#include <cstdio>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

namespace {

// DWORD is a 32-bit unsigned integer and BOOL a 32-bit int on every Windows target; WINAPI is
// __stdcall on 32-bit x86 and the only convention elsewhere.
using Dword = unsigned long;
using WinBool = int;

struct DataBlob
{
    Dword cbData = 0;
    unsigned char* pbData = nullptr;
};

using CryptProtectDataFunction = WinBool(__stdcall*)(DataBlob* dataIn, const wchar_t* description,
                                                      DataBlob* optionalEntropy, void* reserved,
                                                      void* promptStruct, Dword flags, DataBlob* dataOut);
using CryptUnprotectDataFunction = WinBool(__stdcall*)(DataBlob* dataIn, wchar_t** description,
                                                        DataBlob* optionalEntropy, void* reserved,
                                                        void* promptStruct, Dword flags, DataBlob* dataOut);
using LocalFreeFunction = void*(__stdcall*)(void* memory);

constexpr Dword uiForbidden = 1;  // CRYPTPROTECT_UI_FORBIDDEN

struct Functions
{
    CryptProtectDataFunction protect = nullptr;
    CryptUnprotectDataFunction unprotect = nullptr;
    LocalFreeFunction localFree = nullptr;
};

// Bound on first use, once (a function-local static is initialised once, thread-safely). The
// libraries stay loaded for the rest of the run: QLibrary does not unload on destruction.
const Functions& functions()
{
    static const Functions bound = [] {
        Functions found;
        QLibrary crypt32(QStringLiteral("crypt32"));
        QLibrary kernel32(QStringLiteral("kernel32"));
        found.protect = reinterpret_cast<CryptProtectDataFunction>(crypt32.resolve("CryptProtectData"));
        found.unprotect = reinterpret_cast<CryptUnprotectDataFunction>(crypt32.resolve("CryptUnprotectData"));
        found.localFree = reinterpret_cast<LocalFreeFunction>(kernel32.resolve("LocalFree"));
        return found;
    }();
    if (!bound.protect || !bound.unprotect || !bound.localFree)
        throw DataProtectionError();
    return bound;
}

enum class Direction { Protect, Unprotect };

// The one call routine of both directions. The input is copied so that the system receives a
// writable buffer of its own; the output, allocated by the system, is copied out and released
// with LocalFree whether or not the copy succeeds.
QByteArray call(Direction direction, const QByteArray& input)
{
    if (input.size() > qsizetype(ULONG_MAX))
        throw DataProtectionError();
    const Functions& bound = functions();
    QByteArray area = input;
    DataBlob in;
    in.cbData = Dword(area.size());
    in.pbData = reinterpret_cast<unsigned char*>(area.data());
    DataBlob out;
    const WinBool ok = direction == Direction::Protect
        ? bound.protect(&in, nullptr, nullptr, nullptr, nullptr, uiForbidden, &out)
        : bound.unprotect(&in, nullptr, nullptr, nullptr, nullptr, uiForbidden, &out);
    if (ok == 0) {
        if (out.pbData)
            bound.localFree(out.pbData);
        throw DataProtectionError();
    }
    QByteArray result;
    try {
        result = QByteArray(reinterpret_cast<const char*>(out.pbData), qsizetype(out.cbData));
    } catch (...) {
        bound.localFree(out.pbData);
        throw;
    }
    bound.localFree(out.pbData);
    return result;
}

} // namespace

QByteArray DataProtection::protect(const QByteArray& plain)
{
    return call(Direction::Protect, plain);
}

QByteArray DataProtection::unprotect(const QByteArray& protectedBytes)
{
    return call(Direction::Unprotect, protectedBytes);
}

// Windows has no file mode: the file takes the access list of its folder, which for the
// application's data folder (under the user's profile) admits only the user and the system.
// _S_IREAD | _S_IWRITE only keeps the file writable.
bool DataProtection::writeOwnerOnlyFile(const QString& path, const QByteArray& content)
{
    const QString native = QDir::toNativeSeparators(path);
    const auto* name = reinterpret_cast<const wchar_t*>(native.utf16());
    if (_wremove(name) != 0 && errno != ENOENT)
        return false;
    const int descriptor =
        _wopen(name, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (descriptor < 0)
        return false;
    bool ok = true;
    const char* next = content.constData();
    qsizetype left = content.size();
    while (ok && left > 0) {
        const unsigned int chunk = left > qsizetype(INT_MAX) ? unsigned(INT_MAX) : unsigned(left);
        const int written = _write(descriptor, next, chunk);
        if (written <= 0) {
            ok = false;
            break;
        }
        next += written;
        left -= written;
    }
    // _commit flushes the operating system's buffers to the disk (FlushFileBuffers).
    ok = ok && _commit(descriptor) == 0;
    return _close(descriptor) == 0 && ok;
}

#endif // Q_OS_WIN
