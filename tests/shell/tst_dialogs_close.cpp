// The dialogs and sheets of the signed-in app closed from the keyboard, inside the real root
// offscreen: Escape closes each one, its owner is ready at once, and the same action opens it
// again. A picker over the document editor takes Escape before the editor does.
#include "app_root.h"
#include "features/documents/documents_page_state.h"
#include "features/inventory/inventory_list_model.h"
#include "features/inventory/inventory_page_state.h"
#include "features/inventory/new_product_form_state.h"
#include "features/inventory/stock_adjustment_state.h"
#include "run_task.h"
#include "shell/home_shell_state.h"
#include "shell/pending_operations_state.h"
#include "stand_in_server.h"
#include "test_env.h"
#include "test_program.h"

#include <QQuickItem>
#include <QQuickStyle>
#include <QtTest>
#include <functional>
#include <map>

namespace {
// The app signed in as the administrator (tour already seen), with every area loaded.
struct SignedInApp {
    // Signs in through a separate client first. The token lands in the stores of env, which the
    // root is then built on, so the app starts signed in and shows no login. Returns false at the
    // first step that fails or times out.
    bool start() {
        if (!server.start())
            return false;
        env.preferences.setFlag(QString::fromLatin1(HomeShellState::tourFlag), true);
        ApiClient probe(env.tokens, env.preferences, server.config());
        runTask(probe.login(QStringLiteral("admin"), QStringLiteral("admin123")));
        root = std::make_unique<AppRoot>(env, server.config());
        if (!QTest::qWaitFor([this] { return shell() && shell()->firstFrameSeen(); }, 20000))
            return false;
        // Popups take Escape through the keyboard focus, which needs an active window.
        root->window()->requestActivate();
        if (!QTest::qWaitForWindowActive(root->window()))
            return false;
        // The stock list is read before the first synchronisation has brought the products.
        return QTest::qWaitFor(
            [this] {
                // The predicate runs again and again until it holds: each turn that finds the list
                // empty loads it once more, for up to 20 seconds.
                if (stock()->visibleProducts()->rowCount() > 0)
                    return true;
                runTask(stock()->load());
                return false;
            },
            20000);
    }
    // Null until the root exists, so start() can poll it. The two getters below dereference root
    // directly and need it to be there.
    HomeShellState* shell() const { return root ? root->find<HomeShellState>() : nullptr; }
    InventoryPageState* stock() const { return root->find<InventoryPageState>(); }
    DocumentsPageState* documents() const { return root->find<DocumentsPageState>(); }
    // Up and settled: visible and done fading in.
    bool shown(const char* popup) const {
        // A popup that is not found counts as not shown. One that is fading counts as not shown
        // too, so the negated check can already pass while the popup is still on its way out.
        QObject* found = root->find(popup);
        return found && found->property("visible").toBool() &&
               found->property("opacity").toDouble() == 1.0;
    }
    void escape() const { QTest::keyClick(root->window(), Qt::Key_Escape); }

