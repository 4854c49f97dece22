// Texts written into shared blocks read exactly as QString::fromUtf8 reads them, and behave as
// texts of their own: one kept alone outlives its block's other texts and its writer, and a
// change to one never shows in another.
#include "services/text_block.h"
#include "test_program.h"

#include <QtTest>
#include <vector>

class TestTextBlock : public QObject {
    Q_OBJECT
private slots:
    void readsAsFromUtf8_data() {
        QTest::addColumn<QByteArray>("utf8");
        QTest::newRow("ascii") << QByteArray("Sugar 1 kg");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("accents") << QByteArray("\xC3\x89"
                                               "clair");
        QTest::newRow("outside the basic plane") << QByteArray("Tea \xF0\x9F\x8D\xB5 cup");
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF"
                                                       "abc");
        QTest::newRow("bad sequence") << QByteArray("ab\xC3(\xFF"
                                                    "cd");
        QTest::newRow("cut short at the end") << QByteArray("abc\xE2\x82");
        QTest::newRow("longer than a block")
            << QByteArray(int(TextBlockWriter::blockUnits) + 10, 'x');
    }
    void readsAsFromUtf8() {
        QFETCH(QByteArray, utf8);
        TextBlockWriter writer;
        const QString before = writer.add("first", 5);
        const QString text = writer.add(utf8.constData(), utf8.size());
        const QString after = writer.add("last", 4);
        const QString expected = QString::fromUtf8(utf8);
        QCOMPARE(text, expected);
        QCOMPARE(text.size(), expected.size());
        QCOMPARE(text.isNull(), expected.isNull());
        QCOMPARE(QStringView(text.utf16(), text.size() + 1).back(), u'\0');
        QCOMPARE(before, QStringLiteral("first"));
        QCOMPARE(after, QStringLiteral("last"));
        QVERIFY(writer.add(nullptr, 0).isNull());
    }

    // Thousands of texts over many blocks; every block's texts then go but a few, which must stay
    // whole, be changed without touching each other, and grow.
    void textsOutliveTheirBlockMates() {
        std::vector<QString> kept;
        {
            TextBlockWriter writer;
            std::vector<QString> all;
            for (int i = 0; i < 20000; ++i) {
                const QByteArray text = "product " + QByteArray::number(i);
                all.push_back(writer.add(text.constData(), text.size()));
            }
            for (int i = 0; i < 20000; i += 4999) {
                kept.push_back(all[size_t(i)]);
            }
            QString copy = all[1];
            copy.replace(0, 7, QStringLiteral("PRODUCT"));
            QCOMPARE(copy, QStringLiteral("PRODUCT 1"));
            QCOMPARE(all[1], QStringLiteral("product 1"));
            QCOMPARE(all[2], QStringLiteral("product 2"));
        }
        QCOMPARE(kept.size(), size_t(5));
        for (size_t i = 0; i < kept.size(); ++i) {
            QCOMPARE(kept[i], QStringLiteral("product %1").arg(i * 4999));
        }
        // The last text of a block (its only reference left) grows in place.
        kept[1] += QStringLiteral(" and more");
        QCOMPARE(kept[1], QStringLiteral("product 4999 and more"));
        QCOMPARE(kept[2], QStringLiteral("product 9998"));
    }
};

OSTREL_TEST_APPLESS_MAIN(TestTextBlock)
#include "tst_text_block.moc"
