// What a screen reader sees of every screen and dialog of the real app (root, services, stand-in
// server), rendered offscreen: each interactive control is in the accessible tree with a name.
// A screen is one row of `screens` below: how to bring it up and, when it covers others, how to
// put it away again.
#include "accessibility_walk.h"
#include "app_root.h"
#include "features/auth/login_page_state.h"
#include "features/documents/document_detail_state.h"
#include "features/documents/document_editor_state.h"
#include "features/documents/documents_page_state.h"
#include "features/inventory/inventory_list_model.h"
#include "features/inventory/inventory_page_state.h"
#include "features/inventory/new_product_form_state.h"
#include "features/inventory/stock_adjustment_state.h"
#include "features/pos/pos_page_state.h"
#include "run_task.h"
#include "shell/home_shell_state.h"
#include "shell/pending_operations_state.h"
#include "shell/update_dialog_state.h"
#include "shell/welcome_tour_state.h"
#include "stand_in_server.h"
#include "test_env.h"
#include "test_program.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickStyle>
#include <QtTest>
#include <functional>

namespace {

// The app against the stand-in server, which offers a newer build so that the first sign-in
// shows the update dialog and then the welcome tour.
struct App {
    // Sets up the whole fixture in a fixed order: the release files first, then the server that
    // offers them, then the root that is built from the server's configuration. It returns true
    // only once the sign-in page exists, so a test that follows can look it up directly. A file
    // that cannot be opened or a server that does not start ends it with false.
    bool start() {
        QFile releases(server.dataFolder() + QStringLiteral("/releases.json"));
        if (!releases.open(QIODevice::WriteOnly))
            return false;
        releases.write(R"({"releases":[{"platform":"windows","version":"9.0.0","build_number":900,)"
                       R"("file":"ostrel-retail-9.0.0-setup.exe","release_notes":"Faster.",)"
                       R"("mandatory":false}]})");
        // Closing flushes the JSON to disk, so the whole text is there before the server starts.
        releases.close();
        // A release is offered only with its installer at hand.
        QDir().mkpath(server.dataFolder() + QStringLiteral("/downloads"));
        // The name repeats the "file" entry of the JSON above. Opening for writing creates the
        // file, and it stays empty.
        QFile installer(server.dataFolder() +
                        QStringLiteral("/downloads/ostrel-retail-9.0.0-setup.exe"));
        if (!installer.open(QIODevice::WriteOnly))
            return false;
        installer.close();
        if (!server.start())
            return false;
        // Built after server.start() has succeeded, because it takes the running server's
        // configuration.
        root = std::make_unique<AppRoot>(env, server.config());
        return QTest::qWaitFor([this] { return root->find<LoginPageState>() != nullptr; });
    }
    // Looks an object up in the root by type and, when given, by object name. The answer is null
    // while no such object exists, which is what the waits here poll for.
    template <typename T> T* find(const char* name = nullptr) const { return root->find<T>(name); }
    QQuickWindow* window() const { return root->window(); }
    HomeShellState* shell() const { return find<HomeShellState>(); }

