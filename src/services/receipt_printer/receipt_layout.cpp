/*
 * Breaks receipt text into lines by counting characters, with no knowledge of fonts or printer
 * commands. columnsAt() gives the width for a character size, fit() breaks a text to that width,
 * and row() builds on fit() to set an amount beside its label. Widths must be at least 1, which
 * columnsAt() guarantees.
 */
#include "receipt_layout.h"

#include <algorithm>

namespace receipt::layout {

int columnsAt(int columns, int widthScale) {
    return std::max(1, columns / std::clamp(widthScale, 1, 8));
}

QStringList fit(const QString& text, int width, Overflow overflow) {
    // A leading indent (a line's discount under the line) is kept on every line of the text.
    qsizetype indent = 0;
    // Stops one short of the width, so at least one column is left for the text after the indent.
    while (indent < text.size() && indent + 1 < width && text[indent] == u' ') {
        ++indent;
    }
    if (indent > 0) {
        // Fits the rest to the narrower width: "  ab cd" at width 5 becomes "  ab" and "  cd".
        QStringList lines = fit(text.mid(indent), width - int(indent), overflow);
        for (QString& line : lines) {
            line.prepend(QString(indent, u' '));
        }
        return lines;
    }
    const QString simplified = text.simplified();
    if (overflow == Overflow::Cut) {
        return {simplified.left(width)};
    }
    QStringList lines;
    QString line;
    for (QString word : simplified.split(u' ', Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && line.size() + 1 + word.size() <= width) {
            line += u' ' + word;
            continue;
        }
        if (!line.isEmpty()) {
            lines << line;
        }
        // The tail of a split word stays open for the next word: at width 6, "abcdefgh ij" gives
        // "abcdef" and "gh ij".
        while (word.size() > width) {
            lines << word.left(width);
            word = word.mid(width);
        }
        line = word;
    }
    // Returns at least one line even for an empty text; row() relies on this when it writes to
    // lines[0].
    if (!line.isEmpty() || lines.isEmpty()) {
        lines << line;
    }
    return lines;
}

QStringList row(const QString& label, const QString& amount, int width, Overflow overflow) {
    const QString amountText = amount.simplified().left(width);
    // One column is kept as a gap: at width 20, "12.50" leaves 14 for the label, which is then
    // padded to 15.
    const int labelWidth = width - int(amountText.size()) - 1;
    if (labelWidth < 1) {
        QStringList lines;
        for (const QString& line : fit(label, width, overflow)) {
            lines << line.leftJustified(width);
        }
        lines << amountText.rightJustified(width);
        return lines;
    }
    QStringList lines = fit(label, labelWidth, overflow);
    lines[0] = lines[0].leftJustified(labelWidth + 1) + amountText;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        lines[i] = lines[i].leftJustified(width);
    }
    return lines;
}

int leadingSpaces(int length, int width, Align align) {
    const int room = std::max(0, width - length);
    switch (align) {
    case Align::Left:
        return 0;
    case Align::Center:
        // An odd space falls on the right: 5 characters in 48 columns get 21 leading spaces.
        return room / 2;
    case Align::Right:
        break;
    }
    return room;
}

} // namespace receipt::layout
