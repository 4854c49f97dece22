/*
 * Reads an ESC/POS byte stream as a receipt printer would and keeps the result as lines of text,
 * with cuts, drawer pulses, barcodes, QR codes and images as marked lines among them. feed()
 * collects bytes and hands them to command(), which carries out one character or command at a time
 * and tells how many bytes it used. Characters gather in buffer_ until printBuffer() decodes,
 * aligns and appends them as a line. Code table, justification, bold and size persist between
 * calls until they are changed or ESC @ resets them. Input that is not understood is noted in
 * problems_ and reading goes on.
 */
#include "escpos_paper.h"

#include <cerrno>
#include <iconv.h>

namespace {

constexpr char LF = 0x0A;
constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;
constexpr char DLE = 0x10;

// The character tables selected by ESC t n, as the command reference numbers them.
const char* charsetOfTable(int n) {
    // The names are the ones iconv_open() takes. A null result makes ESC t note a problem and
    // decode() mark every character as unreadable.
    switch (n) {
    case 0:
        return "CP437";
    case 2:
        return "CP850";
    case 16:
        return "CP1252";
    case 19:
        return "CP858";
    default:
        return nullptr;
    }
}

// Through unsigned char, because plain char may be signed: 0xE9 has to give 233, not -23.
int byteAt(const QByteArray& bytes, qsizetype at) {
    return static_cast<unsigned char>(bytes[at]);
}

} // namespace

EscPosPaper::EscPosPaper(int columns) : columns_(columns) {}

// The stream may be split anywhere, even inside a command. The result tells whether this call
// added problems, so earlier ones do not make it false, and neither does a command that is still
// incomplete.
bool EscPosPaper::feed(const QByteArray& bytes) {
    pending_ += bytes;
    const int problemsBefore = int(problems_.size());
    qsizetype at = 0;
    while (at < pending_.size()) {
        const qsizetype used = command(pending_, at);
        // Zero means the command is not complete yet. Its bytes stay at the front of pending_ and
        // are read again with the next feed.
        if (used == 0) {
            break;
        }
        at += used;
    }
    pending_.remove(0, at);
    return problems_.size() == problemsBefore;
}

QStringList EscPosPaper::text() const {
    QStringList out;
    for (const Line& line : lines_) {
        out << line.text;
    }
    return out;
}

