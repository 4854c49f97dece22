#pragma once

#include "receipt_document.h"

#include <QStringList>

// Fits texts and rows into a line of a given number of characters. Shared by the ESC/POS encoder
// and the driver-mode painter so both put the same characters on each line.
namespace receipt::layout {

// The characters that fit on one line at this width multiplier (at least one).
int columnsAt(int columns, int widthScale);

// The text broken into lines of at most `width` characters: at spaces where it can, inside a word
// longer than the line otherwise; or only its first line's worth with Overflow::Cut. Runs of
// spaces inside the text become one, but a leading indent stays on every line. An empty text is
// one empty line.
QStringList fit(const QString& text, int width, Overflow overflow);

// A row as whole lines of exactly `width` characters: the label on the left, the amount
// right-aligned on the first line. A label too long wraps below (or is cut); an amount with no
// room beside any label goes on a line of its own.
QStringList row(const QString& label, const QString& amount, int width, Overflow overflow);

// Spaces that put a line of `length` characters at `align` on a line of `width`.
int leadingSpaces(int length, int width, Align align);

} // namespace receipt::layout
