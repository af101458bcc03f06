#include "core/platform/raw_spooler.h"

#include "core/platform/raw_spooler_failures.h"

// The spooler is bound by name at run time: its header stays out.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

// The spooler library is loaded by name at its first use and each function looked up at its
// first use; both stay for the run. Everything native of one call lives in locals released
// when the call ends, whatever its outcome.

namespace {

struct DocInfo1 {
    LPWSTR documentName;
    LPWSTR outputFile;
    LPWSTR dataType;
};

struct PrinterInfo4 {
    LPWSTR printerName;
    LPWSTR serverName;
    DWORD attributes;
};

HMODULE winspool()
{
    static HMODULE library = [] {
        HMODULE loaded = ::LoadLibraryW(L"winspool.drv");
        if (loaded == nullptr)
            throw std::runtime_error("winspool.drv cannot be loaded");
        return loaded;
    }();
    return library;
}

template <typename Function>
Function function(const char* name)
{
    FARPROC address = ::GetProcAddress(winspool(), name);
    if (address == nullptr)
        throw std::runtime_error(std::string("winspool.drv has no ") + name);
    // Through the generic function type: FARPROC's own signature is not the export's, and a direct
    // cast between the two is flagged as incompatible.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
}

using OpenPrinterFn = BOOL(WINAPI*)(LPWSTR, HANDLE*, void*);
using StartDocPrinterFn = DWORD(WINAPI*)(HANDLE, DWORD, DocInfo1*);
using HandleFn = BOOL(WINAPI*)(HANDLE);
using WritePrinterFn = BOOL(WINAPI*)(HANDLE, void*, DWORD, DWORD*);
using EnumPrintersFn = BOOL(WINAPI*)(DWORD, LPWSTR, DWORD, BYTE*, DWORD, DWORD*, DWORD*);

#define WINSPOOL_FUNCTION(type, accessor, exported)                                                                    \
    type accessor()                                                                                                    \
    {                                                                                                                  \
        static type address = function<type>(exported);                                                               \
        return address;                                                                                                \
    }

WINSPOOL_FUNCTION(OpenPrinterFn, openPrinter, "OpenPrinterW")
WINSPOOL_FUNCTION(StartDocPrinterFn, startDocPrinter, "StartDocPrinterW")
WINSPOOL_FUNCTION(HandleFn, startPagePrinter, "StartPagePrinter")
WINSPOOL_FUNCTION(WritePrinterFn, writePrinter, "WritePrinter")
WINSPOOL_FUNCTION(HandleFn, endPagePrinter, "EndPagePrinter")
WINSPOOL_FUNCTION(HandleFn, endDocPrinter, "EndDocPrinter")
WINSPOOL_FUNCTION(HandleFn, closePrinter, "ClosePrinter")
WINSPOOL_FUNCTION(EnumPrintersFn, enumPrinters, "EnumPrintersW")

std::vector<wchar_t> wide(const QString& text)
{
    std::vector<wchar_t> characters(size_t(text.size()) + 1, L'\0');
    text.toWCharArray(characters.data());
    return characters;
}

} // namespace

void spoolRawJob(const QString& printerName, const QString& documentName, const QByteArray& bytes)
{
    std::vector<wchar_t> name = wide(printerName);
    std::vector<wchar_t> document = wide(documentName);
    std::vector<wchar_t> raw = wide(QStringLiteral("RAW"));
    // Every function is looked up before the printer is opened, so that a missing one cannot
    // interrupt the job half way.
    openPrinter();
    startDocPrinter();
    startPagePrinter();
    writePrinter();
    endPagePrinter();
    endDocPrinter();
    closePrinter();

    HANDLE printer = nullptr;
    if (!openPrinter()(name.data(), &printer, nullptr))
        throw printerNotFound(printerName);

    bool documentStarted = false;
    try {
        DocInfo1 info { document.data(), nullptr, raw.data() };
        if (startDocPrinter()(printer, 1, &info) == 0)
            throw printerRefusedJob(printerName);
        documentStarted = true;
        startPagePrinter()(printer);

        std::vector<char> buffer(bytes.begin(), bytes.end());
        DWORD written = 0;
        if (!writePrinter()(printer, buffer.data(), DWORD(buffer.size()), &written) || written < DWORD(buffer.size()))
            throw incompleteSend(printerName);

        endPagePrinter()(printer);
        documentStarted = false;
        endDocPrinter()(printer);
        closePrinter()(printer);
    } catch (...) {
        if (documentStarted)
            endDocPrinter()(printer);
        closePrinter()(printer);
        throw;
    }
}

QStringList installedPrinters()
{
    constexpr DWORD localAndConnections = 6;
    DWORD needed = 0;
    DWORD returned = 0;
    enumPrinters()(localAndConnections, nullptr, 4, nullptr, 0, &needed, &returned);
    if (needed == 0)
        return {};
    std::vector<BYTE> buffer(needed);
    if (!enumPrinters()(localAndConnections, nullptr, 4, buffer.data(), needed, &needed, &returned))
        return {};
    const auto* entries = reinterpret_cast<const PrinterInfo4*>(buffer.data());
    QStringList names;
    for (DWORD i = 0; i < returned; ++i)
        names << QString::fromWCharArray(entries[i].printerName);
    std::sort(names.begin(), names.end());
    return names;
}