// Returns the bytes used, or 0 if more are needed. Each case checks its length before it changes
// any state; otherwise a command split over two feeds would take effect twice.
qsizetype EscPosPaper::command(const QByteArray& b, qsizetype at) {
    const qsizetype left = b.size() - at;
    const auto need = [&](qsizetype n) {
        return left >= n;
    };
    const char c = b[at];
    if (c == LF) {
        printBuffer(true);
        return 1;
    }
    // Bytes from 0x80 up are characters of the selected table; without the cast they could compare
    // as negative and be taken for control bytes.
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
        buffer_.append(c);
        // A character that no longer fits prints the line before it.
        if (int(buffer_.size()) * width_ > columns_) {
            // With 48 columns and double width, the 25th character would need 50 columns, so the
            // first 24 are printed and the 25th starts the next line.
            const char last = buffer_.back();
            buffer_.chop(1);
            printBuffer(true);
            buffer_.append(last);
        }
        return 1;
    }
    if (c == DLE) {
        if (!need(3)) {
            return 0;
        }
        if (b[at + 1] != 0x04) {
            problems_ << QStringLiteral("unknown DLE command %1").arg(byteAt(b, at + 1));
        } else {
            // Status requests are only recorded here, by their type byte; GS r adds to the same
            // list.
            statusRequests_.append(b[at + 2]);
        }
        return 3;
    }
    if (c == ESC) {
        if (!need(2)) {
            return 0;
        }
        switch (b[at + 1]) {
        case '@':
            // Printed before the reset, so that waiting text still gets the old table, alignment
            // and size.
            printBuffer(false);
            codeTable_ = justification_ = 0;
            bold_ = false;
            width_ = height_ = 1;
            return 2;
        case 't':
            if (!need(3)) {
                return 0;
            }
            // Settings are applied when a line is printed, so a new table also covers characters
            // already in the buffer.
            codeTable_ = byteAt(b, at + 2);
            if (!charsetOfTable(codeTable_)) {
                problems_ << QStringLiteral("unknown character table %1").arg(codeTable_);
            }
            return 3;
        case 'a':
            if (!need(3)) {
                return 0;
            }
            // Takes both the number and its ASCII digit: 2 and '2' (50) each give 2, which is
            // right-aligned.
            justification_ = byteAt(b, at + 2) % 48;
            return 3;
        case 'E':
            if (!need(3)) {
                return 0;
            }
            bold_ = byteAt(b, at + 2) & 1;
            return 3;
        case 'd':
            if (!need(3)) {
                return 0;
            }
            // Ends a line in progress, then adds n empty ones: "abc" with n = 3 gives the text and
            // three blank lines.
            printBuffer(false);
            for (int i = 0; i < byteAt(b, at + 2); ++i) {
                printBuffer(true);
            }
            return 3;
        case 'p': {
            if (!need(5)) {
                return 0;
            }
            // 0 and the digit '0' (48) select pin 2, other values pin 5. The two times come in
            // units of 2 ms, so 25 means 50 ms. The buffer is not printed first, so waiting text
            // comes after this event.
            const int pin = byteAt(b, at + 2) % 48 == 0 ? 2 : 5;
            event(QStringLiteral("<drawer pin %1: %2 ms on, %3 ms off>")
                      .arg(pin)
                      .arg(byteAt(b, at + 3) * 2)
                      .arg(byteAt(b, at + 4) * 2));
            return 5;
        }
        default:
            // The length of an unknown command cannot be told, so only its two bytes are skipped
            // and any parameters are read as ordinary input.
            problems_ << QStringLiteral("unknown ESC command %1").arg(byteAt(b, at + 1));
            return 2;
        }
    }
    if (c == GS) {
        if (!need(2)) {
            return 0;
        }
        switch (b[at + 1]) {
        case '!':
            if (!need(3)) {
                return 0;
            }
            // Bits 4 to 6 hold the width less one and bits 0 to 2 the height less one: 0x11 is
            // double width and height, 0x30 is four times the width at normal height.
            width_ = ((byteAt(b, at + 2) >> 4) & 7) + 1;
            height_ = (byteAt(b, at + 2) & 7) + 1;
            return 3;
        // These three take one parameter each, which is skipped without a trace on the paper.
        case 'h':
        case 'w':
        case 'H':
            return need(3) ? 3 : 0;
        case 'r':
            if (!need(3)) {
                return 0;
            }
            statusRequests_.append(b[at + 2]);
            return 3;
        case 'V': {
            if (!need(3)) {
                return 0;
            }
            const int m = byteAt(b, at + 2);
            // The length of the command depends on m: 49 is a partial cut in 3 bytes, 66 a partial
            // cut in 4, and 65 a full cut in 4.
            const bool withFeed = m >= 65; // functions B to D carry a feed amount
            const bool partial = m == 1 || m == 49 || m == 66 || m == 98 || m == 104;
            if (withFeed && !need(4)) {
                return 0;
            }
            printBuffer(false);
            event(partial ? QStringLiteral("<partial cut>") : QStringLiteral("<cut>"));
            return withFeed ? 4 : 3;
        }
        case 'k': {
            if (!need(4)) {
                return 0;
            }
            const int m = byteAt(b, at + 2);
            // For other systems only the first three bytes are skipped, so their data is then read
            // as text.
            if (m != 73) {
                problems_ << QStringLiteral("barcode system %1 not read").arg(m);
                return 3;
            }
            const int n = byteAt(b, at + 3);
            if (!need(4 + n)) {
                return 0;
            }
            const QByteArray data = b.mid(at + 4, n);
            if (!data.startsWith("{A") && !data.startsWith("{B") && !data.startsWith("{C")) {
                problems_ << QStringLiteral("CODE128 data without its code set");
            }
            // Drops the two bytes of the code set; a literal brace is sent doubled, so "{BAB{{1"
            // reads "AB{1". Data without a code set loses its first two bytes as well.
            QByteArray readable = data.mid(2);
            readable.replace("{{", "{");
            printBuffer(false);
            event(QStringLiteral("<barcode CODE128: %1>").arg(QString::fromLatin1(readable)));
            return 4 + n;
        }
        case 'v': {
            if (!need(8)) {
                return 0;
            }
            // Both sizes come low byte first, the width in bytes of eight dots: 48 and 0 make 384
            // dots.
            const int widthBytes = byteAt(b, at + 4) + 256 * byteAt(b, at + 5);
            const int height = byteAt(b, at + 6) + 256 * byteAt(b, at + 7);
            const qsizetype size = qsizetype(widthBytes) * height;
            // Two cases share this test: a third byte other than '0' skips three bytes, while
            // incomplete image data returns 0 and waits for the rest.
            if (b[at + 2] != '0' || !need(8 + size)) {
                return b[at + 2] != '0' ? 3 : 0;
            }
            QImage image(widthBytes * 8, height, QImage::Format_Mono);
            image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < widthBytes; ++x) {
                    // Copied row by row because QImage pads each scan line to 32 bits: a row of 5
                    // bytes takes up 8. A set bit is colour 1, black.
                    image.scanLine(y)[x] = uchar(b[at + 8 + qsizetype(y) * widthBytes + x]);
                }
            }
            printBuffer(false);
            images_ << image;
            event(QStringLiteral("<image %1x%2>").arg(image.width()).arg(height));
            return 8 + size;
        }
        case '(': {
            if (!need(5)) {
                return 0;
            }
            if (b[at + 2] != 'k') {
                problems_ << QStringLiteral("unknown GS ( function %1").arg(byteAt(b, at + 2));
                return 3;
            }
            // Counts the bytes after the length field, including the two that select the code and
            // function.
            const int length = byteAt(b, at + 3) + 256 * byteAt(b, at + 4);
            if (!need(5 + length)) {
                return 0;
            }
            const QByteArray parameters = b.mid(at + 5, length); // cn fn ...
            if (parameters.size() < 2 || parameters[0] != 49) {
                problems_ << QStringLiteral("2D code other than QR");
            } else if (parameters[1] == 80) {
                // Function 80 only stores the data, without the three bytes before it; function 81
                // prints what was stored last, so it has to come after. Other QR functions are
                // skipped without a note.
                qrData_ = parameters.mid(3);
            } else if (parameters[1] == 81) {
                printBuffer(false);
                event(QStringLiteral("<qr: %1>").arg(QString::fromLatin1(qrData_)));
            }
            return 5 + length;
        }
        default:
            problems_ << QStringLiteral("unknown GS command %1").arg(byteAt(b, at + 1));
            return 2;
        }
    }
    problems_ << QStringLiteral("unexpected control byte %1").arg(byteAt(b, at));
    return 1;
}

