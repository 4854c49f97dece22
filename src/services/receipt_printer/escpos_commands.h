#pragma once

#include <QByteArray>

class QImage;

// The ESC/POS command bytes the receipts use, one function per command.
namespace escpos {

enum class Justification { Left = 0, Center = 1, Right = 2 };
enum class QrErrorCorrection { L = 48, M = 49, Q = 50, H = 51 };

QByteArray initialize();                         // ESC @
QByteArray selectCodePage(int number);           // ESC t n
QByteArray justify(Justification justification); // ESC a n
QByteArray bold(bool on);                        // ESC E n
QByteArray characterSize(int width, int height); // GS ! n, multipliers 1-8
QByteArray feedLines(int lines);                 // ESC d n, 0-255
QByteArray cut(bool partial);                    // GS V m n: feed to the cutter, then cut

// ESC p m t1 t2: a pulse on the drawer kick connector, pin 2 or 5, times in milliseconds
// (sent in units of 2 ms, at most 510 ms).
QByteArray drawerPulse(int pin, int onMs, int offMs);

// GS k 73: a CODE128 barcode in code set B (printable ASCII, at most 253 characters, each "{"
// counting twice; the rest is left off), with its text printed below, preceded by its height and
// module width.
QByteArray code128(const QByteArray& data);

// The GS ( k sequence that stores and prints a model 2 QR code of up to 7089 bytes.
QByteArray qrCode(const QByteArray& data, int moduleDots,
                  QrErrorCorrection correction = QrErrorCorrection::M);

// GS v 0: a one-bit image (black where the image is dark), at most 65535 × 65535 dots.
QByteArray rasterImage(const QImage& image);

// DLE EOT n: the printer answers at once with one status byte
// (1 printer, 2 offline cause, 3 error cause, 4 paper roll sensor).
QByteArray realTimeStatusRequest(int n);

// GS r n: the printer answers with one status byte once the data before it is processed
// (1 paper sensor, 2 drawer kick connector).
QByteArray statusRequest(int n);

} // namespace escpos
