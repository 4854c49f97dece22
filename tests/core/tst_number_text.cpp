/*
 * Checks the number formatting and reading helpers against fixed tables, with no window or server
 * involved. Qt Test pairs each slot with the one of the same name ending in _data and runs it once
 * per row, so a new case is just a new row. Formatting is covered twice: full-precision text,
 * which must also read back through readDecimal, and text rounded to a whole number, plain or as
 * money. Reading is then tested alone, with accepted spellings and refused ones.
 */
#include "core/number_text.h"
#include "test_program.h"

#include <QtTest>
#include <limits>

using namespace numbertext;

class TestNumberText : public QObject {
    Q_OBJECT
private slots:
    void plainNumber_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 12000.0 << "12000.0";
        QTest::newRow("half") << 2.5 << "2.5";
        QTest::newRow("zero") << 0.0 << "0.0";
        QTest::newRow("negative fraction") << -0.5 << "-0.5";
        // Shortest digits that still identify this double: "0.3" would read back as a different
        // one, so all 17 stay.
        QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("1e20 stays plain") << 1e20 << "100000000000000000000.0";
        // The plain form ends between 1e20 and 1e21; on the small side, it ends between 1e-6 and
        // 1e-7. Exponent forms get no ".0" added.
        QTest::newRow("1e21 switches to exponent") << 1e21 << "1e+21";
        QTest::newRow("1.5e21") << 1.5e21 << "1.5e+21";
        QTest::newRow("1e-6 plain") << 1e-6 << "0.000001";
        QTest::newRow("1e-7 exponent") << 1e-7 << "1e-7";
        QTest::newRow("third") << 1.0 / 3 << "0.3333333333333333";
        QTest::newRow("negative whole") << -3.0 << "-3.0";
    }
    void plainNumber() {
        QFETCH(double, value);
        QFETCH(QString, text);
        // A refused reading becomes NaN, which equals no value in the table, so it fails the
        // comparison instead of passing as zero.
        QCOMPARE(plainNumberText(value), text);
        // Whatever the form, it reads back as the same value.
        QCOMPARE(readDecimal(text).value_or(std::numeric_limits<double>::quiet_NaN()), value);
    }

    void rounding_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("whole");
        QTest::addColumn<QString>("money");
        QTest::newRow("2.5 up") << 2.5 << "3"
                                << "UGX 3";
        // Halves go away from zero on both sides: 2.5 gives 3 and -0.5 gives -1. Adding 0.5 and
        // taking the floor would give 0 here.
        QTest::newRow("-0.5 away from zero") << -0.5 << "-1"
                                             << "UGX -1";
        // Rounding can leave a negative zero; neither text may show its minus sign.
        QTest::newRow("-0.4 to zero") << -0.4 << "0"
                                      << "UGX 0";
        QTest::newRow("12500.5") << 12500.5 << "12501"
                                 << "UGX 12,501";
        // Rounding halves to the nearest even number would give 10 here.
        QTest::newRow("10.5") << 10.5 << "11"
                              << "UGX 11";
        QTest::newRow("thousand") << 1000.0 << "1000"
                                  << "UGX 1,000";
        QTest::newRow("under a thousand") << 999.4 << "999"
                                          << "UGX 999";
        QTest::newRow("million") << 1234567.5 << "1234568"
                                 << "UGX 1,234,568";
        QTest::newRow("negative grouped") << -1234567.0 << "-1234567"
                                          << "UGX -1,234,567";
        // Larger than a 32-bit integer can hold, so the rounded value must not pass through one.
        QTest::newRow("past a billion") << 12345678901.0 << "12345678901"
                                        << "UGX 12,345,678,901";
        QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << "0"
                                   << "UGX 0";
    }
    void rounding() {
        QFETCH(double, value);
        QFETCH(QString, whole);
        QFETCH(QString, money);
        QCOMPARE(wholeNumberText(value), whole);
        QCOMPARE(moneyText(value), money);
    }

    void reading_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNumber");
        QTest::addColumn<double>("value");
        QTest::newRow("integer") << "5" << true << 5.0;
        QTest::newRow("blanks around") << "  2.5 " << true << 2.5;
        QTest::newRow("plus sign") << "+3" << true << 3.0;
        QTest::newRow("minus sign") << "-3" << true << -3.0;
        QTest::newRow("trailing point") << "5." << true << 5.0;
        QTest::newRow("leading point") << ".5" << true << 0.5;
        QTest::newRow("exponent") << "1e3" << true << 1000.0;
        QTest::newRow("signed exponent") << "2.5E-1" << true << 0.25;
        // A comma is refused outright, neither taken as a decimal point (2.5) nor skipped as a
        // separator (25).
        QTest::newRow("comma") << "2,5" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("blank") << "   " << false << 0.0;
        QTest::newRow("lone point") << "." << false << 0.0;
        QTest::newRow("inf") << "inf" << false << 0.0;
        QTest::newRow("Infinity") << "Infinity" << false << 0.0;
        QTest::newRow("nan") << "nan" << false << 0.0;
        QTest::newRow("hex") << "0x10" << false << 0.0;
        QTest::newRow("blank inside") << "1 000" << false << 0.0;
        QTest::newRow("two signs") << "+-1" << false << 0.0;
        QTest::newRow("exponent alone") << "e5" << false << 0.0;
        // Beyond the largest double, about 1.8e308: the result is no number, not infinity.
        QTest::newRow("too large") << "1e400" << false << 0.0;
        QTest::newRow("arabic-indic digits") << QString::fromUtf8("\u0665") << false << 0.0;
    }
    void reading() {
        QFETCH(QString, text);
        QFETCH(bool, isNumber);
        QFETCH(double, value);
        const auto read = readDecimal(text);
        QCOMPARE(read.has_value(), isNumber);
        // Refused rows carry 0.0 only to fill the column. The check above has already ended the
        // test on a mismatch, so the optional holds a value whenever it is dereferenced.
        if (isNumber)
            QCOMPARE(*read, value);
    }
};

OSTREL_TEST_APPLESS_MAIN(TestNumberText)
#include "tst_number_text.moc"
