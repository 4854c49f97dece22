// What a receipt printer puts on paper from the encoder's bytes, read back by an independent
// ESC/POS reader: lines at each paper width, character tables, codes, cuts and drawer pulses.
#include "escpos_paper.h"
#include "services/receipt_printer/escpos_encoder.h"
#include "test_program.h"

#include <QtTest>

using namespace receipt;

// Builds small receipts, encodes them with encodeEscPos and has an EscPosPaper read the bytes
// back, so that the tests compare what would be seen on paper and not just byte strings. A data
// row holds a document and the lines expected from it; its test picks or adjusts a PrinterProfile,
// encodes, requires an empty list of problems from the reader and then compares the text. The
// reader is given nothing but the paper's width and the job, so the character table in use has to
// come from the job itself. The metatype declarations let documents and profiles travel as data
// columns.
Q_DECLARE_METATYPE(receipt::Document)
Q_DECLARE_METATYPE(PrinterProfile)

namespace {

// Any count other than 32 or 42 gives the 80 mm profile, so a new width in the data rows needs its
// own branch here, or its expected lines would be measured against the wrong paper.
PrinterProfile profileOf(int columns) {
    PrinterProfile profile = columns == 32   ? PrinterProfile::paper58mm()
                             : columns == 42 ? PrinterProfile::paper80mmWideFont()
                                             : PrinterProfile::paper80mm();
    return profile;
}

// The reader gets its width from the same profile as the encoder; with two different widths, a
// line that fits one could overrun the other.
EscPosPaper printed(const Document& document, const PrinterProfile& profile) {
    EscPosPaper paper(profile.columns);
    paper.feed(encodeEscPos(document, profile));
    return paper;
}

QString spaces(int count) {
    return QString(count, u' ');
}

} // namespace

class TestEscPosEncoder : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs a slot once for each row of the slot named like it with _data added, so the two
    // names must change together.
    void linesFitThePaper_data();
    void linesFitThePaper();
    void textUsesTheProfilesCharacterTable_data();
    void textUsesTheProfilesCharacterTable();
    void qrCodeCarriesItsWholeData_data();
    void qrCodeCarriesItsWholeData();
    void rasterQrCodeFitsThePaper_data();
    void rasterQrCodeFitsThePaper();
    void paperActions_data();
    void paperActions();
};

