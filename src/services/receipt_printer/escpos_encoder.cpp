/*
 * Walks the receipt's elements in order and appends the commands for each to one byte buffer.
 * std::visit picks the Encoder overload for the element; texts and rows go through the layout
 * functions first, then through writeLines(), which adds style and alignment. Each element that
 * changes alignment or style puts it back to left and normal, so the next one can rely on that
 * starting state.
 */
#include "escpos_encoder.h"

#include "escpos_commands.h"
#include "qr_image.h"
#include "receipt_layout.h"

#include <algorithm>

namespace {

using namespace receipt;

escpos::Justification justificationOf(Align align) {
    switch (align) {
    case Align::Left:
        return escpos::Justification::Left;
    case Align::Center:
        return escpos::Justification::Center;
    case Align::Right:
        break;
    }
    return escpos::Justification::Right;
}

class Encoder {
public:
    explicit Encoder(const PrinterProfile& profile) : profile_(profile) {
        // Initialising resets the printer's settings, so the code page has to be selected after
        // it.
        out_ = escpos::initialize() + escpos::selectCodePage(profile.codePageNumber());
    }

    void operator()(const Text& text) {
        // Wide characters take more columns: at 48 columns and width 2, the text is fitted to 24
        // characters.
        const int width = layout::columnsAt(profile_.columns, text.style.width);
        writeLines(layout::fit(text.text, width, text.overflow), text.align, text.style);
    }
    void operator()(const Row& row) {
        const int width = layout::columnsAt(profile_.columns, row.style.width);
        // Always left-aligned, because layout::row() already pads the amount out to the right
        // edge.
        writeLines(layout::row(row.label, row.amount, width, row.overflow), Align::Left, row.style);
    }
    void operator()(const Separator& separator) {
        writeLines({QString(profile_.columns, separator.character)}, Align::Left, {});
    }
    void operator()(const Barcode& barcode) {
        // The line feed ends the barcode's line, so the return to left alignment happens at the
        // start of a line, where the printer accepts it.
        out_ += escpos::justify(escpos::Justification::Center) +
                escpos::code128(barcode.data.toLatin1()) + '\n' +
                escpos::justify(escpos::Justification::Left);
    }
    void operator()(const QrCode& qr) {
        out_ += escpos::justify(escpos::Justification::Center);
        if (profile_.qrMode == QrMode::Native) {
            // The native command gets the profile's module size as it is; only the raster path
            // shrinks a code to the paper.
            out_ += escpos::qrCode(qr.data, profile_.qrModuleDots);
        } else if (const QImage image = fittedQrImage(qr.data); !image.isNull()) {
            // Data that does not fit in a QR code gives a null image, and then nothing is printed
            // for this element.
            out_ += escpos::rasterImage(image);
        }
        out_ += escpos::justify(escpos::Justification::Left);
    }
    void operator()(const Feed& feed) { out_ += escpos::feedLines(feed.lines); }
    void operator()(const Cut& cut) { out_ += escpos::cut(cut.partial); }
    void operator()(const DrawerPulse&) {
        out_ += escpos::drawerPulse(profile_.drawerPin, profile_.drawerPulseOnMs,
                                    profile_.drawerPulseOffMs);
    }

    QByteArray bytes() const { return out_; }

private:
    void writeLines(const QStringList& lines, Align align, const Style& style) {
        const bool styled = style.bold || style.width != 1 || style.height != 1;
        // Alignment is sent before any text because the printer only obeys it at the start of a
        // line. For the same reason it is restored after the last line feed.
        if (align != Align::Left) {
            out_ += escpos::justify(justificationOf(align));
        }
        if (styled) {
            out_ += escpos::bold(style.bold) + escpos::characterSize(style.width, style.height);
        }
        for (const QString& line : lines) {
            out_ += codepage::encode(profile_.codePage, line) + '\n';
        }
        if (styled) {
            out_ += escpos::bold(false) + escpos::characterSize(1, 1);
        }
        if (align != Align::Left) {
            out_ += escpos::justify(escpos::Justification::Left);
        }
    }

    // The largest modules (up to the profile's) that keep the code within the paper.
    QImage fittedQrImage(const QByteArray& data) const {
        // With 384 dots and a code of 109 modules including its quiet zone, 4 dots need 436 and
        // are too wide, while 3 need 327 and are used. A null image ends the search at once, since
        // the module size does not change whether the data fits.
        for (int dots = std::max(1, profile_.qrModuleDots); dots > 1; --dots) {
            QImage image = qrImage(data, dots);
            if (image.isNull() || image.width() <= profile_.dotsPerLine) {
                return image;
            }
        }
        return qrImage(data, 1);
    }

    // Held by reference, so the profile must outlive the encoder; encodeEscPos() uses both within
    // one call.
    const PrinterProfile& profile_;
    QByteArray out_;
};

} // namespace

QByteArray encodeEscPos(const receipt::Document& document, const PrinterProfile& profile) {
    Encoder encoder(profile);
    for (const receipt::Element& element : document.elements()) {
        // The encoder is passed as an lvalue, so the same buffer grows from element to element.
        std::visit(encoder, element);
    }
    return encoder.bytes();
}
