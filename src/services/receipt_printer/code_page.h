#pragma once

#include <QByteArray>
#include <QString>

// The single-byte character tables a receipt printer can be switched to. Bytes 0x00-0x7F are
// ASCII on all of them; the upper half differs per table.
enum class CodePage { Cp437, Cp850, Cp858, Cp1252 };

namespace codepage {

// The number that selects the table with ESC t n on most printers (a profile may override it).
int standardSelector(CodePage page);

// The Unicode character of one upper-half byte (0x80-0xFF), or 0 where the table has none.
char16_t characterOf(CodePage page, unsigned char byte);

// The text in the table's bytes. A character the table lacks prints as "?"; control characters
// are dropped, so a text (a product name, say) can never turn into a printer command.
QByteArray encode(CodePage page, const QString& text);

} // namespace codepage
