/*
 * Encodes the data with libqrencode and paints each dark module as a black square on a white
 * greyscale image.
 */
#include "qr_image.h"

#include <memory>
#include <qrencode.h>

QImage qrImage(const QByteArray& data, int moduleDots) {
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(data.size()),
                          reinterpret_cast<const unsigned char*>(data.constData()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    if (!code) {
        return {};
    }
    constexpr int quietZone = 4;
    // The quiet zone counts on both sides: 25 modules at 4 dots give (25 + 8) × 4 = 132 pixels.
    const int modules = code->width + 2 * quietZone;
    const int dots = std::max(1, moduleDots);
    QImage image(modules * dots, modules * dots, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // Only the lowest bit tells dark from light; the other bits describe the module's role
            // in the symbol.
            if (!(code->data[y * code->width + x] & 1)) {
                continue;
            }
            for (int dy = 0; dy < dots; ++dy) {
                uchar* line = image.scanLine((y + quietZone) * dots + dy);
                std::fill_n(line + (x + quietZone) * dots, dots, uchar(0));
            }
        }
    }
    return image;
}
