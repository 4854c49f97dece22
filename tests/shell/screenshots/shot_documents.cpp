// The documents area with the demo shop, signed in as its administrator (the viewer for the empty
// state): the list wide and narrow, a filter, a failed load, the editor wide and narrow, the
// product picker, the detail sheet with and without its notice; and the printable page, printed by
// headless Chromium and turned into a PNG by pdftoppm.
#include "features/documents/document_detail_state.h"
#include "features/documents/document_editor_state.h"
#include "features/documents/documents_page_state.h"
#include "run_task.h"
#include "services/api_client.h"
#include "shell/home_shell_state.h"
#include "shot_area.h"
#include "stand_in_server.h"

#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Stages the documents area along two paths. The printable mode ends before the shell starts: it
// creates an invoice over the API, asks for its print link and runs two external programs, and the
// result becomes the run's exit code. The other modes select the area, steer its page state by
// mode name, then complete whatever opened and grab the window. Fixed timers separate these steps,
// so each load must fit inside its wait, and the callbacks hold the ShotContext by reference, so
// it must outlive them.
int printablePage(ApiClient& api, const QString& out) {
    const nlohmann::ordered_json created =
        runTask(api.client().post(QStringLiteral("/documents"), nlohmann::ordered_json::parse(R"({
            "document_type": "invoice", "counterparty_name": "Mirembe Guest House",
            "counterparty_phone": "+256 701 000 385", "counterparty_email": "",
            "counterparty_address": "Ggaba Road, Kampala", "issue_date": "2026-05-01",
            "due_date": "2026-05-15", "discount": 5000.0, "tax": 0.0,
            "notes": "Payment by mobile money or bank transfer within 14 days.",
            "initial_status": "issued", "items": [
              {"description": "Toilet paper, pack of 4", "quantity": 40.0, "unit_price": 5800.0},
              {"description": "Bathing soap 150 g", "quantity": 60.0, "unit_price": 2300.0},
              {"description": "Bottled water 500 ml", "quantity": 240.0, "unit_price": 900.0}]})")))
            .data;
    // The link is requested by the id the server has just given the invoice, so the creation has
    // to be complete first.
    const QString link = QString::fromStdString(
        runTask(api.client().post(QStringLiteral("/billing/print-access/") +
                                      QString::number(created["id"].get<long long>()),
                                  nlohmann::ordered_json::object()))
            .data["print_url"]
            .get<std::string>());
    // Holds both the PDF and the browser's throwaway profile, and is deleted when the function
    // returns, so the conversion to PNG must finish within this scope.
    QTemporaryDir work;
    const QString pdf = work.filePath(QStringLiteral("page.pdf"));
    QProcess browser;
    browser.setProcessChannelMode(QProcess::ForwardedChannels);
    browser.start(QStandardPaths::findExecutable(QStringLiteral("chromium")),
                  {"--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                   "--disable-background-networking", "--disable-component-update",
                   "--disable-sync", "--user-data-dir=" + work.filePath(QStringLiteral("profile")),
                   "--ignore-certificate-errors", "--print-to-pdf=" + pdf, link});
    // False after two minutes, and also when the browser could not be started, so a machine
    // without chromium ends here with exit code 1.
    if (!browser.waitForFinished(120000)) {
        return 1;
    }
    QString stem = out;
    // Drops exactly four characters, so `out` must end in ".png": "shots/page.png" becomes
    // "shots/page", and -singlefile makes pdftoppm write "shots/page.png" with no page number
    // added.
    stem.chop(4); // pdftoppm adds ".png"
    QProcess toPng;
    toPng.start(QStandardPaths::findExecutable(QStringLiteral("pdftoppm")),
                {"-png", "-r", "80", "-singlefile", pdf, stem});
    return toPng.waitForFinished(60000) && toPng.exitCode() == 0 ? 0 : 1;
}

// A quotation with a typed line and two products.
void fillEditor(DocumentEditorPageState& editor) {
    editor.setSelectedType(QStringLiteral("quotation"));
    editor.setCounterparty(
        QStringLiteral("Mirembe Guest House"), QStringLiteral("+256 701 000 385"),
        QStringLiteral("accounts@mirembe.example"), QStringLiteral("Ggaba Road, Kampala"));
    editor.lines()[0]->setDescription(QStringLiteral("Delivery within Kampala"));
    editor.lines()[0]->setUnitPrice(QStringLiteral("15000"));
    editor.addProduct(1);
    editor.lines()[1]->setQuantity(QStringLiteral("240"));
    editor.addProduct(0);
    editor.lines()[2]->setQuantity(QStringLiteral("60"));
    editor.setDiscount(QStringLiteral("5000"));
    editor.setNotes(QStringLiteral("Prices valid for 30 days."));
}

class DocumentsShots final : public ShotArea {
public:
    QStringList modes() const override {
        return {"documents-wide",          "documents-narrow",         "documents-filter",
                "documents-error",         "documents-empty",          "documents-editor-wide",
                "documents-editor-narrow", "documents-product-picker", "documents-detail",
                "documents-detail-notice", "documents-printable"};
    }

    QString demoUser(const QString& mode) const override {
        return mode == QLatin1String("documents-empty") ? QStringLiteral("viewer")
                                                        : QStringLiteral("admin");
    }

    QSize windowSize(const QString& mode) const override {
        // Decided by the suffix alone: "documents-editor-narrow" gives 420 by 800,
        // "documents-product-picker" 1280 by 800.
        return {mode.endsWith(QLatin1String("-narrow")) ? 420 : 1280, 800};
    }

    std::optional<int> beforeShell(ShotContext& shot) override {
        if (shot.mode == QLatin1String("documents-printable")) {
            return printablePage(*shot.api, shot.out);
        }
        return std::nullopt; // the shell's first synchronisation brings the shop's products
    }

    void stage(ShotContext& shot) override {
        shot.shell->setCurrentIndex(HomeShellState::documentsIndex);
        // The list has arrived by then; put the area in the mode's state.
        shot.after(1500, [&shot] {
            auto* documents =
                shot.window->findChild<DocumentsPageState*>(QStringLiteral("documentsPageState"));
            if (!documents) {
                return;
            }
            const QString& mode = shot.mode;
            if (mode == QLatin1String("documents-filter")) {
                documents->selectFilter(QStringLiteral("invoice"));
            } else if (mode == QLatin1String("documents-error")) {
                // Stopped only now, after the shell has started against a running server, so that
                // it is this reload that fails.
                shot.shop->stop();
                documents->load();
            } else if (mode.startsWith(QLatin1String("documents-editor")) ||
                       mode == QLatin1String("documents-product-picker")) {
                // Only opens the editor; its fields are filled in finish(), after the next wait.
                documents->openCreator();
            } else if (mode.startsWith(QLatin1String("documents-detail"))) {
                documents->openCard(1);
            }
            // The wait gives the editor, the detail or the reloaded list time to appear before
            // finish() looks at them.
            shot.after(1500, [&shot, documents] { finish(shot, *documents); });
        });
    }

private:
    static void finish(ShotContext& shot, DocumentsPageState& documents) {
        // Goes by what is open, not by the mode: the list modes have opened no editor and pass
        // straight on to the grab.
        if (DocumentEditorPageState* editor = documents.editor()) {
            fillEditor(*editor);
            if (shot.mode == QLatin1String("documents-product-picker")) {
                if (auto* chip =
                        shot.window->findChild<QQuickItem*>(QStringLiteral("addProductChip"))) {
                    // A real click on the chip, sent after the quotation is filled, so the picker
                    // opens over a finished document.
                    QTest::mouseClick(shot.window, Qt::LeftButton, {}, centreOf(chip));
                }
            }
        }
        if (DocumentDetailState* detail = documents.detail();
            detail && shot.mode == QLatin1String("documents-detail-notice")) {
            // The notice is set directly on the state, so no print has to fail for the picture.
            detail->showTopNotice(QString::fromLatin1(DocumentDetailState::printFailedMessage));
        }
        // Grabbing ends the run, so it comes last, after a wait for the changes above to be drawn.
        shot.after(1500, shot.grab);
    }
};
} // namespace

std::unique_ptr<ShotArea> documentsShots() {
    return std::make_unique<DocumentsShots>();
}
