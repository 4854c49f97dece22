// The documents area's views, rendered offscreen against the stand-in server: the card grid's
// columns and sizes, the "New document" button per role, the document sheet with its top notice,
// and the editor's save buttons.
#include "documents_test_support.h"
#include "features/documents/documents_page_state.h"
#include "run_task.h"
#include "services/local_database.h"
#include "test_program.h"

#include <QQuickItem>
#include <QtTest>

namespace {
struct AreaWindow {
    // `hidden`: the area loads while hidden, as the shell's areas other than the one shown do.
    AreaWindow(const StandInServer& server, const QString& user, QSize size, bool hidden = false)
        : client(server, user),
          view(QStringLiteral("DocumentsPage { objectName: \"documentsArea\"; visible: %1; "
                              "anchors.fill: parent; api: testApi; database: testDatabase }")
                   .arg(hidden ? "false" : "true"),
               size,
               {{QStringLiteral("testApi"), QVariant::fromValue(client.api.get())},
                {QStringLiteral("testDatabase"), QVariant::fromValue(&database)}}) {}

    DocumentsPageState* state() const {
        return view.find<DocumentsPageState>(QStringLiteral("documentsPageState"));
    }
    QQuickItem* item(const char* name) const {
        return view.find<QQuickItem>(QString::fromLatin1(name));
    }
    QList<QQuickItem*> shownCards() const {
        QList<QQuickItem*> cards;
        for (QObject* found : view.findAll(QStringLiteral("documentCard"))) {
            auto* card = qobject_cast<QQuickItem*>(found);
            if (card && shown(card)) {
                cards.append(card);
            }
        }
        return cards;
    }

    SignedInApi client;
    QTemporaryDir folder;
    LocalDatabase database{folder.path()};
    QmlWindow view;
};
} // namespace

class TestDocumentsView : public QObject {
    Q_OBJECT

    StandInServer server;

private slots:
    void initTestCase() {
        setUpUiTests();
        QVERIFY(server.start());
    }

