// The UI kit offscreen: the gallery loads cleanly and opens every popup, the text field's default
// look and floating label, the snack-bar's timing, and the theme as QML sees it.

#include "core/snack_bar.h"
#include "ui_test_support.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// Links the static QML plugin into the program, so that "import Ostrel" in the test windows
// resolves.
Q_IMPORT_QML_PLUGIN(OstrelPlugin)

class TestUiKit : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this once before the test functions, so style and fonts are in place before the
    // first engine.
    void initTestCase() { setUpUiTests(); }

    // Each row pairs the name given to the gallery's openDemo with the objectName of the popup
    // that must then open.
    void galleryOpensEveryPopup_data() {
        QTest::addColumn<QString>("demo");
        QTest::addColumn<QString>("popup");
        QTest::newRow("dialog") << "dialog"
                                << "demoDialog";
        QTest::newRow("full-screen dialog") << "fullScreen"
                                            << "demoFullScreen";
        QTest::newRow("bottom sheet") << "sheet"
                                      << "demoSheet";
        QTest::newRow("draggable sheet") << "draggableSheet"
                                         << "demoDraggableSheet";
        QTest::newRow("menu") << "menu"
                              << "demoMenu";
        QTest::newRow("date picker") << "datePicker"
                                     << "demoDatePicker";
        QTest::newRow("notice") << "notice"
                                << "demoNotice";
    }
    void galleryOpensEveryPopup() {
        QFETCH(QString, demo);
        QFETCH(QString, popup);
        QmlWindow w(QStringLiteral("GalleryPage { objectName: \"gallery\"; anchors.fill: parent }"),
                    QSize(1280, 800));
        QObject* gallery = w.find(QStringLiteral("gallery"));
        QVERIFY2(gallery, qPrintable(w.warnings.join('\n')));
        // QML functions with untyped parameters take QVariant, so the string is passed as one to
        // match the signature.
        QMetaObject::invokeMethod(gallery, "openDemo", Q_ARG(QVariant, demo));
        QObject* opened = w.find(popup);
        QVERIFY(opened);
        // A popup reports `opened` only after its enter transition, hence the retry.
        QTRY_VERIFY(opened->property("opened").toBool());
        // A popup without content could still count as opened, so its content must also have a
        // size.
        const auto* content = opened->property("contentItem").value<QQuickItem*>();
        QVERIFY(content && content->width() > 0 && content->height() > 0);
        // Checked last, so warnings raised while opening the popup fail the test as well as those
        // from loading.
        QVERIFY2(w.warnings.isEmpty(), qPrintable(w.warnings.join('\n')));
    }

    // The draggable sheet opens at 90 % of the window, stops at 97 % when dragged up, and closes
    // when dragged well below 55 %.
    void draggableSheetFractions() {
        QmlWindow w(QStringLiteral("GalleryPage { objectName: \"gallery\"; anchors.fill: parent }"),
                    QSize(1000, 800));
        QObject* gallery = w.find(QStringLiteral("gallery"));
        QVERIFY(gallery);
        QMetaObject::invokeMethod(gallery, "openDemo",
                                  Q_ARG(QVariant, QStringLiteral("draggableSheet")));
        QObject* sheet = w.find(QStringLiteral("demoDraggableSheet"));
        QTRY_VERIFY(sheet->property("opened").toBool());
        // 90 % of the 800-high window is 720, which puts the sheet's top at y = 80.
        QCOMPARE(sheet->property("height").toReal(), 720.0);

        auto drag = [&](int dy) {
            // With the top at 80 this gives y = 94, so a drag hits the handle only while the sheet
            // stands at 90 %.
            const QPoint start(500, 800 - 720 + 14); // the handle strip at the sheet's top
            QTest::mousePress(w.window(), Qt::LeftButton, {}, start);
            // Moves in ten steps, as a real drag would: for dy = -200 the pointer goes up 20
            // pixels at a time.
            for (int i = 1; i <= 10; ++i)
                QTest::mouseMove(w.window(), start + QPoint(0, dy * i / 10), 10);
            QTest::mouseRelease(w.window(), Qt::LeftButton, {}, start + QPoint(0, dy), 10);
        };
        // Followed all the way, this would make the sheet 920 high in an 800-high window, so the
        // cap has to act.
        drag(-200);
        QTRY_COMPARE(sheet->property("fraction").toReal(), 0.97);
        // Back to 90 % so the next press lands on the handle again; at 97 % the top is at y = 24
        // and the press at 94 would fall 70 pixels below it.
        sheet->setProperty("fraction", 0.9);
        // Dragging down 500 leaves 220 of 800, about 27 %, far under the closing limit.
        drag(500);
        QTRY_VERIFY(!sheet->property("visible").toBool());
    }

    // A field without settings of its own: filled white, 14-radius light outline, and a label that
    // floats when the field has focus or text; the hint shows only while the label is up.
    void textFieldDefaults() {
        QmlWindow w(QStringLiteral(R"(
            Column {
                AppTextField { objectName: "a"; label: "Username"; hint: "Enter your username" }
                AppTextField { objectName: "b"; label: "Other" }
            })"),
                    QSize(400, 300));
        QObject* field = w.find(QStringLiteral("a"));
        QVERIFY2(field, qPrintable(w.warnings.join('\n')));
        QObject* outline = nullptr;
        QQuickItem* label = nullptr;
        QQuickItem* hint = nullptr;
        // The parts are told apart by type and text among the field's direct children. The class
        // name is compared by its start because QML types carry a generated suffix.
        for (QQuickItem* child : qobject_cast<QQuickItem*>(field)->childItems()) {
            if (QString::fromLatin1(child->metaObject()->className()).startsWith("NotchedOutline"))
                outline = child;
            else if (child->property("text") == "Username")
                label = child;
            else if (child->property("text") == "Enter your username")
                hint = child;
        }
        QVERIFY(outline && label && hint);
        QCOMPARE(outline->property("fillColor").value<QColor>(), QColor(Qt::white));
        QCOMPARE(outline->property("strokeColor").value<QColor>(), QColor(0xD9, 0xE1, 0xDC));
        QCOMPARE(outline->property("strokeWidth").toReal(), 1.0);
        QCOMPARE(outline->property("radius").toReal(), 14.0);
        QCOMPARE(label->scale(), 1.0);
        QVERIFY(!hint->isVisible());

        auto* input = field->property("input").value<QQuickItem*>();
        input->forceActiveFocus();
        // Retried because the label may still be moving to its raised size.
        QTRY_COMPARE(label->scale(), 0.75);
        QVERIFY(hint->isVisible());
        QVERIFY(outline->property("gapWidth").toReal() > 0);

        // With text and no focus the label stays up.
        input->setProperty("text", QStringLiteral("admin"));
        // Focusing the other field takes the focus away from the first.
        w.find<QQuickItem>(QStringLiteral("b"))
            ->property("input")
            .value<QQuickItem*>()
            ->forceActiveFocus();
        // A fixed wait, because nothing should change: a retrying check would pass at once, before
        // a wrongly dropping label had begun to move.
        QTest::qWait(300);
        QCOMPARE(label->scale(), 0.75);
        QCOMPARE(outline->property("strokeColor").value<QColor>(), QColor(0xD9, 0xE1, 0xDC));
    }

    // One message at a time: a new one replaces the shown one and gets its own four seconds.
    void snackBarShowsOneMessageForFourSeconds() {
        SnackBar* bar = SnackBar::instance();
        QElapsedTimer clock;
        bar->show(QStringLiteral("first"));
        // The second message comes one second into the first. If the first one's timer kept
        // running, the bar would vanish about 3 seconds after the second appeared; the check at
        // 3.5 seconds would catch that.
        QTest::qWait(1000);
        // Started just before the call, so the elapsed time covers the second message's whole
        // life.
        clock.start();
        bar->show(QStringLiteral("second"));
        QCOMPARE(bar->text(), QStringLiteral("second"));
        QTest::qWait(3500);
        QVERIFY(bar->shown());
        // Leaves until about 5 seconds for the bar to go, while the next check rules out going
        // before 4.
        QTRY_VERIFY_WITH_TIMEOUT(!bar->shown(), 1500);
        QVERIFY(clock.elapsed() >= 4000);
    }

    void snackBarHostDrawsTheMessage() {
        // The body is an empty item, so the bar found below comes from AppWindow itself.
        QmlWindow w(QStringLiteral("Item {}"), QSize(600, 400));
        QVERIFY(w.window());
        SnackBar::instance()->show(QStringLiteral("Could not open this page."));
        auto* bar = w.find<QQuickItem>(QStringLiteral("snackBar"));
        QVERIFY(bar);
        // Full opacity means any fade-in has ended.
        QTRY_VERIFY(bar->isVisible() && bar->opacity() == 1.0);
        // The bar's lower edge must lie within the 400-high window.
        QVERIFY(bar->y() + bar->height() <= 400);
        // The instance is shared by the tests, so this also leaves no message behind.
        SnackBar::instance()->dismiss();
        QTRY_VERIFY(!bar->isVisible());
    }
};

QTEST_MAIN(TestUiKit)
#include "tst_ui_kit.moc"
