/*
 * Keeps the printer page's fields as typed, apart from the stored settings, and gives the page its
 * error texts, receipt preview and test page. The fields are loaded when settings are assigned and
 * go back only through a save that passes its checks. Preview and test page instead write them to
 * a temporary ReceiptSettings through the same writeTo, so they follow the same rules as a save.
 * Setters ignore unchanged values and announce the rest with one shared signal.
 */
#include "printer_settings_state.h"

#include "core/number_text.h"
#include "receipt_image.h"
#include "sample_receipt.h"
#include "services/fire_and_forget.h"

#include <QDir>

namespace {

using Kind = PrinterSettingsState::Kind;
using Paper = PrinterSettingsState::Paper;

// Names the job for the connection and for testPagePdf alike, so the path told to the user is
// built from the same name.
constexpr const char* testPageJob = "test-page";

// The rows follow Paper's order: setPaper turns a list position into a Paper, and previewCaption
// turns it back into a row.
struct PaperText {
    const char* label;   // in the paper list
    const char* caption; // under the preview and on the test page
};
// By Paper.
constexpr PaperText paperTexts[] = {
    {"58 mm", "58 mm paper, 32 characters"},
    {"80 mm, 42 columns", "80 mm paper, 42 characters"},
    {"80 mm, 48 columns", "80 mm paper, 48 characters"},
};

// Where the test page goes in PDF mode (the folder as typed, else the home folder).
QString testPagePdf(const QString& address) {
    const QString folder = address.trimmed().isEmpty() ? QDir::homePath() : address.trimmed();
    return ReceiptSettings::pdfFilePath(folder, QLatin1String(testPageJob));
}

} // namespace

// Draws the sample from the default fields at once, so there is a preview before any settings are
// assigned.
PrinterSettingsState::PrinterSettingsState(QObject* parent)
    : QObject(parent), m_preview(new ReceiptPicture(this)) {
    redrawPreview();
}

// Replaces whatever was typed with the stored values. Assigning the same object again changes
// nothing, so edits survive it; null leaves the fields as they are.
void PrinterSettingsState::setSettings(ReceiptSettings* settings) {
    if (settings == m_settings) {
        return;
    }
    m_settings = settings;
    if (settings) {
        m_fields.kind = settings->connectionKind();
        m_fields.address = settings->address();
        m_fields.paper = settings->paper();
        m_fields.shopName = settings->shopName();
        m_fields.shopAddress = settings->shopAddress();
        m_fields.footer = settings->footer();
        // Held as text so that a half-typed number can stay in the field.
        m_fields.discountLimit = numbertext::plainNumberText(settings->discountLimitPercent());
        m_fields.printAutomatically = settings->printAutomatically();
        // Without a printer yet, the drawer shows as it will be once one is chosen.
        m_fields.openDrawer = !settings->hasPrinter() || settings->openDrawerAfterCashSale();
    }
    // Freshly loaded values show no error until "Save" or a test page finds one.
    m_showAddressError = false;
    emit settingsChanged();
    emit fieldsChanged();
    redrawPreview();
}

void PrinterSettingsState::writeTo(ReceiptSettings& settings) const {
    // Written first, because the drawer comparison at the end depends on whether a printer is set.
    settings.setConnectionKind(m_fields.kind);
    // Trimmed only on the way out; the field keeps the spaces as typed.
    settings.setAddress(m_fields.address.trimmed());
    settings.setPaper(m_fields.paper);
    settings.setShopName(m_fields.shopName);
    settings.setShopAddress(m_fields.shopAddress);
    settings.setFooter(m_fields.footer);
    settings.setPrintAutomatically(m_fields.printAutomatically);
    // For anyone but an administrator the target's own limit stays untouched, and so it does when
    // the text is not a number. The range is not checked here; save() does that before it calls
    // this.
    if (m_canSetDiscountLimit) {
        if (const auto limit = numbertext::readDecimal(m_fields.discountLimit)) {
            settings.setDiscountLimitPercent(*limit);
        }
    }
    // Left to follow the printer unless it was changed (on by default once a printer is set).
    if (settings.openDrawerAfterCashSale() != m_fields.openDrawer) {
        settings.setOpenDrawerAfterCashSale(m_fields.openDrawer);
    }
}

