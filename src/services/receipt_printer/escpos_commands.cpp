/*
 * Builds each printer command as a separate QByteArray, so callers compose a job by concatenating
 * the results. The functions keep no state: whatever a command switches on in the printer stays on
 * until a later command changes it. Numeric arguments are mostly clamped to the range of their
 * command byte, since bytes() keeps just the low eight bits of a value.
 */
#include "escpos_commands.h"

#include <QImage>
#include <algorithm>

namespace escpos {
namespace {

constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;
constexpr char DLE = 0x10;
constexpr char EOT = 0x04;

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    out.reserve(int(values.size()));
    for (int value : values) {
        out.append(char(value));
    }
    return out;
}

// A GS ( k function of the QR code symbol (cn 49) with its parameter bytes.
QByteArray qrFunction(int function, const QByteArray& parameters) {
    // The length goes low byte first and counts cn, fn and the parameters. Storing 7089 bytes adds
    // one parameter byte, so it is 7092, sent as 0xB4 0x1B.
    const int length = int(parameters.size()) + 2; // cn and fn count
    return bytes({GS, '(', 'k', length & 0xFF, (length >> 8) & 0xFF, 49, function}) + parameters;
}

} // namespace

QByteArray initialize() {
    return bytes({ESC, '@'});
}

QByteArray selectCodePage(int number) {
    return bytes({ESC, 't', std::clamp(number, 0, 255)});
}

QByteArray justify(Justification justification) {
    return bytes({ESC, 'a', int(justification)});
}

QByteArray bold(bool on) {
    return bytes({ESC, 'E', on ? 1 : 0});
}

QByteArray characterSize(int width, int height) {
    // Each multiplier is stored less one, width in the high four bits and height in the low: 2
    // wide and 3 high gives 0x12.
    return bytes({GS, '!', ((std::clamp(width, 1, 8) - 1) << 4) | (std::clamp(height, 1, 8) - 1)});
}

QByteArray feedLines(int lines) {
    return bytes({ESC, 'd', std::clamp(lines, 0, 255)});
}

QByteArray cut(bool partial) {
    // 65 and 66 are the forms that feed to the cutter first; the closing 0 adds no further feed.
    return bytes({GS, 'V', partial ? 66 : 65, 0});
}

QByteArray drawerPulse(int pin, int onMs, int offMs) {
    // Any pin other than 5 selects the pin 2 connector.
    const int connector = pin == 5 ? 1 : 0;
    return bytes(
        {ESC, 'p', connector, std::clamp(onMs / 2, 1, 255), std::clamp(offMs / 2, 1, 255)});
}

QByteArray code128(const QByteArray& data) {
    // Code set B; a "{" of the data itself is written as "{{" (the printer reads "{" as the start
    // of a code set switch).
    QByteArray payload = "{B";
    for (char c : data) {
        if (c < 0x20 || c > 0x7E) {
            continue;
        }
        const QByteArray piece = c == '{' ? QByteArray("{{") : QByteArray(1, c);
        // The limit of 255 includes the leading "{B". Checking the whole piece keeps a doubled
        // "{{" from being split at the end, which would leave a lone "{" to be read as a code set
        // switch.
        if (payload.size() + piece.size() > 255) {
            break;
        }
        payload += piece;
    }
    return bytes({GS, 'h', 80}) + bytes({GS, 'w', 2}) + bytes({GS, 'H', 2}) +
           bytes({GS, 'k', 73, int(payload.size())}) + payload;
}

QByteArray qrCode(const QByteArray& data, int moduleDots, QrErrorCorrection correction) {
    const QByteArray stored = data.left(7089);
    // The order matters: model, module size and error correction are set before the data is
    // stored, and the symbol printed last is made from that stored data.
    return qrFunction(65, bytes({50, 0})) +                         // model 2
           qrFunction(67, bytes({std::clamp(moduleDots, 1, 16)})) + // module size
           qrFunction(69, bytes({int(correction)})) +               // error correction
           qrFunction(80, bytes({48}) + stored) +                   // store the data
           qrFunction(81, bytes({48}));                             // print it
}

QByteArray rasterImage(const QImage& image) {
    const QImage mono = image.convertToFormat(QImage::Format_Grayscale8);
    // Rows are padded to whole bytes: 20 pixels take 3 bytes, and the last 4 bits stay white.
    const int widthBytes = (mono.width() + 7) / 8;
    const int height = mono.height();
    QByteArray out =
        bytes({GS, 'v', '0', 0, widthBytes & 0xFF, widthBytes >> 8, height & 0xFF, height >> 8});
    out.reserve(out.size() + widthBytes * height);
    for (int y = 0; y < height; ++y) {
        const uchar* line = mono.constScanLine(y);
        for (int byteIndex = 0; byteIndex < widthBytes; ++byteIndex) {
            int value = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int x = byteIndex * 8 + bit;
                if (x < mono.width() && line[x] < 128) {
                    // The leftmost pixel is the highest bit, so dark pixels 0 and 3 alone give
                    // 0x90.
                    value |= 0x80 >> bit;
                }
            }
            out.append(char(value));
        }
    }
    return out;
}

QByteArray realTimeStatusRequest(int n) {
    return bytes({DLE, EOT, std::clamp(n, 1, 4)});
}

QByteArray statusRequest(int n) {
    return bytes({GS, 'r', std::clamp(n, 1, 2)});
}

} // namespace escpos