    // Resizing a window can take effect later, so this waits until the window reports exactly the
    // size asked for and returns false if it never does.
    bool resize(QSize size) {
        window()->resize(size);
        return QTest::qWaitFor([&] { return window()->size() == size; });
    }
    // May be called again when already signed in: with no sign-in page it only reports whether the
    // shell is there. That lets area() start with it every time.
    bool signIn() {
        auto* login = find<LoginPageState>();
        if (!login)
            return shell() != nullptr;
        login->setUsername(QStringLiteral("admin"));
        login->setPassword(QStringLiteral("admin123"));
        login->submit();
        // Signing in goes through the server, so it gets 20 seconds instead of the 5 that qWaitFor
        // allows by default.
        return QTest::qWaitFor([this] { return shell() != nullptr; }, 20000);
    }
    // A popup counts as shown only when it is visible and fully opaque. One still fading in at
    // opacity 0.6 is not shown yet, so waitShown() outlasts the opening transition.
    bool popupShown(const char* name) const {
        QObject* popup = find<QObject>(name);
        return popup && popup->property("visible").toBool() &&
               popup->property("opacity").toDouble() == 1.0;
    }
    bool waitShown(const char* name) {
        return QTest::qWaitFor([&] { return popupShown(name); });
    }
    // The plain opposite of waitShown(): it is satisfied as soon as the popup is hidden, has left
    // full opacity, or no longer exists.
    bool waitGone(const char* name) {
        return QTest::qWaitFor([&] { return !popupShown(name); });
    }
    // Shows one of the shell's areas once nothing covers it.
    bool area(int index) {
        if (!signIn())
            return false;
        // The update dialog comes before the tour at the first sign-in, so it is dismissed first.
        // Later calls find it closed and skip this.
        if (shell()->updateDialog() && shell()->updateDialog()->isOpen())
            shell()->updateDialog()->remindLater();
        if (!QTest::qWaitFor([this] { return shell()->tour() != nullptr; }))
            return false;
        // Steps through the tour to its end, however many steps it has. The loop relies on
        // advance() closing the tour after the last one.
        while (shell()->tour()->isOpen())
            shell()->tour()->advance();
        shell()->setCurrentIndex(index);
        return waitGone("welcomeTour") && waitGone("updateDialog");
    }
    // The popup is reached as a plain QObject, so open is invoked by name. A missing popup or one
    // without that method gives false at once, without waiting.
    bool openPopup(const char* name) {
        QObject* popup = find<QObject>(name);
        return popup && QMetaObject::invokeMethod(popup, "open") && waitShown(name);
    }
    bool closePopup(const char* name) {
        QObject* popup = find<QObject>(name);
        return popup && QMetaObject::invokeMethod(popup, "close") && waitGone(name);
    }
    // Reads the product rows straight from the local database and gives the id of the first one,
    // or an empty string when there are none.
    QString firstProductId() {
        const auto rows = runTask(root->state.database()->productRows());
        return rows.empty() ? QString() : rows.front().id;
    }