void TestEscPosEncoder::linesFitThePaper_data() {
    QTest::addColumn<int>("columns");
    QTest::addColumn<Document>("document");
    QTest::addColumn<QStringList>("paper");

    // 39 characters long: too much for 32 columns, but short enough to leave 9 of 48 free. The
    // wrap, cut and fit cases below rest on that length.
    const QString milk = QStringLiteral("Fresh whole milk long life 500ml carton");
    for (int columns : {32, 42, 48}) {
        const QByteArray at = QByteArray::number(columns) + " columns: ";
        // Label and amount take 9 + 5 = 14 characters, and the gap takes the rest: 18 spaces on 32
        // columns, 28 on 42 and 34 on 48.
        QTest::newRow(at + "amount right-aligned at the line's end")
            << columns << Document().row(QStringLiteral("Sugar 1kg"), QStringLiteral("4,500"))
            << QStringList{QStringLiteral("Sugar 1kg") + spaces(columns - 14) + "4,500"};
        QTest::newRow(at + "separator across the line")
            << columns << Document().separator() << QStringList{QString(columns, u'-')};
        // An odd space is left on the right when centring, as the division rounds down: (32 - 11)
        // / 2 gives 10 in front, and (48 - 11) / 2 gives 18. Nothing is expected after the text,
        // so padding on the right would fail the row.
        QTest::newRow(at + "centred and right-aligned text")
            << columns
            << Document()
                   .text(QStringLiteral("Ostrel Shop"), Align::Center)
                   .text(QStringLiteral("Thank you"), Align::Right)
            << QStringList{spaces((columns - 11) / 2) + "Ostrel Shop",
                           spaces(columns - 9) + "Thank you"};
        // A double-width character takes two columns, so 32 columns hold 16 characters. TOTAL and
        // 12,500 use 11 of them, which leaves a gap of 5; on 42 columns the gap is 21 - 11 = 10.
        QTest::newRow(at + "double-width total has half the line")
            << columns
            << Document().row(QStringLiteral("TOTAL"), QStringLiteral("12,500"), {true, 2, 2})
            << QStringList{QStringLiteral("TOTAL") + spaces(columns / 2 - 11) + "12,500"};
    }
    // The amount and one space before it take 6 of the 32 columns. The 26 left are filled exactly
    // by "Fresh whole milk long life", so the wrap falls between words and the amount still ends
    // at the edge.
    QTest::newRow("32 columns: long name wraps under itself, amount on its first line")
        << 32 << Document().row(milk, QStringLiteral("2,000"))
        << QStringList{QStringLiteral("Fresh whole milk long life 2,000"),
                       QStringLiteral("500ml carton")};
    QTest::newRow("32 columns: long name cut")
        << 32 << Document().row(milk, QStringLiteral("2,000"), {}, Overflow::Cut)
        << QStringList{QStringLiteral("Fresh whole milk long life 2,000")};
    // 39 for the name, 4 spaces and 5 for the amount make 48.
    QTest::newRow("48 columns: the same name fits")
        << 48 << Document().row(milk, QStringLiteral("2,000"))
        << QStringList{milk + spaces(4) + "2,000"};
    // The long word first moves to a line of its own, and the space before it is dropped. It is
    // then split at the paper's width, 42 + 8 = 50.
    QTest::newRow("42 columns: a word longer than the line is broken")
        << 42 << Document().text(QStringLiteral("Item: ") + QString(50, u'x'))
        << QStringList{QStringLiteral("Item:"), QString(42, u'x'), QString(8, u'x')};
    // The cut is at the column and not at a word: the first 32 characters happen to end right
    // after "500ml".
    QTest::newRow("32 columns: text cut instead of wrapped")
        << 32 << Document().text(milk, Align::Left, {}, Overflow::Cut)
        << QStringList{milk.left(32)};
    QTest::newRow("32 columns: an amount with no room beside the label gets its own line")
        << 32 << Document().row(QStringLiteral("Total"), QString(40, u'9'))
        << QStringList{QStringLiteral("Total"), QString(32, u'9')};
    // The literal is in two pieces because a hex escape takes in every hex digit that follows:
    // "\x1bd" would be one character and not ESC and a "d". ESC d feeds paper and GS V cuts it, so
    // a name passed through unfiltered would work the printer. The letters stay in the text; just
    // the control bytes go.
    QTest::newRow("control bytes in a name print as nothing, never as commands")
        << 32 << Document().text(QStringLiteral("Soap\x1b") + "d\x1dV")
        << QStringList{QStringLiteral("SoapdV")};
    QTest::newRow("empty text is an empty line")
        << 48 << Document().text({}).text(QStringLiteral("x"))
        << QStringList{QString(), QStringLiteral("x")};
}

void TestEscPosEncoder::linesFitThePaper() {
    QFETCH(int, columns);
    QFETCH(Document, document);
    QFETCH(QStringList, paper);
    const EscPosPaper printedPaper = printed(document, profileOf(columns));
    // Checked before the text, so that a malformed command is reported as such and not as a
    // puzzling difference between lines.
    QCOMPARE(printedPaper.problems(), QStringList());
    QCOMPARE(printedPaper.text(), paper);
}