    // Three columns from 900, two from 600, else one; every card 176 high, 12 apart.
    void grid_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("loadedHidden");
        QTest::newRow("wide") << 1000 << 3 << false;
        QTest::newRow("medium") << 700 << 2 << false;
        QTest::newRow("narrow") << 420 << 1 << false;
        QTest::newRow("narrow, loaded while hidden") << 420 << 1 << true;
        QTest::newRow("wide, loaded while hidden") << 1000 << 3 << true;
    }
    void grid() {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(bool, loadedHidden);
        AreaWindow area(server, QStringLiteral("admin"), QSize(width, 800), loadedHidden);
        QVERIFY(area.state());
        QTRY_VERIFY_WITH_TIMEOUT(!area.state()->loading(), 15000);
        area.item("documentsArea")->setVisible(true);
        // The list starts with its header (title, figures, filters) in view.
        QQuickItem* list = area.item("documentsList");
        QTRY_COMPARE(list->property("contentY").toDouble(), list->property("originY").toDouble());
        QQuickItem* title = area.item("headerTitle");
        QVERIFY(title->height() > 0);
        QVERIFY(area.item("headerLine")->mapToScene({}).y() >=
                title->mapToScene({0, title->height()}).y());
        QTRY_VERIFY(area.shownCards().size() >= columns);
        const QList<QQuickItem*> cards = area.shownCards();
        const double cardWidth = (width - 32 - (columns - 1) * 12.0) / columns;
        QCOMPARE(cards.first()->height(), 176.0);
        QCOMPARE(cards.first()->width(), cardWidth);
        // The badge and the total take their texts' widths inside the card, also on the cards
        // placed before their summaries arrived.
        for (QQuickItem* card : cards) {
            for (const char* name : {"statusBadge", "cardTotal"}) {
                auto* part = card->findChild<QQuickItem*>(QString::fromLatin1(name));
                QVERIFY(part);
                const QRectF inCard = part->mapRectToItem(card, part->boundingRect());
                QVERIFY2(part->width() >= part->implicitWidth() && inCard.right() <= card->width(),
                         name);
            }
        }
        QVERIFY(shown(area.item("newDocumentButton")));
        QVERIFY(area.view.warnings.isEmpty());
    }

    void viewerSeesWhyItIsEmpty() {
        AreaWindow area(server, QStringLiteral("viewer"), QSize(800, 600));
        QTRY_VERIFY_WITH_TIMEOUT(!area.state()->loading(), 15000);
        QTRY_VERIFY(shown(area.item("documentsEmpty")));
        QVERIFY(!shown(area.item("newDocumentButton")));
        QVERIFY(!shown(area.item("createFirstButton")));
        QCOMPARE(area.item("emptyText")->property("text").toString(), area.state()->emptyText());
    }

    // The sheet opens at 90 % of the height; the notice sits 16 from the sides (at most 560
    // wide, centred) and 12 from the top; closing the sheet removes the notice.
    void sheetAndNotice_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("narrow") << 420;
        QTest::newRow("wide") << 1000;
    }
    void sheetAndNotice() {
        QFETCH(int, width);
        AreaWindow area(server, QStringLiteral("cashier"), QSize(width, 700));
        QTRY_VERIFY_WITH_TIMEOUT(!area.state()->loading(), 15000);
        area.state()->openCard(0);
        QTRY_VERIFY_WITH_TIMEOUT(area.view.find(QStringLiteral("documentSheet")), 15000);
        QObject* sheet = area.view.find(QStringLiteral("documentSheet"));
        QTRY_VERIFY(sheet->property("opened").toBool());
        QCOMPARE(sheet->property("height").toDouble(), 700 * 0.9);

        DocumentDetailState* detail = area.state()->detail();
        detail->showTopNotice(QStringLiteral("Could not open the printable document."));
        QObject* notice = area.view.find(QStringLiteral("topNotice"));
        QTRY_VERIFY(notice->property("opened").toBool());
        const double noticeWidth = std::min(width - 32.0, 560.0);
        QCOMPARE(notice->property("width").toDouble(), noticeWidth);
        QCOMPARE(notice->property("x").toDouble(), (width - noticeWidth) / 2);
        QTRY_COMPARE(notice->property("y").toDouble(), 12.0);

        // The notice goes down as the sheet closes, while both still exist (the area throws the
        // sheet's view away only afterwards).
        bool noticeUpAtClose = true;
        connect(detail, &DocumentDetailState::closed, notice,
                [&] { noticeUpAtClose = notice->property("opened").toBool(); });
        QMetaObject::invokeMethod(sheet, "close");
        QTRY_COMPARE(area.state()->detail(), nullptr);
        QVERIFY(!noticeUpAtClose);
    }

    // The editor: one line has no remove button, two lines have one each; the save buttons stand
    // side by side from 520 wide, else stacked.
    void editor_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("wide") << 900 << 2;
        QTest::newRow("narrow") << 420 << 1;
    }
    void editor() {
        QFETCH(int, width);
        QFETCH(int, columns);
        AreaWindow area(server, QStringLiteral("admin"), QSize(width, 800));
        QTRY_VERIFY_WITH_TIMEOUT(!area.state()->loading(), 15000);
        area.state()->openCreator();
        QTRY_VERIFY(area.state()->editor());
        QTRY_VERIFY(area.view.find(QStringLiteral("editorDialog")) &&
                    area.view.find(QStringLiteral("editorDialog"))->property("opened").toBool());
        QCOMPARE(area.item("saveButtons")->property("columns").toInt(), columns);

        auto removeButtons = [&] {
            int count = 0;
            for (QObject* button : area.view.findAll(QStringLiteral("removeLine"))) {
                count += shown(button) ? 1 : 0;
            }
            return count;
        };
        QCOMPARE(removeButtons(), 0);
        area.state()->editor()->addLine();
        QTRY_COMPARE(removeButtons(), 2);
        QVERIFY(area.view.warnings.isEmpty());

        area.state()->editor()->cancel();
        QTRY_COMPARE(area.state()->editor(), nullptr);
    }
};

OSTREL_TEST_MAIN(TestDocumentsView)
#include "tst_documents_view.moc"