QStringList PrinterSettingsState::connectionKinds() const {
    QStringList labels;
    // A label's position equals its Kind value, which is what setConnectionKind takes back.
    for (int kind = 0; kind < printeraddress::kindCount; ++kind) {
        labels << printeraddress::kindLabel(Kind(kind));
    }
    return labels;
}

// Shared by most setters. Stopping on an equal value keeps a two-way binding from notifying in
// circles. `redraw` is for the fields that show on the sample receipt; the others skip the cost of
// drawing it.
template <typename T> void PrinterSettingsState::change(T& field, const T& value, bool redraw) {
    if (field == value) {
        return;
    }
    field = value;
    emit fieldsChanged();
    if (redraw) {
        redrawPreview();
    }
}

void PrinterSettingsState::setConnectionKind(int kind) {
    // Positions outside the list are ignored, such as the -1 a list gives for no selection.
    if (kind >= 0 && kind < printeraddress::kindCount) {
        change(m_fields.kind, Kind(kind), false);
    }
}

void PrinterSettingsState::setAddress(const QString& address) {
    change(m_fields.address, address, false);
}

// Worked out anew on each read once errors are shown, so it disappears as soon as the typed
// address becomes usable.
QString PrinterSettingsState::addressError() const {
    if (!m_showAddressError) {
        return {};
    }
    return printeraddress::addressError(m_fields.kind, m_fields.address).value_or(QString());
}

QStringList PrinterSettingsState::papers() const {
    QStringList labels;
    for (const PaperText& paper : paperTexts) {
        labels << QLatin1String(paper.label);
    }
    return labels;
}

void PrinterSettingsState::setPaper(int paper) {
    if (paper >= 0 && paper < int(std::size(paperTexts))) {
        change(m_fields.paper, Paper(paper), true);
    }
}

void PrinterSettingsState::setShopName(const QString& name) {
    change(m_fields.shopName, name, true);
}

void PrinterSettingsState::setShopAddress(const QString& address) {
    change(m_fields.shopAddress, address, true);
}

void PrinterSettingsState::setFooter(const QString& footer) {
    change(m_fields.footer, footer, true);
}

void PrinterSettingsState::setPrintAutomatically(bool on) {
    change(m_fields.printAutomatically, on, false);
}

void PrinterSettingsState::setOpenDrawer(bool on) {
    change(m_fields.openDrawer, on, false);
}

// Asks a temporary ReceiptSettings with the chosen kind, so the rule for which printers open a
// drawer stays in that class.
bool PrinterSettingsState::canOpenDrawer() const {
    ReceiptSettings draft;
    draft.setConnectionKind(m_fields.kind);
    return draft.canOpenDrawer();
}

QString PrinterSettingsState::previewCaption() const {
    return QLatin1String(paperTexts[int(m_fields.paper)].caption);
}

// The fields go into a draft, the draft gives the profile, and that one profile both lays out the
// sample and draws it, so text and picture agree on the paper width.
void PrinterSettingsState::redrawPreview() {
    ReceiptSettings draft;
    writeTo(draft);
    const PrinterProfile profile = draft.profile();
    m_preview->set(receiptImage(sampleReceipt(draft, profile), profile), profile.columns);
    emit previewChanged();
}

// Takes any text; it is read as a number only in discountLimitError and writeTo.
void PrinterSettingsState::setDiscountLimit(const QString& text) {
    if (text != m_fields.discountLimit) {
        m_fields.discountLimit = text;
        emit fieldsChanged();
    }
}

// Stays empty until a save has turned errors on. After that "abc", an empty field or 101 gives the
// message, while 0 and 100 pass.
QString PrinterSettingsState::discountLimitError() const {
    const auto limit = numbertext::readDecimal(m_fields.discountLimit);
    return m_showDiscountLimitError && (!limit || *limit < 0 || *limit > 100)
               ? QStringLiteral("Type a percentage from 0 to 100")
               : QString();
}

