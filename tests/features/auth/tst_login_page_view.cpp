// The sign-in screen's view, offscreen: layouts and their breakpoints, the password field and its
// eye button, and the state kept across a change of layout.

#include "capture_server.h"
#include "features/auth/login_page_state.h"
#include "services/api_client.h"
#include "services/platform/preferences.h"
#include "test_program.h"
#include "ui_test_support.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
// `testApi` is not defined here: each test passes it in when it creates the window, null where no
// sign-in takes place. The object name lets tests find the page and reach its state.
const QString loginPage =
    QStringLiteral("LoginPage { objectName: \"page\"; anchors.fill: parent; api: testApi }");

// The keys go to the window and so to the item that has the focus; focus the field first. Only
// Latin-1 text works, since toLatin1() turns other characters into 0.
void typeText(QWindow* window, const QString& text) {
    for (QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}
// Passes null through, so a field that was not found shows up as a null input for the caller to
// check. The `input` property holds the inner item that takes the focus and the text.
QObject* inputOf(QObject* field) {
    return field ? field->property("input").value<QObject*>() : nullptr;
}
// An item's rectangle in window coordinates; for a text, the lines it draws.
QRectF sceneRect(const QQuickItem* item) {
    // A text may draw more lines than its item is high: with a height of 20 and a contentHeight of
    // 34 the rectangle is 34 high, which is what exposes an overflow. The item must not be null.
    qreal height = item->height();
    // indexOfProperty() gives -1 for an item without contentHeight, such as a card, which then
    // keeps its plain height.
    if (item->metaObject()->indexOfProperty("contentHeight") >= 0)
        height = qMax(height, item->property("contentHeight").toReal());
    return item->mapRectToScene(QRectF(0, 0, item->width(), height));
}
// Allows half a pixel on each side for fractional positions: against an outer bottom of 100, an
// inner bottom of 100.4 passes and 100.6 does not.
bool inside(const QRectF& inner, const QRectF& outer) {
    return outer.adjusted(-0.5, -0.5, 0.5, 0.5).contains(inner);
}
} // namespace

// Each test loads the real page in a window of a chosen size and finds items by object name. The
// layout tests pass a null client and only measure; the resize test uses a client that gets no
// answer, to hold the page busy. Geometry is compared in window coordinates, because the items
// compared have different parents.
class TestLoginPageView : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<Preferences> preferences;
    MemoryTokenStore tokens;

    // A client whose requests hang (a silent server) until `timeout`, so an attempt stays busy.
    std::unique_ptr<ApiClient> hangingClient(const CaptureServer& silent,
                                             std::chrono::milliseconds timeout) {
        // Used with the server declared before the client and the client before the window, so the
        // page goes first when the test ends.
        return std::make_unique<ApiClient>(tokens, *preferences, silent.config(timeout));
    }

