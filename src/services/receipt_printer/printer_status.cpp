/*
 * Turns the printer's status bytes into flags, and the flags into messages for the user. request()
 * and fromRealTimeAnswers() belong together: the answers are read by position, in the order the
 * requests were sent. The other two readers each take a single byte and fill in only what it
 * reports, leaving the remaining flags false.
 */
#include "printer_status.h"

#include "escpos_commands.h"

namespace {

bool bit(unsigned char value, int index) {
    return (value >> index) & 1;
}

// Every real-time status byte has bits 1 and 4 set and bits 0 and 7 clear.
bool isRealTimeStatusByte(unsigned char value) {
    // The mask 0x93 picks bits 0, 1, 4 and 7: 0x1A passes, while 0x00 or 0xFF from a silent or
    // noisy line does not.
    return (value & 0x93) == 0x12;
}

} // namespace

QByteArray PrinterStatus::request() {
    return escpos::realTimeStatusRequest(1) + escpos::realTimeStatusRequest(2) +
           escpos::realTimeStatusRequest(4);
}

std::optional<PrinterStatus> PrinterStatus::fromRealTimeAnswers(const QByteArray& answers) {
    if (answers.size() != answerSize) {
        return std::nullopt;
    }
    const auto printer = static_cast<unsigned char>(answers[0]);
    const auto offlineCause = static_cast<unsigned char>(answers[1]);
    const auto paperSensor = static_cast<unsigned char>(answers[2]);
    if (!isRealTimeStatusByte(printer) || !isRealTimeStatusByte(offlineCause) ||
        !isRealTimeStatusByte(paperSensor)) {
        return std::nullopt;
    }
    PrinterStatus status;
    status.drawerSignalHigh = bit(printer, 2);
    status.offline = bit(printer, 3);
    status.coverOpen = bit(offlineCause, 2);
    // Either byte can report the end of the paper. The sensor uses two bits together, so 0x72
    // means out and 0x1E means nearly out.
    status.paperOut = bit(offlineCause, 5) || (bit(paperSensor, 5) && bit(paperSensor, 6));
    status.paperNearEnd = bit(paperSensor, 2) && bit(paperSensor, 3);
    return status;
}

std::optional<PrinterStatus> PrinterStatus::fromPaperSensor(unsigned char answer) {
    // This also turns away real-time status bytes, which have bit 4 set. Of the accepted values,
    // 0x03 means nearly out and 0x0C means out.
    if (answer & 0x90) { // bits 4 and 7 are always clear
        return std::nullopt;
    }
    PrinterStatus status;
    status.paperNearEnd = bit(answer, 0) && bit(answer, 1);
    status.paperOut = bit(answer, 2) && bit(answer, 3);
    return status;
}

std::optional<PrinterStatus> PrinterStatus::fromDrawerConnector(unsigned char answer) {
    if (answer & 0x90) {
        return std::nullopt;
    }
    PrinterStatus status;
    status.drawerSignalHigh = bit(answer, 0);
    return status;
}

QString PrinterStatus::problem() const {
    // The specific causes come first, since a printer without paper or with an open cover may also
    // report itself offline.
    if (paperOut) {
        return QStringLiteral("The printer is out of paper.");
    }
    if (coverOpen) {
        return QStringLiteral("The printer's cover is open.");
    }
    if (offline) {
        return QStringLiteral("The printer is offline.");
    }
    return {};
}

QStringList PrinterStatus::warnings() const {
    // Left out once the paper has run out, because problem() already reports that.
    if (paperNearEnd && !paperOut) {
        return {QStringLiteral("The printer's paper is nearly out.")};
    }
    return {};
}
