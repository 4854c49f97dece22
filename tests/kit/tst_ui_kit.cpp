// The UI kit offscreen: the gallery loads cleanly and opens every popup, the text field's default
// look and floating label, the snack-bar's timing, the theme as the controls draw it, busy buttons,
// the app bar's icons and text that looks like markup.

#include "kit/app_theme.h"
#include "kit/snack_bar.h"
#include "test_program.h"
#include "ui_test_support.h"

#include <QtTest>

namespace {
// The colour an IconButton draws its icon in.
QColor iconColourOf(const QObject* button) {
    // Without an icon item the result is an invalid QColor, which fails the caller's comparison
    // instead of crashing. The button itself must not be null.
    const auto* icon = button->property("contentItem").value<QQuickItem*>();
    return icon ? icon->property("color").value<QColor>() : QColor();
}
} // namespace

// Most tests load a QML snippet into a QmlWindow, look items up by objectName and finish by
// requiring that no QML warnings were collected. SnackBar::instance() is shared by the tests, so a
// test that shows a message has it dismissed or waits for it to go before it ends.
class TestUiKit : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs initTestCase once, before the other slots, so the set-up is in place when the
    // first window is made.
    void initTestCase() { setUpUiTests(); }

    // The first column is the name handed to the gallery's openDemo(), the second the objectName
    // of the popup it should open.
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
        // An untyped parameter of a QML function is a QVariant to the meta-object system, so the
        // string has to be wrapped or the call finds no match.
        QMetaObject::invokeMethod(gallery, "openDemo", Q_ARG(QVariant, demo));
        QObject* opened = w.find(popup);
        QVERIFY(opened);
        // A popup's opened turns true only once its enter transition has ended, hence the polling.
        QTRY_VERIFY(opened->property("opened").toBool());
        const auto* content = opened->property("contentItem").value<QQuickItem*>();
        // A popup whose content collapsed to nothing would still report that it is open, so its
        // size is checked as well.
        QVERIFY(content && content->width() > 0 && content->height() > 0);
        QVERIFY2(w.warnings.isEmpty(), qPrintable(w.warnings.join('\n')));
    }

    // Segments share the width they are given when the widest fits (else keep their own widths
    // and scroll); the selected one shows its own icon, a tick only when it has none.
    void segments_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("equal");
        // Three segments share 380 as about 126.7 each. At 120 each share would be 40, less than
        // the widest segment needs.
        QTest::newRow("wide: equal shares") << 380 << true;
        QTest::newRow("narrow: own widths") << 120 << false;
    }
    void segments() {
        QFETCH(int, width);
        QFETCH(bool, equal);
        QmlWindow w(QStringLiteral(R"(
            SegmentedButtons {
                objectName: "segments"; width: %1
                segments: [{ label: "Receive", icon: "add" }, { label: "Remove", icon: "remove" },
                           { label: "Count" }]
                onActivated: index => currentIndex = index
            })")
                        .arg(width),
                    QSize(400, 200));
        QObject* segments = w.find(QStringLiteral("segments"));
        QVERIFY2(segments, qPrintable(w.warnings.join('\n')));
        // Looks the segment up anew on each call, so the wait below can poll until the last one
        // exists.
        auto segment = [&](int i) {
            return w.find<QQuickItem>(QStringLiteral("segment%1").arg(i));
        };
        QTRY_VERIFY(segment(2));
        // The width the control would like to have, whatever width it was given.
        const double natural = segments->property("implicitWidth").toDouble();
        double sum = 0;
        for (int i = 0; i < 3; ++i) {
            sum += segment(i)->width();
            // QCOMPARE compares doubles with a small tolerance, so a third of 380 needs no exact
            // match.
            if (equal)
                QCOMPARE(segment(i)->width(), width / 3.0);
            else
                QCOMPARE(segment(i)->width(), segment(i)->implicitWidth());
        }
        // With equal shares the segments fill the given width exactly. With their own widths they
        // add up to the control's implicit width, leaving no room for gaps between them.
        QCOMPARE(sum, equal ? double(width) : natural);
        // Scrolling is on only when the segments do not fit.
        QCOMPARE(segments->property("interactive").toBool(), !equal);

        // Gives the name of the segment's first visible icon, or an empty string if it shows none.
        // The class is matched by its start because QML adds a generated suffix to the class names
        // of its types.
        auto iconOf = [&](int i) {
            for (QQuickItem* child : segment(i)->findChildren<QQuickItem*>()) {
                if (QString::fromLatin1(child->metaObject()->className()).startsWith("AppIcon") &&
                    child->isVisible())
                    return child->property("name").toString();
            }
            return QString();
        };
        QCOMPARE(iconOf(0), QStringLiteral("add"));
        QCOMPARE(iconOf(1), QStringLiteral("remove"));
        QCOMPARE(iconOf(2), QString());
        // "Count" has no icon of its own, so selecting it must bring up the tick, while the first
        // segment keeps its own icon.
        segments->setProperty("currentIndex", 2);
        QTRY_COMPARE(iconOf(2), QStringLiteral("check"));
        QCOMPARE(iconOf(0), QStringLiteral("add"));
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
        // 90 % of the 800-pixel window is 720, which puts the sheet's top edge at y = 80.
        QCOMPARE(sheet->property("height").toReal(), 720.0);

        // The start point is fixed at y = 94, so it meets the handle only while the sheet is at 90
        // %. The move is sent in ten steps with short delays, as a drag and not a jump;
        // multiplying before dividing keeps the integer steps even.
        auto drag = [&](int dy) {
            const QPoint start(500, 800 - 720 + 14); // the handle strip at the sheet's top
            QTest::mousePress(w.window(), Qt::LeftButton, {}, start);
            for (int i = 1; i <= 10; ++i)
                QTest::mouseMove(w.window(), start + QPoint(0, dy * i / 10), 10);
            QTest::mouseRelease(w.window(), Qt::LeftButton, {}, start + QPoint(0, dy), 10);
        };
        // Unlimited, 200 pixels up would make the sheet 920 high, or 1.15 of the window, so the
        // result shows the upper limit at work.
        drag(-200);
        QTRY_COMPARE(sheet->property("fraction").toReal(), 0.97);
        // At 97 % the sheet's top is at y = 24 and the handle is no longer under the drag's start
        // point. Going back to 90 % puts it there again.
        sheet->setProperty("fraction", 0.9);
        // 720 - 500 leaves 220 pixels, about 0.28 of the window and well below the closing limit.
        drag(500);
        // A popup stays visible until its exit transition has ended, so this waits for the sheet
        // to be gone and not just closing.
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
        // The parts are direct child items of the field. The outline is known by its type and the
        // two texts by their wording, so label and hint must differ.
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
        // At full size the label rests inside the field, where the hint would overlap it; that is
        // why the hint is hidden.
        QCOMPARE(label->scale(), 1.0);
        QVERIFY(!hint->isVisible());

        auto* input = field->property("input").value<QQuickItem*>();
        // The field wraps its text input, and it is the input that has to take the focus.
        input->forceActiveFocus();
        // Polled, because the label shrinks to three quarters over time.
        QTRY_COMPARE(label->scale(), 0.75);
        QVERIFY(hint->isVisible());
        // The raised label sits on the outline, which opens a gap for it.
        QVERIFY(outline->property("gapWidth").toReal() > 0);

        // With text and no focus the label stays up.
        input->setProperty("text", QStringLiteral("admin"));
        // Focusing the second field takes the focus from the first, so that only its text can hold
        // the label up.
        w.find<QQuickItem>(QStringLiteral("b"))
            ->property("input")
            .value<QQuickItem*>()
            ->forceActiveFocus();
        // A fixed wait, because the label is already at 0.75: a polling check would pass at once,
        // before a wrong move back down could show.
        QTest::qWait(300);
        QCOMPARE(label->scale(), 0.75);
        // Without focus the outline is back in its resting colour, though the label is still up.
        QCOMPARE(outline->property("strokeColor").value<QColor>(), QColor(0xD9, 0xE1, 0xDC));
    }

    // Busy beats `enabled` however the owner sets it: pressing a busy button twice starts nothing,
    // and once busy ends the owner's own `enabled` applies again.
    void busyButtonIgnoresClicks_data() {
        // Each body needs an item named "owner" with a clicks counter and a finishBusy() function,
        // and a button whose objectName is given in the second column.
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("button");
        QTest::newRow("full-screen dialog action") << R"(
            FullScreenDialog {
                objectName: "owner"; visible: true; title: "Edit"; actionText: "Save"
                actionEnabled: true; actionBusy: true
                property int clicks: 0
                onActionTriggered: clicks++
                function finishBusy() { actionBusy = false }
            })"
                                                   << "actionButton";
        // Here enabled is bound by the owner and stays true throughout. Busy must win without
        // breaking that binding, or the button would not come back afterwards.
        QTest::newRow("button with an enabled binding") << R"(
            Item {
                objectName: "owner"; anchors.fill: parent
                property bool allowed: true
                property bool working: true
                property int clicks: 0
                function finishBusy() { working = false }
                FilledButton {
                    objectName: "button"; x: 20; y: 20; text: "Save"
                    enabled: parent.allowed; busy: parent.working
                    onClicked: parent.clicks++
                }
            })"
                                                        << "button";
        // Two things hold this button back, its parent and its own busy state. finishBusy()
        // enables the parent while the button is still busy and only then ends busy, so a button
        // that stored its enabled value at the start could stay off.
        QTest::newRow("busy from the start inside a disabled parent") << R"(
            Item {
                objectName: "owner"; anchors.fill: parent; enabled: false
                property int clicks: 0
                function finishBusy() { enabled = true; inner.busy = false }
                TextButton {
                    id: inner
                    objectName: "button"; x: 20; y: 20; text: "Save"; busy: true
                    onClicked: parent.clicks++
                }
            })"
                                                                      << "button";
    }
    void busyButtonIgnoresClicks() {
        QFETCH(QString, body);
        QFETCH(QString, button);
        QmlWindow w(body, QSize(600, 400));
        QObject* owner = w.find(QStringLiteral("owner"));
        QVERIFY2(owner, qPrintable(w.warnings.join('\n')));
        auto* target = w.find<QQuickItem>(button);
        QVERIFY(target);
        // The clicks go to a position in the window, so the button has to be on screen first.
        QTRY_VERIFY(shown(target));
        // Only the dialog has this property; for a plain Item the index is -1 and there is nothing
        // to wait for. An open dialog has finished its transition, so the button's position has
        // settled.
        if (owner->metaObject()->indexOfProperty("opened") >= 0)
            QTRY_VERIFY(owner->property("opened").toBool());
        // isEnabled() gives the effective state, with the parents' included.
        QVERIFY(!target->isEnabled());
        QTest::mouseClick(w.window(), Qt::LeftButton, {}, centreOf(target));
        QTest::mouseClick(w.window(), Qt::LeftButton, {}, centreOf(target));
        QCOMPARE(owner->property("clicks").toInt(), 0);

        QMetaObject::invokeMethod(owner, "finishBusy");
        QTRY_VERIFY(target->isEnabled());
        // The same click at the same button now counts once. This also shows that the earlier
        // clicks were aimed correctly and that none of them was kept for later.
        QTest::mouseClick(w.window(), Qt::LeftButton, {}, centreOf(target));
        QCOMPARE(owner->property("clicks").toInt(), 1);
        QVERIFY2(w.warnings.isEmpty(), qPrintable(w.warnings.join('\n')));
    }

    // Icon buttons on an app bar (its own, and a full-screen dialog's close button) are drawn in
    // the theme's app-bar ink; elsewhere, or with a colour of their own, they keep theirs.
    void appBarIconsUseTheInk() {
        QmlWindow w(QStringLiteral(R"(
            Column {
                width: 600
                AppBar {
                    width: 600; title: "Title"
                    leading: IconButton { objectName: "leading"; iconName: "menu" }
                    IconButton { objectName: "action"; iconName: "sync" }
                    IconButton { objectName: "ownColour"; iconName: "close"; iconColor: "white" }
                }
                IconButton { objectName: "elsewhere"; iconName: "edit" }
                FullScreenDialog { visible: true; title: "Edit" }
            })"),
                    QSize(600, 400));
        // The expected colours come from the theme; the check on the next line pins the ink itself
        // to one value.
        const ThemeData t = AppTheme::buildLight();
        QCOMPARE(t.appBarForeground.rgba(), 0xFF17211Bu);
        // iconColourOf() reads through the pointer it gets, so a page that failed to load should
        // be reported here with its warnings.
        QVERIFY2(w.find(QStringLiteral("action")), qPrintable(w.warnings.join('\n')));
        QCOMPARE(iconColourOf(w.find(QStringLiteral("leading"))), t.appBarForeground);
        QCOMPARE(iconColourOf(w.find(QStringLiteral("action"))), t.appBarForeground);
        QCOMPARE(iconColourOf(w.find(QStringLiteral("ownColour"))), QColor(Qt::white));
        // Outside an app bar the button falls back to the theme's ordinary icon colour, so the ink
        // must not leak out of the bar.
        QCOMPARE(iconColourOf(w.find(QStringLiteral("elsewhere"))), t.onSurfaceVariant);
        // This button is made by the dialog itself and does not appear in the snippet above.
        QObject* close = w.find(QStringLiteral("closeButton"));
        QVERIFY(close);
        QCOMPARE(iconColourOf(close), t.appBarForeground);
        QVERIFY2(w.warnings.isEmpty(), qPrintable(w.warnings.join('\n')));
    }

    // The theme's settings for app bars, cards, fields and buttons are what the controls use.
    void themeReachesTheControls() {
        // The layout's spacing is 0, so a gap between the two cards could come only from their
        // margins.
        QmlWindow w(QStringLiteral(R"(
            ColumnLayout {
                width: 400
                spacing: 0
                AppBar { objectName: "bar"; Layout.fillWidth: true; title: "Title" }
                AppCard { objectName: "first"; Layout.fillWidth: true; implicitHeight: 40 }
                AppCard { objectName: "second"; Layout.fillWidth: true; implicitHeight: 40 }
                AppTextField { objectName: "field"; Layout.fillWidth: true; label: "Name" }
                FilledButton { objectName: "button"; text: "Save" }
            })"),
                    QSize(400, 400));
        // Expected values are read from the theme rather than written out, so a control with a
        // number of its own shows up once the theme changes.
        const ThemeData t = AppTheme::buildLight();
        auto* bar = w.find<QQuickItem>(QStringLiteral("bar"));
        QVERIFY2(bar, qPrintable(w.warnings.join('\n')));
        QCOMPARE(bar->property("elevation").toInt(), t.appBarElevation);
        QCOMPARE(bar->property("color").value<QColor>(), t.appBarBackground);
        QCOMPARE(bar->property("foreground").value<QColor>(), t.appBarForeground);

        auto* first = w.find<QQuickItem>(QStringLiteral("first"));
        auto* second = w.find<QQuickItem>(QStringLiteral("second"));
        QCOMPARE(first->property("elevation").toInt(), t.cardElevation);
        QCOMPARE(first->property("margin").toInt(), t.cardMargin);
        QCOMPARE(first->property("color").value<QColor>(), t.cardColor);
        // Without margins of their own, cards touch their neighbours.
        QCOMPARE(second->y(), first->y() + first->height());
        // Starting at 0 and filling the full 400 shows that there are no side margins either.
        QCOMPARE(first->x(), 0.0);
        QCOMPARE(first->width(), 400.0);

        auto* field = w.find<QQuickItem>(QStringLiteral("field"));
        QCOMPARE(field->property("filled").toBool(), t.fieldFilled);
        QCOMPARE(field->property("dense").toBool(), t.fieldDense);
        QCOMPARE(field->property("labelFloats").toBool(), t.fieldLabelFloats);
        // QCOMPARE wants the same type on both sides, hence the conversion from the theme's whole
        // number.
        QCOMPARE(field->height(), qreal(t.fieldHeight));

        // Material 3 buttons are pills.
        QCOMPARE(t.materialGeneration, 3);
        auto* button = w.find<QQuickItem>(QStringLiteral("button"));
        auto* background = button->property("background").value<QQuickItem*>();
        // A radius of half the height makes both ends full half circles, whatever the button's
        // height is.
        QCOMPARE(background->property("radius").toReal(), background->height() / 2);
        QVERIFY2(w.warnings.isEmpty(), qPrintable(w.warnings.join('\n')));
    }

    // A field whose theme settings are switched off: no fill, the dense height, and a label that
    // stays inside as a placeholder and gives way to the text.
    void textFieldSettingsOff() {
        QmlWindow w(QStringLiteral(R"(
            AppTextField {
                objectName: "field"; width: 300
                label: "Name"; filled: false; dense: true; labelFloats: false
            })"),
                    QSize(400, 200));
        auto* field = w.find<QQuickItem>(QStringLiteral("field"));
        QVERIFY2(field, qPrintable(w.warnings.join('\n')));
        // The dense height, as against the theme's usual 56.
        QCOMPARE(field->height(), 48.0);
        QQuickItem* outline = nullptr;
        QQuickItem* label = nullptr;
        for (QQuickItem* child : field->childItems()) {
            if (QString::fromLatin1(child->metaObject()->className()).startsWith("NotchedOutline"))
                outline = child;
            else if (child->property("text") == "Name")
                label = child;
        }
        QVERIFY(outline && label);
        // No fill means fully transparent; the colour channels do not matter.
        QCOMPARE(outline->property("fillColor").value<QColor>().alpha(), 0);
        auto* input = field->property("input").value<QQuickItem*>();
        input->forceActiveFocus();
        // The label is expected not to move, so there is no change to poll for. The wait gives a
        // label that wrongly floats time to do so.
        QTest::qWait(300);
        QCOMPARE(label->scale(), 1.0);
        QVERIFY(label->isVisible());
        input->setProperty("text", QStringLiteral("Ann"));
        // With floating off the label has nowhere else to go, so any text in the field hides it.
        QVERIFY(!label->isVisible());
        // No label sits on the outline, so it stays unbroken.
        QCOMPARE(outline->property("gapWidth").toReal(), 0.0);
    }

    // One message at a time: a new one replaces the shown one and gets its own four seconds.
    void snackBarShowsOneMessageForFourSeconds() {
        SnackBar* bar = SnackBar::instance();
        QElapsedTimer clock;
        bar->show(QStringLiteral("first"));
        QTest::qWait(1000);
        // Started just before the second message, so the time measured covers its whole stay.
        clock.start();
        bar->show(QStringLiteral("second"));
        QCOMPARE(bar->text(), QStringLiteral("second"));
        // 3.5 seconds into the second message is 4.5 seconds after the first. A timer still
        // running from the first message would have hidden the bar by now.
        QTest::qWait(3500);
        QVERIFY(bar->shown());
        // Waits until about 5 seconds after the second message; the check below then rules out
        // that it went too early.
        QTRY_VERIFY_WITH_TIMEOUT(!bar->shown(), 1500);
        QVERIFY(clock.elapsed() >= 4000);
    }

    // Text from the shop's data that looks like markup shows as typed: no tag is obeyed. Read as
    // markup, the <img> would be fetched (Qt warns that it cannot open it) and "Tea" drawn bold.
    void markupLookingTextShowsAsTyped() {
        // The markup uses single quotes because it is pasted into a double-quoted QML string
        // below.
        const QString typed = QStringLiteral("<img src='file:///nonexistent/logo.png'><b>Tea</b>");
        QmlWindow w(QStringLiteral(R"(
            Column {
                id: owner
                property string typed: "%1"
                AppText { text: owner.typed }
                FilledButton { text: owner.typed }
                ExtendedFab { text: owner.typed; iconName: "add" }
                AppMenuItem { text: owner.typed; detail: owner.typed; width: 600 }
                AppBadge { text: owner.typed }
                AppChip { text: owner.typed }
                OverlayNotice { message: owner.typed; visible: true }
                Item {
                    width: 600; height: 40
                    AppToolTip { text: owner.typed; Component.onCompleted: open() }
                }
            })")
                        .arg(typed),
                    QSize(800, 600));
        SnackBar::instance()->show(typed);
        // Every text item showing it, popups (the tooltip opens after its delay) included.
        const auto showing = [&] {
            int count = 0;
            // A std::function, because the lambda has to call itself by name to walk down the item
            // tree.
            const std::function<void(QQuickItem*)> visit = [&](QQuickItem* item) {
                // The comparison adds 1 or 0. QQuickText is the class behind QML's Text, so items
                // built on it count as well.
                count += item->inherits("QQuickText") && item->property("text") == typed;
                for (QQuickItem* child : item->childItems())
                    visit(child);
            };
            visit(w.window()->contentItem());
            return count;
        };
        // One each for the text, the two buttons, the badge, the chip, the notice, the tooltip and
        // the snack-bar, and two for the menu item, which shows the string as text and as detail:
        // ten together.
        QTRY_COMPARE(showing(), 10);
        SnackBar::instance()->dismiss();
        QVERIFY2(w.warnings.isEmpty(), qPrintable(w.warnings.join('\n')));
    }

    // The page is an empty Item, so the bar found here does not come from the page's own QML. The
    // test checks that it fades in fully, lies in the lower half of the window and goes away when
    // dismissed.
    void snackBarHostDrawsTheMessage() {
        QmlWindow w(QStringLiteral("Item {}"), QSize(600, 400));
        QVERIFY(w.window());
        SnackBar::instance()->show(QStringLiteral("Could not open this page."));
        auto* bar = w.find<QQuickItem>(QStringLiteral("snackBar"));
        QVERIFY(bar);
        QTRY_VERIFY(bar->isVisible() && bar->opacity() == 1.0);
        // Scene coordinates start at the window's top: the bar's lower edge must not pass 400 and
        // its upper edge must not rise above the middle, 200.
        QVERIFY(bar->mapToScene({0, bar->height()}).y() <= 400);
        QVERIFY(bar->mapToScene({0, 0}).y() >= 200);
        SnackBar::instance()->dismiss();
        QTRY_VERIFY(!bar->isVisible());
    }

    // The mouse wheel scrolls a list inside a full-screen dialog. The overlay drops a wheel turn
    // whose topmost item lies outside the open dialog, and the snack-bar host once covered the
    // whole window above it.
    void wheelScrollsInsideAFullScreenDialog() {
        QmlWindow w(QStringLiteral(R"(
            Item {
                FullScreenDialog {
                    title: "Long list"
                    Component.onCompleted: open()
                    ListView {
                        objectName: "longList"
                        anchors.fill: parent
                        model: 200
                        delegate: AppText { required property int index; text: "Row " + index }
                    }
                }
            })"),
                    QSize(600, 400));
        auto* list = w.find<QQuickItem>(QStringLiteral("longList"));
        QVERIFY(list);
        // The list has to be laid out before its centre is taken, or the wheel would turn at the
        // wrong place.
        QTRY_VERIFY(shown(list) && list->height() > 100);
        const QPointF at = list->mapToScene({list->width() / 2, list->height() / 2});
        for (int turn = 0; turn < 6; ++turn) {
            // An angle delta of 120 is one notch of an ordinary wheel; negative turns it towards
            // the user, which moves the list down and makes contentY grow.
            QWheelEvent wheel(at, w.window()->mapToGlobal(at.toPoint()), {}, {0, -120},
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            // Sent to the window and not to the list, so that the event passes the overlay and
            // whatever lies on top, as a real one does.
            QCoreApplication::sendEvent(w.window(), &wheel);
        }
        // The view may move over several frames, so the position is polled.
        QTRY_VERIFY(list->property("contentY").toDouble() > 0);
    }

    // A message with an action shows its button; a click hides the message and runs the action
    // once. The next message without one drops the button and the action.
    void snackBarActionRunsOnce() {
        QmlWindow w(QStringLiteral("Item {}"), QSize(600, 400));
        SnackBar* snack = SnackBar::instance();
        // The actions hold a reference to this local, so none may stay in the shared snack-bar
        // after the test. Replacing the message below drops the last one.
        int runs = 0;
        snack->show(QStringLiteral("The printer is out of paper."), QStringLiteral("Print again"),
                    [&runs] { ++runs; });
        auto* button = w.find<QQuickItem>(QStringLiteral("snackBarAction"));
        auto* bar = w.find<QQuickItem>(QStringLiteral("snackBar"));
        QVERIFY(button && bar);
        QTRY_VERIFY(bar->opacity() == 1.0 && button->isVisible());
        // The button's right edge must lie within the bar's, so a long message cannot push it out.
        QVERIFY(button->mapToScene({0, 0}).x() + button->width() <=
                bar->mapToScene({0, 0}).x() + bar->width());
        QTest::mouseClick(w.window(), Qt::LeftButton, {}, centreOf(button));
        QCOMPARE(runs, 1);
        QVERIFY(!snack->shown());
        // The click has used the action up, so triggering it again directly must do nothing.
        snack->triggerAction();
        QCOMPARE(runs, 1);

        // This action is never clicked: the plain message right after it must discard it along
        // with its label.
        snack->show(QStringLiteral("first"), QStringLiteral("Undo"), [&runs] { ++runs; });
        snack->show(QStringLiteral("second"));
        QCOMPARE(snack->actionText(), QString());
        QTRY_VERIFY(!button->isVisible());
        // Calls past the hidden button, to show that the action itself is gone and not only its
        // button.
        snack->triggerAction();
        QCOMPARE(runs, 1);
        snack->dismiss();
    }
};

OSTREL_TEST_MAIN(TestUiKit)
#include "tst_ui_kit.moc"
