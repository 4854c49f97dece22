/*
 * Sends one print job over a serial port, opened for that job and closed when the local
 * QSerialPort goes out of scope. send() gives the print thread its own settings and bytes, so
 * sendJob() reads nothing from the connection object. The blocking waits do the writing, so no
 * event loop is needed.
 */
#include "serial_printer_connection.h"

#include <QDeadlineTimer>
#include <QSerialPort>

namespace {

QSerialPort::FlowControl flowControlOf(SerialPrinterConnection::FlowControl flowControl) {
    switch (flowControl) {
    case SerialPrinterConnection::FlowControl::None:
        return QSerialPort::NoFlowControl;
    case SerialPrinterConnection::FlowControl::Hardware:
        return QSerialPort::HardwareControl;
    case SerialPrinterConnection::FlowControl::Software:
        break;
    }
    // Software control leaves the switch by its break and is returned here.
    return QSerialPort::SoftwareControl;
}

PrintOutcome sendJob(const SerialPrinterConnection::Settings& settings, const QByteArray& job) {
    QSerialPort port;
    port.setPortName(settings.portName);
    if (!port.open(QIODevice::ReadWrite)) {
        return PrintOutcome::failure(QStringLiteral("Could not open the printer's port %1: %2")
                                         .arg(settings.portName, port.errorString()));
    }
    if (!port.setBaudRate(settings.baudRate) || !port.setDataBits(QSerialPort::Data8) ||
        !port.setParity(QSerialPort::NoParity) || !port.setStopBits(QSerialPort::OneStop) ||
        !port.setFlowControl(flowControlOf(settings.flowControl))) {
        return PrintOutcome::failure(QStringLiteral("Could not set up the printer's port %1: %2")
                                         .arg(settings.portName, port.errorString()));
    }
    // One deadline covers the whole job: if the first wait takes 7 of 10 seconds, the next has 3.
    // At 9600 baud a byte takes ten bits with its start and stop bits, so about 960 bytes leave
    // each second.
    const QDeadlineTimer deadline(settings.ioTimeout);
    port.write(job);
    // A wait may end after only part of the data has gone, hence the loop.
    while (port.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !port.waitForBytesWritten(int(deadline.remainingTime()))) {
            return PrintOutcome::failure(
                QStringLiteral("The printer did not take the receipt in time."));
        }
    }
    return PrintOutcome::success();
}

} // namespace

QFuture<PrintOutcome> SerialPrinterConnection::send(QByteArray job) {
    return runOnPrintThread(
        [settings = settings_, job = std::move(job)] { return sendJob(settings, job); });
}
