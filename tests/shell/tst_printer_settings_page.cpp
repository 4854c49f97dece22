// The "Printer and receipt" page in the real shell, rendered offscreen: opened from the menu, its
// preview following the paper chosen and the shop's lines as typed, a bad address keeping the
// page open with the error under the field, and "Save" storing what the page opens with next.
#include "app_root.h"
#include "features/printer/printer_settings_state.h"
#include "run_task.h"
#include "shell/home_shell_state.h"
#include "stand_in_server.h"
#include "test_env.h"
#include "test_program.h"
#include "ui_test_support.h"

#include <QQuickItem>
#include <QQuickStyle>
#include <QtTest>

namespace {

void click(QQuickWindow* window, QQuickItem* item) {
    QVERIFY(item);
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(item));
}

// Types into the focused item, one key at a time.
void type(QQuickWindow* window, const char* text) {
    for (const char* key = text; *key; ++key) {
        QTest::keyClick(window, *key);
    }
}

// What a choice in a drop-down field does (its menu reports the index).
void choose(QObject* dropdown, int index) {
    QVERIFY(QMetaObject::invokeMethod(dropdown, "activated", Q_ARG(int, index)));
}

} // namespace

class TestPrinterSettingsPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Material")); }

    void openedFromTheMenuWithALivePreview() {
        StandInServer server;
        QVERIFY(server.start());
        TestEnv env;
        signedInBefore(env, server);
        AppRoot root(env, server.config());
        QTRY_VERIFY(root.find<HomeShellState>());
        QQuickWindow* window = root.window();

        click(window, root.find<QQuickItem>("menuButton"));
        QTRY_VERIFY(root.popupOpen("shellMenu"));
        auto* entry = root.find<QQuickItem>("menu_printer");
        QCOMPARE(entry->property("text").toString(), QStringLiteral("Printer and receipt"));
        click(window, entry);
        QTRY_VERIFY(root.popupOpen("printerSettingsPage"));
        auto* state = root.find<PrinterSettingsState>("printerSettingsState");
        auto* preview = root.find<QQuickItem>("receiptPreview");
        QVERIFY(state && preview);
        QTRY_VERIFY(preview->width() > 0 && shown(preview));
        const auto columnsShown = [preview] {
            return qvariant_cast<ReceiptPicture*>(preview->property("picture"))->columns();
        };

        // The paper: the preview's lines hold its columns, 80 mm paper drawn wider than 58 mm.
        choose(root.find("paperField"), int(PrinterSettingsState::Paper::Paper58mm));
        QCOMPARE(columnsShown(), 32);
        QTRY_COMPARE(preview->width(), preview->implicitWidth());
        const qreal narrow = preview->width();
        choose(root.find("paperField"), int(PrinterSettingsState::Paper::Paper80mm));
        QCOMPARE(columnsShown(), 48);
        QTRY_COMPARE(preview->width(), preview->implicitWidth());
        QCOMPARE(preview->width(), std::round(narrow * 80 / 58));
        QCOMPARE(root.find("paperField")->property("currentText").toString(),
                 QStringLiteral("80 mm, 48 columns"));
        QCOMPARE(root.find("previewCaption")->property("text").toString(),
                 QStringLiteral("Preview · 80 mm paper, 48 characters"));

        // The shop's name as typed is on the paper at once.
        const QImage before = state->preview()->image();
        auto* shopName = root.find<QQuickItem>("shopNameField");
        click(window, shopName);
        type(window, "Corner Shop");
        QCOMPARE(state->shopName(), QStringLiteral("Corner Shop"));
        QVERIFY(state->preview()->image() != before);

        // A network printer at a port that cannot be: "Save" keeps the page open, says why under
        // the field and keeps what was typed.
        choose(root.find("connectionKindField"), int(PrinterSettingsState::Kind::Network));
        auto* address = root.find<QQuickItem>("addressField");
        QTRY_VERIFY(shown(address));
        click(window, address);
        type(window, "192.168.1.50:70000");
        click(window, root.find<QQuickItem>("actionButton"));
        QTest::qWait(200);
        QVERIFY(root.popupOpen("printerSettingsPage"));
        QVERIFY(address->property("errorText")
                    .toString()
                    .contains(QStringLiteral("a port from 1 to 65535")));
        QCOMPARE(address->property("text").toString(), QStringLiteral("192.168.1.50:70000"));
        QCOMPARE(state->shopName(), QStringLiteral("Corner Shop"));

        // Mended, "Save" stores the settings in the shell and closes; the page opens with them.
        HomeShellState* shell = root.find<HomeShellState>();
        QVERIFY(QMetaObject::invokeMethod(address, "forceActiveFocus"));
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(window, Qt::Key_Backspace);
        }
        type(window, "9100");
        click(window, root.find<QQuickItem>("actionButton"));
        QTRY_VERIFY(!shell->printerSettingsOpen());
        QCOMPARE(shell->receiptSettings()->address(), QStringLiteral("192.168.1.50:9100"));
        QCOMPARE(shell->receiptSettings()->shopName(), QStringLiteral("Corner Shop"));
        QCOMPARE(shell->receiptSettings()->paper(), ReceiptSettings::Paper::Paper80mm);

        shell->chooseMenuEntry(QStringLiteral("printer"));
        QTRY_VERIFY(root.popupOpen("printerSettingsPage"));
        QCOMPARE(root.find("addressField")->property("text").toString(),
                 QStringLiteral("192.168.1.50:9100"));
        QCOMPARE(root.find("shopNameField")->property("text").toString(),
                 QStringLiteral("Corner Shop"));
        // Escape closes it without saving.
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!shell->printerSettingsOpen());
    }
};

OSTREL_TEST_MAIN(TestPrinterSettingsPage)
#include "tst_printer_settings_page.moc"
