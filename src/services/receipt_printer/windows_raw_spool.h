#pragma once

#include <cstddef>
#include <string>

// Hands bytes to a Windows printer queue in RAW mode (the driver passes them on untouched).
// Returns an empty text on success, else what went wrong. Free of Qt so it can be checked alone.
std::wstring sendRawToWindowsPrinter(const std::wstring& printerName, const std::wstring& jobName,
                                     const char* data, std::size_t size);