    // Members are destroyed in reverse order, so the root goes first, while the environment and
    // the server it was built from still exist.
    StandInServer server;
    TestEnv env;
    std::unique_ptr<AppRoot> root;
};

// show returns whether the screen came up, and putAway whether it went away again. An empty
// putAway leaves the screen as it is for the next row. Rows therefore build on each other: several
// use a page, sheet or dialog that an earlier row opened, so their order matters.
struct Screen {
    const char* name;
    std::function<bool(App&)> show;
    std::function<bool(App&)> putAway;
};

// In order: the sign-in screen first, then the first start of the shell, then the areas.
const std::vector<Screen> screens = {
    {"sign-in, wide",
     [](App& a) {
         // The sign-in page is already up after start(), so only the size has to be set.
         return a.resize({1280, 800});
     },
     {}},
    {"sign-in, narrow",
     [](App& a) {
         return a.resize({600, 800});
     },
     [](App& a) {
         // Back to the wide layout, which the following rows expect.
         return a.resize({1280, 800});
     }},
    {"update dialog", [](App& a) { return a.signIn() && a.waitShown("updateDialog"); }, {}},
    {"welcome tour",
     [](App& a) {
         // Needs the shell and the update dialog that the row before brought up. Putting the
         // dialog off is what lets the tour appear.
         a.shell()->updateDialog()->remindLater();
         return a.waitShown("welcomeTour");
     },
     {}},
    {"home", [](App& a) { return a.area(0); }, {}},
    {"shell menu", [](App& a) { return a.area(0) && a.openPopup("shellMenu"); },
     [](App& a) {
         return a.closePopup("shellMenu");
     }},
    {"shell: keyboard shortcuts",
     [](App& a) {
         // Chooses the entry directly on the shell's state, so the menu itself stays closed.
         a.shell()->chooseMenuEntry(QStringLiteral("shortcuts"));
         return a.waitShown("shortcutsDialog");
     },
     [](App& a) {
         a.shell()->closeShortcuts();
         return a.waitGone("shortcutsDialog");
     }},
    {"shell: waiting to sync",
     [](App& a) {
         a.shell()->chooseMenuEntry(QStringLiteral("pending"));
         return a.waitShown("pendingSheet");
     },
     [](App& a) {
         a.shell()->pending()->close();
         return a.waitGone("pendingSheet");
     }},
    {"sell",
     [](App& a) {
         // The products arrive after the area is shown, so an empty list is waited out before the
         // walk.
         return a.area(1) &&
                QTest::qWaitFor([&] { return a.find<PosPageState>()->products()->count() > 0; });
     },
     {}},
    {"sell: cart panel",
     [](App& a) {
         // Uses the sell page left up by the row before. The cart needs a product in it, and the
         // panel is then waited for in the wide window.
         return a.find<PosPageState>()->addToCart(a.firstProductId()) &&
                QTest::qWaitFor([&] { return a.find<QQuickItem>("cartPanel") != nullptr; });
     },
     {}},
    {"sell: cart sheet, narrow",
     [](App& a) {
         // The cart still holds the product added by the row before, now at a width of 600.
         return a.resize({600, 800}) && a.openPopup("cartSheet");
     },
     [](App& a) {
         return a.closePopup("cartSheet") && a.resize({1280, 800});
     }},
    {"stock",
     [](App& a) {
         // The list was read when the shell started, before the first synchronisation.
         if (!a.area(2))
             return false;
         // runTask() finishes the load before returning, so the row count can be checked straight
         // away without waiting.
         runTask(a.find<InventoryPageState>()->load());
         return a.find<InventoryPageState>()->visibleProducts()->rowCount() > 0;
     },
     {}},
    {"stock: adjustment dialog",
     [](App& a) {
         a.find<InventoryPageState>()->adjust(a.firstProductId());
         return a.waitShown("stockAdjustmentDialog");
     },
     [](App& a) {
         a.find<InventoryPageState>()->adjustment()->cancel();
         return a.waitGone("stockAdjustmentDialog");
     }},
    {"stock: new product dialog",
     [](App& a) {
         a.find<InventoryPageState>()->addProduct();
         return a.waitShown("newProductDialog");
     },
     [](App& a) {
         a.find<InventoryPageState>()->productForm()->cancel();
         return a.waitGone("newProductDialog");
     }},
    {"documents",
     [](App& a) {
         return a.area(3) &&
                QTest::qWaitFor([&] { return !a.find<DocumentsPageState>()->cards().isEmpty(); });
     },
     {}},
    {"documents: detail sheet",
     [](App& a) {
         // Card 0 exists because the row before waited until there were cards.
         a.find<DocumentsPageState>()->openCard(0);
         // Waits for the print button as well as the sheet, so that the walk meets the sheet's
         // contents and not only its frame.
         return a.waitShown("documentSheet") && QTest::qWaitFor([&] {
                    return a.find<QQuickItem>("printButton") &&
                           a.find<QQuickItem>("printButton")->isVisible();
                });
     },
     {}},
    {"documents: top notice",
     [](App& a) {
         // The notice belongs to the detail sheet, which the row before left open.
         a.find<DocumentsPageState>()->detail()->showTopNotice(QStringLiteral("Could not print."));
         return a.waitShown("topNotice");
     },
     [](App& a) {
         a.find<DocumentsPageState>()->detail()->closeNotice();
         return a.waitGone("topNotice");
     }},
    {"documents: status menu", [](App& a) { return a.openPopup("statusMenu"); },
     [](App& a) {
         a.closePopup("statusMenu");
         // Closes the sheet that was kept open since the detail row for the notice and the status
         // menu.
         a.find<DocumentsPageState>()->detail()->close();
         return a.waitGone("documentSheet");
     }},
    {"documents: editor with two lines",
     [](App& a) {
         // The editor stays open for the rows up to the product picker, which cancels it when
         // putting itself away.
         a.find<DocumentsPageState>()->openCreator();
         if (!a.waitShown("editorDialog"))
             return false;
         a.find<DocumentsPageState>()->editor()->addLine();
         return true;
     },
     {}},
    {"documents: editor scrolled to its end",
     [](App& a) {
         auto* scroller = a.find<QQuickItem>("editorScroller");
         if (!scroller)
             return false;
         // The furthest scroll offset is the content height less the visible height: 1200 of
         // content in a view of 700 gives 500.
         const double end = scroller->property("contentHeight").toDouble() - scroller->height();
         scroller->setProperty("contentY", end);
         // If everything fits, there is nothing to scroll and the row fails instead of repeating
         // the one before.
         return end > 0;
     },
     [](App& a) {
         // Back to the top, so the picker rows start from an unscrolled editor.
         a.find<QQuickItem>("editorScroller")->setProperty("contentY", 0);
         return true;
     }},
    {"documents: date picker", [](App& a) { return a.openPopup("datePicker"); },
     [](App& a) {
         return a.closePopup("datePicker");
     }},
    {"documents: product picker", [](App& a) { return a.openPopup("productPicker"); },
     [](App& a) {
         a.closePopup("productPicker");
         // The last row to use the editor also closes it.
         a.find<DocumentsPageState>()->editor()->cancel();
         return a.waitGone("editorDialog");
     }},
};

} // namespace

