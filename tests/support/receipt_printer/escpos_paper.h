#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// Reads ESC/POS bytes the way a receipt printer does and tells what comes out: the text on each
// line of paper (placed by its justification, in the character table the bytes select, wrapped
// where the printer would wrap it) and the events between lines: cuts, drawer pulses, QR codes,
// barcodes and images. Written from the printer command reference, independently of the app's
// encoder, so tests check what the customer reads rather than the bytes the encoder chose.
class EscPosPaper {
public:
    struct Line {
        QString text; // with the spaces the justification puts before it, none after
        bool bold = false;
        int width = 1;
        int height = 1;
        bool isEvent = false; // "<cut>", "<qr: …>" and the like, not printed text
    };

    explicit EscPosPaper(int columns = 48);

    // Reads more bytes (a job may arrive in pieces); returns false on a command it does not know.
    bool feed(const QByteArray& bytes);

    const QList<Line>& lines() const { return lines_; }
    QStringList text() const; // every line's text, events included
    const QList<QImage>& images() const { return images_; }
    QByteArray statusRequests() const { return statusRequests_; } // n of each DLE EOT n / GS r n
    QStringList problems() const { return problems_; }            // unknown or cut-off commands

private:
    qsizetype command(const QByteArray& bytes, qsizetype at); // bytes used, 0 when incomplete
    void printBuffer(bool evenIfEmpty);
    void event(const QString& text);
    QString decode(const QByteArray& bytes) const;

    int columns_;
    QByteArray pending_;
    QByteArray buffer_; // characters of the line not printed yet
    int codeTable_ = 0;
    int justification_ = 0;
    bool bold_ = false;
    int width_ = 1;
    int height_ = 1;
    QByteArray qrData_;
    QList<Line> lines_;
    QList<QImage> images_;
    QByteArray statusRequests_;
    QStringList problems_;
};

// A line of `columns` characters with `label` at its left and `amount` at its right, the way a
// receipt sets out a figure.
QString paperRow(const QString& label, const QString& amount, int columns);