// Line feeds pass true, so an empty buffer gives a blank line. Commands that merely end a line in
// progress pass false and add nothing when there is none.
void EscPosPaper::printBuffer(bool evenIfEmpty) {
    if (buffer_.isEmpty() && !evenIfEmpty) {
        return;
    }
    QString text = decode(buffer_);
    buffer_.clear();
    // Counted in characters of the current width: 48 columns at double width hold 24, so a text of
    // 10 leaves 14, which puts 7 spaces before it when centred and 14 when right-aligned.
    const int room = columns_ / width_ - int(text.size());
    const int lead = justification_ == 1 ? room / 2 : justification_ == 2 ? room : 0;
    // The room is negative when the width was raised after the text was buffered, as with 30
    // characters at double width; the line then starts at the left edge.
    text = QString(std::max(0, lead), u' ') + text;
    while (text.endsWith(u' ')) {
        text.chop(1);
    }
    lines_.append({text, bold_, width_, height_, false});
}

// Stored at normal size and not bold, whatever the current settings; the last value tells events
// from printed text.
void EscPosPaper::event(const QString& text) {
    lines_.append({text, false, 1, 1, true});
}

QString EscPosPaper::decode(const QByteArray& bytes) const {
    const char* charset = charsetOfTable(codeTable_);
    if (!charset) {
        // One mark per byte, so the line keeps its length and its alignment.
        return QString(bytes.size(), QChar::ReplacementCharacter);
    }
    iconv_t converter = iconv_open("UTF-8", charset);
    QString out;
    for (char byte : bytes) { // one byte at a time: one character each, undefined ones marked
        // iconv() advances the pointers and lowers the counts it is given, so they are set up
        // afresh for each byte.
        char in[1] = {byte};
        char utf8[8];
        char* inPtr = in;
        char* outPtr = utf8;
        size_t inLeft = 1;
        size_t outLeft = sizeof utf8;
        if (iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1)) {
            out += QChar::ReplacementCharacter;
        } else {
            // One byte can become several in UTF-8, such as three for the euro sign, so the length
            // is taken from how far outPtr moved.
            out += QString::fromUtf8(utf8, outPtr - utf8);
        }
    }
    iconv_close(converter);
    return out;
}

// Fills the gap so that the amount ends at the last column: "Total" and "12.00" in 48 columns get
// 38 spaces between them. The two together must fit into `columns`.
QString paperRow(const QString& label, const QString& amount, int columns) {
    return label + QString(columns - label.size() - amount.size(), u' ') + amount;
}