private slots:
    // The shared UI setup comes first, before a window is created.
    void initTestCase() {
        setUpUiTests();
        preferences = std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs.ini")));
    }

    // Two separate limits, each tested on both sides: a width of 900 selects the wide layout, and
    // a height below 760 makes its panel compact.
    void layout_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<bool>("compactPanel");
        // The last value is not checked in this row, since the panel is examined only in the wide
        // layout.
        QTest::newRow("899 wide: narrow") << QSize(899, 800) << false << false;
        QTest::newRow("900 wide: wide") << QSize(900, 800) << true << false;
        QTest::newRow("759 high: compact panel") << QSize(1280, 759) << true << true;
        QTest::newRow("760 high: full panel") << QSize(1280, 760) << true << false;
    }
    void layout() {
        QFETCH(QSize, size);
        QFETCH(bool, wide);
        QFETCH(bool, compactPanel);
        QmlWindow w(loginPage, size,
                    {{QStringLiteral("testApi"), QVariant::fromValue<QObject*>(nullptr)}});
        // Without a window nothing below can be looked up, so the test stops here and prints the
        // QML warnings as the reason.
        QVERIFY2(w.window(), qPrintable(w.warnings.join('\n')));

        QCOMPARE(shown(w.find(QStringLiteral("wideLayout"))), wide);
        QCOMPARE(shown(w.find(QStringLiteral("narrowLayout"))), !wide);
        QObject* form = w.find(QStringLiteral("loginForm"));
        QVERIFY(form);
        // The form is in its full variant beside the panel, compact on the narrow layout's card.
        QCOMPARE(form->property("compact").toBool(), !wide);
        QCOMPARE(textOf(w.find(QStringLiteral("formTitle"))),
                 wide ? QStringLiteral("Welcome back") : QStringLiteral("Sign in to continue"));
        if (wide) {
            QObject* panel = w.find(QStringLiteral("featurePanel"));
            QCOMPARE(panel->property("compact").toBool(), compactPanel);
            QCOMPARE(
                w.find(QStringLiteral("panelHeading"))->property("font").value<QFont>().pixelSize(),
                compactPanel ? 37 : 48);
        }
        // Six in both layouts: the cards of the layout not in use must not be counted on top.
        QCOMPARE(w.findAll(QStringLiteral("featureCard")).size(), 6);
        // A QML warning, such as a broken binding, fails the test even when the values above were
        // right.
        QVERIFY2(w.warnings.isEmpty(), qPrintable(w.warnings.join('\n')));
    }

    // Near the wide breakpoint the panel is crowded: the cards' texts stay inside their cards
    // (growing them or ending in an ellipsis), the cards stay above the platform notes, and the
    // compact panel uses the smaller type.
    void featureCardsKeepTheirText_data() {
        // `compact` follows the height in the wide layout, so 700 gives true and 760 false; the
        // narrow layout's cards are expected in the full type.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("compact");
        QTest::newRow("900x700") << QSize(900, 700) << true;
        QTest::newRow("900x800") << QSize(900, 800) << false;
        QTest::newRow("1000x760") << QSize(1000, 760) << false;
        QTest::newRow("1280x800") << QSize(1280, 800) << false;
        QTest::newRow("1280x700") << QSize(1280, 700) << true;
        QTest::newRow("narrow 420x860") << QSize(420, 860) << false;
    }
    void featureCardsKeepTheirText() {
        QFETCH(QSize, size);
        QFETCH(bool, compact);
        QmlWindow w(loginPage, size,
                    {{QStringLiteral("testApi"), QVariant::fromValue<QObject*>(nullptr)}});
        QVERIFY2(w.window(), qPrintable(w.warnings.join('\n')));
        const QList<QObject*> cards = w.findAll(QStringLiteral("featureCard"));
        QCOMPARE(cards.size(), 6);
        // Titles and descriptions are matched to cards by index, which relies on findAll()
        // returning the three lists in the same order.
        const QList<QObject*> titles = w.findAll(QStringLiteral("featureTitle"));
        const QList<QObject*> descriptions = w.findAll(QStringLiteral("featureDescription"));
        QCOMPARE(titles.size(), 6);
        QCOMPARE(descriptions.size(), 6);
        for (int i = 0; i < 6; ++i) {
            const QRectF card = sceneRect(qobject_cast<QQuickItem*>(cards[i]));
            for (QObject* text : {titles[i], descriptions[i]}) {
                const QRectF drawn = sceneRect(qobject_cast<QQuickItem*>(text));
                QVERIFY2(inside(drawn, card),
                         qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 leaves its card %6,%7 %8x%9")
                                        .arg(text->property("text").toString())
                                        .arg(drawn.x())
                                        .arg(drawn.y())
                                        .arg(drawn.width())
                                        .arg(drawn.height())
                                        .arg(card.x())
                                        .arg(card.y())
                                        .arg(card.width())
                                        .arg(card.height())));
            }
            QCOMPARE(cards[i]->property("compact").toBool(), compact);
            QCOMPARE(titles[i]->property("font").value<QFont>().pixelSize(), compact ? 13 : 14);
        }
        // The grid is compared with the notes only from the wide breakpoint up.
        if (size.width() >= 900) {
            const QRectF grid = sceneRect(w.find<QQuickItem>(QStringLiteral("featureGrid")));
            const QRectF notes = sceneRect(w.find<QQuickItem>(QStringLiteral("platformNotes")));
            QVERIFY(grid.bottom() <= notes.top());
        }
        QVERIFY2(w.warnings.isEmpty(), qPrintable(w.warnings.join('\n')));
    }

    // The narrow column is the window less 20 pixels of margin on each side.
    void featureColumns_data() {
        // The rows give the window's width, not the column's: 369 less 40 is 329, one pixel short
        // of two columns, and 370 gives 330.
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("columns");
        QTest::newRow("329 column: one per row") << 369 << 1;
        QTest::newRow("330 column: two per row") << 370 << 2;
    }
    void featureColumns() {
        QFETCH(int, windowWidth);
        QFETCH(int, columns);
        QmlWindow w(loginPage, QSize(windowWidth, 860),
                    {{QStringLiteral("testApi"), QVariant::fromValue<QObject*>(nullptr)}});
        auto* flow = w.find<QQuickItem>(QStringLiteral("featureFlow"));
        QVERIFY(flow);
        // 40.0 makes the expected value a double, because QCOMPARE needs both sides to have the
        // same type.
        QCOMPARE(flow->width(), windowWidth - 40.0);
        const QList<QObject*> cards = w.findAll(QStringLiteral("featureCard"));
        QCOMPARE(cards.size(), 6);
        auto* first = qobject_cast<QQuickItem*>(cards[0]);
        auto* second = qobject_cast<QQuickItem*>(cards[1]);
        if (columns == 2) {
            QCOMPARE(second->y(), first->y());
            // Two cards share the row with a gap of 11 between them: (330 - 11) / 2 is 159.5,
            // which a layout may place as 159 or 160, hence the tolerance of 1.
            QVERIFY(qAbs(first->width() - (flow->width() - 11) / 2) <= 1); // layouts round
        } else {
            QVERIFY(second->y() > first->y());
            QCOMPARE(first->width(), flow->width());
        }
    }

    void passwordFieldAndEyeButton() {
        QmlWindow w(loginPage, QSize(1280, 800),
                    {{QStringLiteral("testApi"), QVariant::fromValue<QObject*>(nullptr)}});
        QObject* field = w.find(QStringLiteral("passwordField"));
        auto* input = qobject_cast<QQuickItem*>(inputOf(field));
        auto* eye = w.find<QQuickItem>(QStringLiteral("eyeButton"));
        QVERIFY(input && eye);

        // typeText() sends its keys to the focused item, so the field needs the focus first.
        input->forceActiveFocus();
        typeText(w.window(), QStringLiteral(" pw 1"));
        // Five characters typed, the blanks included, give five bullets.
        QCOMPARE(input->property("displayText").toString(), QString(5, QChar(0x2022)));
        QCOMPARE(eye->property("tooltip").toString(), QStringLiteral("Show password"));

        // Hovering shows the tooltip after its delay.
        QTest::mouseMove(w.window(), centreOf(eye));
        // The page may hold several tooltips. The eye button's is picked by its parent or by its
        // text, so the search has to come before the click that changes the text to "Hide
        // password".
        QObject* tip = nullptr;
        for (QObject* candidate : w.findAll(QStringLiteral("tooltip")))
            if (candidate->parent() == eye || candidate->property("text") == "Show password")
                tip = candidate;
        QVERIFY(tip);
        // The tooltip object exists before it is visible, so this waits for the delay to pass.
        QTRY_VERIFY(tip->property("visible").toBool());
        QCOMPARE(tip->property("text").toString(), QStringLiteral("Show password"));

        QTest::mouseClick(w.window(), Qt::LeftButton, {}, centreOf(eye));
        QCOMPARE(input->property("displayText").toString(), QStringLiteral(" pw 1"));
        QCOMPARE(eye->property("tooltip").toString(), QStringLiteral("Hide password"));
        // The same tooltip object changes its text with the button; it is not looked up again.
        QCOMPARE(tip->property("text").toString(), QStringLiteral("Hide password"));

        auto* state =
            w.find(QStringLiteral("page"))->property("pageState").value<LoginPageState*>();
        QCOMPARE(state->password(), QStringLiteral(" pw 1"));
        QVERIFY(state->passwordVisible());
    }

    // Text typed, busy, error and password visibility survive a resize across 900 pixels.
    void stateKeptAcrossResize() {
        CaptureServer silent(true);
        // 1500 ms has to cover the resize and the first check while the attempt is busy; after
        // that the timeout produces the error the later checks need.
        auto api = hangingClient(silent, std::chrono::milliseconds(1500));
        QmlWindow w(loginPage, QSize(1280, 800),
                    {{QStringLiteral("testApi"), QVariant::fromValue<QObject*>(api.get())}});
        auto* state =
            w.find(QStringLiteral("page"))->property("pageState").value<LoginPageState*>();
        QVERIFY(state);

        auto* user = qobject_cast<QQuickItem*>(inputOf(w.find(QStringLiteral("usernameField"))));
        user->forceActiveFocus();
        typeText(w.window(), QStringLiteral(" admin "));
        // Tab moves the focus to the password field, so the next text lands there.
        QTest::keyClick(w.window(), Qt::Key_Tab);
        typeText(w.window(), QStringLiteral("admin123"));
        QTest::mouseClick(w.window(), Qt::LeftButton, {},
                          centreOf(w.find<QQuickItem>(QStringLiteral("eyeButton"))));
        auto* password =
            qobject_cast<QQuickItem*>(inputOf(w.find(QStringLiteral("passwordField"))));
        // Gives the field the focus again after the click on the eye button, so that Return
        // reaches it and submits.
        password->forceActiveFocus();
        QTest::keyClick(w.window(), Qt::Key_Return);
        QVERIFY(state->busy());

        // 800 is below the breakpoint of 900, so the page changes to the narrow layout while the
        // attempt is still running.
        w.window()->resize(800, 800);
        QTRY_VERIFY(shown(w.find(QStringLiteral("narrowLayout"))));
        // Looks the items up afresh on each call, since a pointer taken before a resize may belong
        // to the other layout. The displayText comparison shows that the password is still
        // visible: hidden, it would be bullets. A failed comparison leaves only the lambda; the
        // test is marked as failed and carries on.
        auto check = [&](bool busy, bool error) {
            QCOMPARE(textOf(inputOf(w.find(QStringLiteral("usernameField")))),
                     QStringLiteral(" admin "));
            QCOMPARE(textOf(inputOf(w.find(QStringLiteral("passwordField")))),
                     QStringLiteral("admin123"));
            QCOMPARE(inputOf(w.find(QStringLiteral("passwordField")))
                         ->property("displayText")
                         .toString(),
                     QStringLiteral("admin123"));
            QCOMPARE(w.find(QStringLiteral("signInButton"))->property("busy").toBool(), busy);
            QCOMPARE(shown(w.find(QStringLiteral("errorBox"))), error);
        };
        // Has to run before the client's timeout, while the button is still busy and no error is
        // shown.
        check(true, false);

        QTRY_VERIFY_WITH_TIMEOUT(!state->busy(), 10000);
        check(false, true);
        QCOMPARE(textOf(w.find(QStringLiteral("errorText"))),
                 QString::fromLatin1(LoginPageState::failureMessage));

        // Back across the breakpoint, this time with a finished attempt: the error must still be
        // there in the wide layout.
        w.window()->resize(1280, 800);
        QTRY_VERIFY(shown(w.find(QStringLiteral("wideLayout"))));
        check(false, true);
    }
};

OSTREL_TEST_MAIN(TestLoginPageView)
#include "tst_login_page_view.moc"