    // The root is declared last and so destroyed first, while the server and the stores it uses
    // still exist.
    StandInServer server;
    TestEnv env;
    std::unique_ptr<AppRoot> root;
};

// One row of the test: the area to select before opening, the object name of the popup, and two
// callbacks that work on the owner's state and not on the popup itself.
struct Closable {
    int area;
    const char* popup;
    std::function<void(SignedInApp&)> open;
    // The owner holds nothing of the closed one: the next open starts afresh.
    std::function<bool(SignedInApp&)> ownerReady;
};

// Built on the first call and shared afterwards, so references into it stay valid. The map sorts
// by name, which makes "document editor" the first row and "waiting to sync" the last.
const std::map<QString, Closable>& closables() {
    static const std::map<QString, Closable> all{
        {"document editor",
         {3, "editorDialog", [](SignedInApp& a) { a.documents()->openCreator(); },
          [](SignedInApp& a) {
              // The documents page drops its editor and its detail on closing, so readiness is a
              // null pointer here. The other owners keep their state object and are asked whether
              // it is open.
              return a.documents()->editor() == nullptr;
          }}},
        {"document sheet",
         {3, "documentSheet", [](SignedInApp& a) { a.documents()->openCard(0); },
          [](SignedInApp& a) {
              return a.documents()->detail() == nullptr;
          }}},
        {"stock adjustment",
         {2, "stockAdjustmentDialog",
          [](SignedInApp& a) { a.stock()->adjust(a.stock()->visibleProducts()->at(0).id); },
          [](SignedInApp& a) {
              return !a.stock()->adjustment()->isOpen();
          }}},
        {"new product",
         {2, "newProductDialog", [](SignedInApp& a) { a.stock()->addProduct(); },
          [](SignedInApp& a) {
              return !a.stock()->productForm()->isOpen();
          }}},
        {"waiting to sync",
         {0, "pendingSheet",
          [](SignedInApp& a) { a.shell()->chooseMenuEntry(QStringLiteral("pending")); },
          [](SignedInApp& a) {
              return !a.shell()->pending()->isOpen();
          }}},
        {"keyboard shortcuts",
         {0, "shortcutsDialog",
          [](SignedInApp& a) { a.shell()->chooseMenuEntry(QStringLiteral("shortcuts")); },
          [](SignedInApp& a) {
              return !a.shell()->shortcutsOpen();
          }}},
        {"printer and receipt",
         {0, "printerSettingsPage",
          [](SignedInApp& a) { a.shell()->chooseMenuEntry(QStringLiteral("printer")); },
          [](SignedInApp& a) {
              return !a.shell()->printerSettingsOpen();
          }}},
    };
    return all;
}
} // namespace

class TestDialogsClose : public QObject {
    Q_OBJECT

    SignedInApp app;
    // Both tests check this before they touch the root, which may not exist if start() failed.
    bool started = false;

private slots:
    void initTestCase() {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        started = app.start();
        QVERIFY(started);
        // The document sheet is opened on card 0, so at least one card has to be loaded.
        QTRY_VERIFY_WITH_TIMEOUT(!app.documents()->cards().isEmpty(), 15000);
    }

    void escapeThenOpenAgain_data() {
        QTest::addColumn<QString>("name");
        for (const auto& [name, closable] : closables())
            QTest::newRow(qPrintable(name)) << name;
    }
    void escapeThenOpenAgain() {
        QFETCH(QString, name);
        QVERIFY(started);
        const Closable& closable = closables().at(name);
        app.shell()->setCurrentIndex(closable.area);
        // The second round uses the same open action; it fails if closing by key left the owner
        // believing that its popup was still open.
        for (int round = 1; round <= 2; ++round) {
            closable.open(app);
            QVERIFY2(QTest::qWaitFor([&] { return app.shown(closable.popup); }, 15000),
                     qPrintable(QStringLiteral("not shown in round %1").arg(round)));
            app.escape();
            // Both waits are needed: the popup starts to fade on its own schedule, and the owner's
            // state may be released before or after that.
            QTRY_VERIFY(!app.shown(closable.popup));
            QTRY_VERIFY(closable.ownerReady(app));
        }
    }

    // Escape closes the picker above the editor first; the next Escape closes the editor.
    void escapeClosesTheTopPopupFirst() {
        QVERIFY(started);
        app.shell()->setCurrentIndex(3);
        app.documents()->openCreator();
        QTRY_VERIFY(app.shown("editorDialog"));
        QVERIFY(QMetaObject::invokeMethod(app.root->find("datePicker"), "open"));
        QTRY_VERIFY(app.shown("datePicker"));
        app.escape();
        QTRY_VERIFY(!app.shown("datePicker"));
        // Gives an editor wrongly closed by the same key press time to begin fading. Checked at
        // once, it would still look open.
        QTest::qWait(100);
        QVERIFY(app.shown("editorDialog"));
        QVERIFY(app.documents()->editor());
        app.escape();
        QTRY_COMPARE(app.documents()->editor(), nullptr);
    }
};

OSTREL_TEST_MAIN(TestDialogsClose)
#include "tst_dialogs_close.moc"