// The text is what the receipt asks for, the paper what can be read afterwards; they differ where
// the table lacks a character. The raw bytes are given too, since the same é is 0x82 in three of
// these tables and 0xE9 in CP1252.
void TestEscPosEncoder::textUsesTheProfilesCharacterTable_data() {
    QTest::addColumn<CodePage>("page");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("paper");
    QTest::addColumn<QByteArray>("bytes"); // the text as it goes to the printer

    const QString euro = QStringLiteral("Café 5 €");
    QTest::newRow("CP858 has the euro sign at 0xD5")
        << CodePage::Cp858 << euro << euro << QByteArray("Caf\x82 5 \xD5");
    QTest::newRow("CP1252 has it at 0x80")
        << CodePage::Cp1252 << euro << euro << QByteArray("Caf\xE9 5 \x80");
    QTest::newRow("CP850 lacks it")
        << CodePage::Cp850 << euro << QStringLiteral("Café 5 ?") << QByteArray("Caf\x82 5 ?");
    QTest::newRow("CP437 lacks it")
        << CodePage::Cp437 << euro << QStringLiteral("Café 5 ?") << QByteArray("Caf\x82 5 ?");
    // The emoji takes two UTF-16 units in a QString but must give a single question mark, so
    // encoding has to go by whole characters.
    QTest::newRow("a character no table has prints as ?")
        << CodePage::Cp858 << QStringLiteral("Paid ✓ 😀") << QStringLiteral("Paid ? ?")
        << QByteArray("Paid ? ?");
    QTest::newRow("box drawing in CP437")
        << CodePage::Cp437 << QStringLiteral("╔═╗ ½") << QStringLiteral("╔═╗ ½")
        << QByteArray("\xC9\xCD\xBB \xAB");
}

void TestEscPosEncoder::textUsesTheProfilesCharacterTable() {
    QFETCH(CodePage, page);
    QFETCH(QString, text);
    QFETCH(QString, paper);
    QFETCH(QByteArray, bytes);
    PrinterProfile profile;
    profile.codePage = page;
    const QByteArray job = encodeEscPos(Document().text(text), profile);
    // The newline joined to the bytes makes sure that the text ends the line, with nothing between
    // them. On failure the whole job is shown in hex.
    QVERIFY2(job.contains(bytes + '\n'), job.toHex(' ').constData());
    EscPosPaper printedPaper(profile.columns);
    printedPaper.feed(job);
    QCOMPARE(printedPaper.problems(), QStringList());
    QCOMPARE(printedPaper.text(), QStringList{paper});
}

void TestEscPosEncoder::qrCodeCarriesItsWholeData_data() {
    QTest::addColumn<int>("size");
    // The store function's length (data + 3) crosses a byte boundary at 253 data bytes.
    for (int size : {1, 252, 253, 255, 256, 1000}) {
        // The length goes out low byte first: 252 + 3 = 255 is FF 00, 253 + 3 = 256 is 00 01, and
        // 1000 + 3 = 1003 is EB 03. A lost high byte would make the printer take the rest of the
        // data for text.
        QTest::newRow(QByteArray::number(size) + " bytes") << size;
    }
}

void TestEscPosEncoder::qrCodeCarriesItsWholeData() {
    QFETCH(int, size);
    QByteArray data;
    // Cycling through A to Z makes a dropped or shifted stretch visible, which one repeated
    // character would show only by its length.
    for (int i = 0; i < size; ++i) {
        data.append(char('A' + i % 26));
    }
    // The text behind the code shows that the reader is back in step once the data has ended.
    const EscPosPaper paper =
        printed(Document().qrCode(data).text(QStringLiteral("after")), PrinterProfile());
    QCOMPARE(paper.problems(), QStringList());
    QCOMPARE(paper.text(), (QStringList{"<qr: " + QString::fromLatin1(data) + ">", "after"}));
}

void TestEscPosEncoder::rasterQrCodeFitsThePaper_data() {
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("size");
    QTest::newRow("58 mm, short link") << 32 << 40;
    QTest::newRow("58 mm, long data shrinks the modules") << 32 << 600;
    QTest::newRow("80 mm, long data") << 48 << 600;
}

