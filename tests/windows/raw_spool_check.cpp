// Runs the receipt printer's Windows spooler code under wine against a printer that does not
// exist: the job must come back refused, with the step and error in words, and nothing crash.
#include "windows_raw_spool.h"

#include <cstdio>
#include <string>

int wmain() {
    const char job[] = "\x1b@receipt\n";
    const std::wstring error =
        sendRawToWindowsPrinter(L"Ostrel No Such Printer", L"Receipt", job, sizeof job - 1);
    std::fwprintf(stdout, L"%ls\n", error.c_str());
    return error.rfind(L"Opening the printer failed (error ", 0) == 0 ? 0 : 1;
}