// All tests share one App, and Qt Test runs the slots in the order they are declared. The two
// password tests need the sign-in page, so they stand before everyControlIsNamed, whose rows sign
// in.
class TestAccessibilityWalk : public QObject {
    Q_OBJECT

    App app;
    bool started = false;

private slots:
    void initTestCase() {
        // The style has to be chosen before any QML that uses Qt Quick Controls is loaded, hence
        // before the root is built in start().
        QQuickStyle::setStyle(QStringLiteral("Material"));
        started = app.start();
        QVERIFY(started);
    }

    // A screen reader learns that the password field is one and its name, never what was typed
    // into it (Qt would hand out the input's text as the field's value).
    void passwordStaysMasked() {
        QVERIFY(started);
        auto* login = app.find<LoginPageState>();
        QVERIFY(login);
        login->setUsername(QStringLiteral("someone"));
        login->setPassword(QStringLiteral("s3cret-pass"));
        const QList<AccessibleNode> nodes = accessibleTree(app.window());
        int passwordEdits = 0;
        for (const AccessibleNode& node : nodes) {
            // Checks the texts of every node, not just the field's own, so a copy of the password
            // elsewhere in the tree would fail too.
            for (const QString& text : {node.name, node.description, node.value})
                QVERIFY2(!text.contains(QLatin1String("s3cret")), qPrintable(node.path));
            if (node.state.passwordEdit) {
                ++passwordEdits;
                QCOMPARE(node.role, QAccessible::EditableText);
                QCOMPARE(node.name, QStringLiteral("Password"));
                // One bullet (U+2022) for each of the 11 characters of "s3cret-pass".
                QCOMPARE(node.value, QString(11, QChar(0x2022)));
            }
        }
        // Without this count the checks on the field would pass unnoticed if no password field
        // were in the tree.
        QCOMPARE(passwordEdits, 1);
        // Leaves the page empty for the tests that follow.
        login->setUsername({});
        login->setPassword({});
    }

    // The eye button toggles through its accessible press; shown, the password is plain editable
    // text named "Password".
    void eyeButtonPressedThroughTheTree() {
        QVERIFY(started);
        auto* login = app.find<LoginPageState>();
        QVERIFY(login);
        QVERIFY(
            pressAccessible(app.window(), QAccessible::Button, QStringLiteral("Show password")));
        QVERIFY(login->passwordVisible());
        bool named = false;
        for (const AccessibleNode& node : accessibleTree(app.window()))
            named = named || (node.role == QAccessible::EditableText &&
                              node.name == QLatin1String("Password") && !node.state.passwordEdit);
        QVERIFY(named);
        // The same button goes by a new name once the password is shown. Pressing it again
        // restores the masked field for the later walks.
        QVERIFY(
            pressAccessible(app.window(), QAccessible::Button, QStringLiteral("Hide password")));
        QVERIFY(!login->passwordVisible());
    }