void TestEscPosEncoder::rasterQrCodeFitsThePaper() {
    QFETCH(int, columns);
    QFETCH(int, size);
    PrinterProfile profile = profileOf(columns);
    // Here the code is sent as a picture, so its size in dots is the encoder's concern and has to
    // be fitted to the paper.
    profile.qrMode = QrMode::Raster;
    const EscPosPaper paper =
        printed(Document().qrCode(QByteArray(size, 'q')).text(QStringLiteral("after")), profile);
    QCOMPARE(paper.problems(), QStringList());
    QCOMPARE(paper.images().size(), 1);
    const QImage image = paper.images().first();
    QVERIFY2(image.width() <= profile.dotsPerLine, qPrintable(QString::number(image.width())));
    // 21 modules is the side of the smallest QR code, so at one dot a module no valid code is
    // lower. The width may exceed the height, but not the reverse.
    QVERIFY(image.height() >= 21 && image.height() <= image.width());
    // Dark modules inside a white quiet zone.
    QCOMPARE(image.pixelIndex(0, 0), 0);
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // A dark dot has index 1 and a white one 0, so the sum is the number of dark dots.
            dark += image.pixelIndex(x, y);
        }
    }
    const int area = image.width() * image.height();
    // A blank picture would give 0 and an inverted one more than half. For 200 x 200 dots, the
    // count must lie between 5,000 and 20,000.
    QVERIFY2(dark > area / 8 && dark < area / 2, qPrintable(QString::number(dark)));
    QCOMPARE(paper.text().last(), QStringLiteral("after"));
}

void TestEscPosEncoder::paperActions_data() {
    QTest::addColumn<Document>("document");
    QTest::addColumn<PrinterProfile>("profile");
    QTest::addColumn<QStringList>("paper");

    // Both times are ones the command can carry, so they should come back unchanged, unlike those
    // of longPulse.
    PrinterProfile pin5;
    pin5.drawerPin = 5;
    pin5.drawerPulseOnMs = 50;
    pin5.drawerPulseOffMs = 500;
    PrinterProfile longPulse;
    longPulse.drawerPulseOnMs = 900;
    longPulse.drawerPulseOffMs = 0;

    QTest::newRow("drawer on pin 2 with the profile's pulse")
        << Document().drawerPulse() << PrinterProfile()
        << QStringList{"<drawer pin 2: 100 ms on, 200 ms off>"};
    QTest::newRow("drawer on pin 5")
        << Document().drawerPulse() << pin5 << QStringList{"<drawer pin 5: 50 ms on, 500 ms off>"};
    // The command has one byte for each time, in steps of 2 ms. 900 ms is therefore held to 255 x
    // 2 = 510, and 0 is raised to one step.
    QTest::newRow("pulse times kept within what the command carries")
        << Document().drawerPulse() << longPulse
        << QStringList{"<drawer pin 2: 510 ms on, 2 ms off>"};
    QTest::newRow("text, feed, then full cut")
        << Document().text(QStringLiteral("Bye")).feed(2).cut() << PrinterProfile()
        << QStringList{"Bye", "", "", "<cut>"};
    QTest::newRow("partial cut") << Document().cut(true) << PrinterProfile()
                                 << QStringList{"<partial cut>"};
    // In CODE128 data a { starts a code set selection, so a literal one is sent doubled and read
    // back as one. The paper's text has an empty line after a barcode, which a QR code does not
    // leave.
    QTest::newRow("barcode, a { in its data included")
        << Document().barcode(QStringLiteral("INV-{42}")) << PrinterProfile()
        << QStringList{"<barcode CODE128: INV-{42}>", ""};
    // The length is one byte, at most 255, and the code set selection takes 2. That leaves 253 for
    // doubled braces: 126 pairs use 252, and the odd byte stays unused, as half a pair would be a
    // broken escape.
    QTest::newRow("barcode data cut to what the command carries, never inside a {{")
        << Document().barcode(QString(300, u'{')) << PrinterProfile()
        << QStringList{"<barcode CODE128: " + QString(126, u'{') + ">", ""};
}

void TestEscPosEncoder::paperActions() {
    QFETCH(Document, document);
    QFETCH(PrinterProfile, profile);
    QFETCH(QStringList, paper);
    // The profile comes from the row and not from a column count, as pin and pulse times are part
    // of what is tested.
    const EscPosPaper printedPaper = printed(document, profile);
    QCOMPARE(printedPaper.problems(), QStringList());
    QCOMPARE(printedPaper.text(), paper);
}

OSTREL_TEST_MAIN(TestEscPosEncoder)
#include "tst_escpos_encoder.moc"
