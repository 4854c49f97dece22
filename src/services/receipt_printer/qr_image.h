#pragma once

#include <QByteArray>
#include <QImage>

// A QR code drawn as a picture, for printers whose own QR command garbles codes and for the
// driver mode: black modules of `moduleDots` × `moduleDots` pixels inside the quiet zone of four
// modules. A null image when the data does not fit in a QR code.
QImage qrImage(const QByteArray& data, int moduleDots);