    // Makes one row per screen and passes only its index, since the functions themselves stay in
    // the screens table.
    void everyControlIsNamed_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(screens.size()); ++i)
            QTest::newRow(screens[i].name) << i;
    }
    void everyControlIsNamed() {
        QFETCH(int, index);
        QVERIFY(started);
        const Screen& screen = screens[index];
        QVERIFY2(screen.show(app), "the screen did not come up");
        // Let the layout and the opening transitions settle.
        QTest::qWait(300);
        const QStringList offenders = accessibilityOffenders(app.window());
        // The tree is printed for a failing screen, or for every screen when the variable is set,
        // whatever its value.
        if (!offenders.isEmpty() || qEnvironmentVariableIsSet("OSTREL_PRINT_ACCESSIBLE_TREE"))
            qInfo().noquote() << describeTree(accessibleTree(app.window()));
        for (const QString& offender : offenders)
            qWarning().noquote() << offender;
        // Put away before the checks below, because a failing QVERIFY2 returns from the function
        // and the screen would then still cover the next row's.
        const bool putAway = !screen.putAway || screen.putAway(app);
        QVERIFY2(offenders.isEmpty(), "controls a screen reader cannot use (listed above)");
        QVERIFY2(putAway, "the screen did not go away");
    }

    // A screen reader's press reaches each kind of control the kit makes: tabs, clickable cards,
    // segments, the menu button and its entries, a date field.
    void pressesReachTheControls() {
        QVERIFY(started);
        QVERIFY(app.area(0));
        HomeShellState* shell = app.shell();
        QVERIFY(pressAccessible(app.window(), QAccessible::PageTab, QStringLiteral("Sell")));
        QCOMPARE(shell->currentIndex(), 1);
        // Only shown nodes can be pressed, so the test goes back to Home for its "Manage stock"
        // button, which leads to area 2.
        QVERIFY(pressAccessible(app.window(), QAccessible::PageTab, QStringLiteral("Home")));
        QVERIFY(pressAccessible(app.window(), QAccessible::Button, QStringLiteral("Manage stock")));
        QCOMPARE(shell->currentIndex(), 2);

        auto* stock = app.find<InventoryPageState>();
        // The label comes from the page's own second segment, so the test does not depend on its
        // wording. Pressing it must select index 1.
        const QString low = stock->filterSegments().at(1).label;
        QVERIFY(pressAccessible(app.window(), QAccessible::RadioButton, low));
        QCOMPARE(stock->filterIndex(), 1);

        QVERIFY(pressAccessible(app.window(), QAccessible::Button, QStringLiteral("Menu")));
        QVERIFY(app.waitShown("shellMenu"));
        QVERIFY(
            pressAccessible(app.window(), QAccessible::MenuItem, QStringLiteral("Take app tour")));
        QVERIFY(app.waitShown("welcomeTour"));
        QVERIFY(app.waitGone("shellMenu"));

        // The tour has just been opened again from the menu; area() steps through it before
        // showing the documents.
        QVERIFY(app.area(3));
        app.find<DocumentsPageState>()->openCreator();
        QVERIFY(app.waitShown("editorDialog"));
        // The date field's accessible name is expected to equal its label, so the label is read
        // from the item itself.
        const QString issueDate = app.find<QObject>("issueDateField")->property("label").toString();
        QVERIFY(pressAccessible(app.window(), QAccessible::EditableText, issueDate));
        QVERIFY(app.waitShown("datePicker"));
        QVERIFY(app.closePopup("datePicker"));
        app.find<DocumentsPageState>()->editor()->cancel();
        QVERIFY(app.waitGone("editorDialog"));
    }
};

OSTREL_TEST_MAIN(TestAccessibilityWalk)
#include "tst_accessibility_walk.moc"