void PrinterSettingsState::setApi(ApiClient* api) {
    if (api == m_api) {
        return;
    }
    m_api = api;
    emit fieldsChanged();
    if (!api) {
        return;
    }
    QPointer<PrinterSettingsState> self(this);
    // The coroutine takes its pointers as parameters, not captures: the lambda is a temporary that
    // is gone before the role arrives, whereas parameters are copied into the coroutine's own
    // frame.
    fireAndForget(
        [](QPointer<PrinterSettingsState> self, QPointer<ApiClient> api) -> QCoro::Task<void> {
            const QString role = co_await api->signedInRole();
            // This page may have been closed while the role was on its way.
            if (self) {
                self->m_canSetDiscountLimit = role == QLatin1String("administrator");
                emit self->fieldsChanged();
            }
        }(self, api));
}

// Both checks come before the first write, so a refused save leaves the stored settings entirely
// as they were.
bool PrinterSettingsState::save() {
    if (printeraddress::addressError(m_fields.kind, m_fields.address)) {
        m_showAddressError = true;
        emit fieldsChanged();
        return false;
    }
    // Someone who cannot change the limit is not held up by it.
    if (m_canSetDiscountLimit) {
        // Must be set before the next line, since discountLimitError reports nothing while it is
        // off.
        m_showDiscountLimitError = true;
        if (!discountLimitError().isEmpty()) {
            emit fieldsChanged();
            return false;
        }
    }
    if (m_settings) {
        writeTo(*m_settings);
    }
    emit saved();
    return true;
}

// Each way out except the busy one emits testPageFinished, so a caller waiting for the end also
// hears of a test page that never started.
void PrinterSettingsState::printTestPage() {
    if (m_testPageBusy) {
        return;
    }
    auto setOutcome = [this](bool busy, const QString& message, bool printed) {
        m_testPageBusy = busy;
        m_testPageMessage = message;
        m_testPagePrinted = printed;
        emit testPageChanged();
    };
    if (!hasPrinter()) {
        setOutcome(false, QStringLiteral("Choose how the printer is connected first."), false);
        emit testPageFinished();
        return;
    }
    if (const auto error = printeraddress::addressError(m_fields.kind, m_fields.address)) {
        // The reason appears at the address field as well as in the test page message.
        m_showAddressError = true;
        emit fieldsChanged();
        setOutcome(false, *error, false);
        emit testPageFinished();
        return;
    }
    // Prints what is typed without touching the stored settings, so a connection can be tried
    // before it is saved.
    ReceiptSettings draft;
    writeTo(draft);
    const PrinterProfile profile = draft.profile();
    const receipt::Document page = testPage(draft, profile, previewCaption());
    std::shared_ptr<PrinterConnection> connection =
        draft.makeConnection(QLatin1String(testPageJob));
    if (!connection) {
        setOutcome(false, QStringLiteral("This printer cannot be reached."), false);
        emit testPageFinished();
        return;
    }
    // Set before the job starts, so that the busy state cannot overwrite the result of a job that
    // ends quickly.
    setOutcome(true, QStringLiteral("Printing the test page…"), false);
    // Taken now, because the address may be edited while the page prints.
    const QString pdfFile =
        m_fields.kind == Kind::PdfFile ? testPagePdf(m_fields.address) : QString();
    // The connection lives until its job has ended.
    connection->print(page, profile).then(this, [this, connection, pdfFile](PrintOutcome outcome) {
        // Runs on this object's thread, and not at all if the object is destroyed first, so using
        // `this` is sound.
        finishTestPage(outcome, pdfFile);
    });
}

// `pdfFile` is the file's full path, and empty for every kind but PDF; that alone picks between
// the two success messages.
void PrinterSettingsState::finishTestPage(const PrintOutcome& outcome, const QString& pdfFile) {
    m_testPageBusy = false;
    m_testPagePrinted = outcome.printed;
    if (!outcome.printed) {
        m_testPageMessage = QStringLiteral("The test page was not printed. ") + outcome.error;
    } else if (!pdfFile.isEmpty()) {
        m_testPageMessage =
            QStringLiteral("The test page was saved as %1.").arg(QDir::toNativeSeparators(pdfFile));
    } else {
        m_testPageMessage = QStringLiteral("The test page was printed.");
    }
    // Warnings follow the message after a failure as well as after a success.
    for (const QString& warning : outcome.warnings) {
        m_testPageMessage += u' ' + warning;
    }
    emit testPageChanged();
    emit testPageFinished();
}
