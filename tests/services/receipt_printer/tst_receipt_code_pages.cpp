// Our character tables against the system's iconv, byte by byte.
#include "services/receipt_printer/code_page.h"
#include "test_program.h"

#include <QtTest>
#include <iconv.h>

namespace {

// The character iconv reads from one byte of `charset`; nothing when the byte has none there.
std::optional<char32_t> iconvCharacter(const char* charset, unsigned char byte) {
    iconv_t converter = iconv_open("UTF-32LE", charset);
    if (converter == iconv_t(-1)) {
        return std::nullopt;
    }
    char in[1] = {char(byte)};
    char32_t out = 0;
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(&out);
    size_t inLeft = 1;
    size_t outLeft = sizeof out;
    const bool converted = iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1);
    iconv_close(converter);
    return converted && outLeft == 0 ? std::optional(out) : std::nullopt;
}

} // namespace

class TestReceiptCodePages : public QObject {
    Q_OBJECT
private slots:
    void upperHalfMatchesIconv_data() {
        QTest::addColumn<CodePage>("page");
        QTest::addColumn<QByteArray>("charset");
        QTest::newRow("CP437") << CodePage::Cp437 << QByteArray("CP437");
        QTest::newRow("CP850") << CodePage::Cp850 << QByteArray("CP850");
        QTest::newRow("CP858") << CodePage::Cp858 << QByteArray("CP858");
        QTest::newRow("CP1252") << CodePage::Cp1252 << QByteArray("CP1252");
    }

    // Every byte 0x80-0xFF reads as the same character, and that character encodes back to it.
    void upperHalfMatchesIconv() {
        QFETCH(CodePage, page);
        QFETCH(QByteArray, charset);
        QVERIFY2(iconvCharacter(charset.constData(), 'A') == U'A', "iconv lacks the charset");
        for (int byte = 0x80; byte <= 0xFF; ++byte) {
            const std::optional<char32_t> expected = iconvCharacter(charset.constData(), byte);
            const char16_t ours = codepage::characterOf(page, uchar(byte));
            const QByteArray where = charset + " byte 0x" + QByteArray::number(byte, 16);
            QVERIFY2(ours == expected.value_or(0), where.constData());
            if (expected) {
                QCOMPARE(codepage::encode(page, QString(QChar(ours))), QByteArray(1, char(byte)));
            }
        }
    }
};

OSTREL_TEST_MAIN(TestReceiptCodePages)
#include "tst_receipt_code_pages.moc"
