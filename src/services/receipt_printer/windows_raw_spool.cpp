/*
 * Submits the bytes to a Windows print queue as one RAW document with one page. The printer,
 * document and page are opened in that order, and those that were opened are closed in reverse,
 * also after a failed write.
 */
#include "windows_raw_spool.h"

#include <windows.h>
#include <winspool.h>

namespace {

std::wstring lastErrorText(const wchar_t* step) {
    // Has to run right after the failed call, because the calls that end the page, the document
    // and the handle can replace the last error.
    return std::wstring(step) + L" failed (error " + std::to_wstring(GetLastError()) + L").";
}

} // namespace

std::wstring sendRawToWindowsPrinter(const std::wstring& printerName, const std::wstring& jobName,
                                     const char* data, std::size_t size) {
    HANDLE printer = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(printerName.c_str()), &printer, nullptr)) {
        return lastErrorText(L"Opening the printer");
    }
    std::wstring datatype = L"RAW";
    DOC_INFO_1W document{};
    document.pDocName = const_cast<LPWSTR>(jobName.c_str());
    document.pOutputFile = nullptr;
    document.pDatatype = datatype.data();
    std::wstring error;
    if (StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&document)) == 0) {
        error = lastErrorText(L"Starting the print job");
    } else {
        if (!StartPagePrinter(printer)) {
            error = lastErrorText(L"Starting the page");
        } else {
            DWORD written = 0;
            // A write that takes only part of the bytes counts as a failure too.
            if (!WritePrinter(printer, const_cast<char*>(data), DWORD(size), &written) ||
                written != DWORD(size)) {
                error = lastErrorText(L"Sending the receipt");
            }
            EndPagePrinter(printer);
        }
        EndDocPrinter(printer);
    }
    ClosePrinter(printer);
    return error;
}
