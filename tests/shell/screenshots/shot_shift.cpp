// The "Shift and cash-up" page: an open shift with its float and cash movements, the X report
// during the shift, the Z report at its close, and the Z report as the receipt printer puts it on
// paper (decoded from the printer's bytes, drawn as the lines of text).
#include "escpos_paper.h"
#include "features/shifts/shift_state.h"
#include "run_task.h"
#include "services/local_database_sql.h"
#include "services/receipt_printer/escpos_encoder.h"
#include "shell/home_shell_state.h"
#include "shot_area.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <chrono>

namespace {

using Json = nlohmann::ordered_json;
using Clock = std::chrono::system_clock;

Json cashPayment(double amount) {
    return {{"method", "cash"}, {"amount", amount}, {"reference", ""}};
}

// A morning at the counter, as the sales journal holds it: plain cash sales, card and mobile
// money, a split, and a cash return.
void writeDemoJournal(LocalDatabase& database) {
    struct Entry {
        const char* kind;
        double total;
        Json payload;
    };
    const std::vector<Entry> entries = {
        {"sale", 12500, {{"payment_method", "cash"}, {"discount", 0}}},
        {"sale", 8000, {{"payment_method", "cash"}, {"discount", 0}}},
        {"sale",
         45000,
         {{"payment_method", "card"},
          {"discount", 2000},
          {"payments", {{{"method", "card"}, {"amount", 45000}, {"reference", "4471"}}}}}},
        {"sale",
         23000,
         {{"payment_method", "mobile_money"},
          {"discount", 0},
          {"payments", {{{"method", "mobile_money"}, {"amount", 23000}, {"reference", "MM-88"}}}}}},
        {"sale",
         30000,
         {{"payment_method", "split"},
          {"discount", 0},
          {"payments",
           {cashPayment(10000), {{"method", "card"}, {"amount", 20000}, {"reference", "9120"}}}}}},
        {"return", -4500, {{"refund_total", 4500}, {"payments", {cashPayment(4500)}}}},
    };
    // Stamped a few microseconds apart just before now: after the shift opened (a database round
    // trip ago) and before a close that follows at once, so every sale falls inside the shift.
    const auto written = Clock::now();
    const auto count = static_cast<int>(entries.size());
    std::vector<SqlStatement> inserts;
    int n = 0;
    for (const Entry& entry : entries) {
        ++n;
        const auto at = written - std::chrono::microseconds(count - n + 1);
        inserts.push_back({"INSERT INTO sale_journal (id, kind, receipt_number, created_at, "
                           "cashier, total, original_id, payload) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                           {"demo-" + std::to_string(n), entry.kind,
                            "K7QM2-00010" + std::to_string(n), localsql::formatTimestamp(at),
                            "cashier", entry.total, nullptr, entry.payload.dump()}});
    }
    inserts.push_back({"INSERT INTO drawer_journal (opened_at, user_name, reason) VALUES (?, ?, ?)",
                       {localsql::formatTimestamp(Clock::now()), "cashier", "no sale"}});
    DatabaseWorker* worker = runTask(database.instance());
    runTask(worker->run([inserts](SqliteConnection& c) { c.executeInTransaction(inserts); }));
}

// The shift opened with its float and its pay-in and pay-out, then the morning's sales.
void openDemoShift(LocalDatabase& database) {
    const shifts::OpenShift shift = runTask(shifts::openShift(database, "cashier", 100000));
    runTask(shifts::recordMovement(database, shift.id, shifts::CashMovement::Kind::PayIn, 20000,
                                   "Change from the bank", "cashier"));
    runTask(shifts::recordMovement(database, shift.id, shifts::CashMovement::Kind::PayOut, 6500,
                                   "Cleaner's wage", "cashier"));
    writeDemoJournal(database);
}

// The Z report's paper, decoded from the printer's bytes and drawn line by line.
int zReportPaperAsPng(LocalDatabase& database, const QString& png) {
    openDemoShift(database);
    const auto shift = runTask(shifts::currentShift(database));
    const shifts::ClosedShift closed =
        runTask(shifts::closeShift(database, *shift, "cashier", 140500));
    receipts::ShiftReport report;
    report.final = true;
    report.shopName = QStringLiteral("Corner Shop Kampala");
    report.openedAt =
        QDateTime::fromString(QString::fromStdString(shift->openedAt), Qt::ISODateWithMs);
    report.openedBy = shift->openedBy;
    report.takenAt =
        QDateTime::fromString(QString::fromStdString(closed.closedAt), Qt::ISODateWithMs);
    report.takenBy = closed.closedBy;
    report.figures = closed.figures;
    const PrinterProfile profile = PrinterProfile::paper80mm();
    EscPosPaper paper(profile.columns);
    if (!paper.feed(encodeEscPos(receipts::shiftReportDocument(report), profile))) {
        return 1;
    }
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(16);
    const int lineHeight = 22;
    QImage image(profile.columns * 10 + 40, int(paper.lines().size()) * lineHeight + 40,
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    int y = 20 + lineHeight;
    for (const EscPosPaper::Line& line : paper.lines()) {
        QFont lineFont = font;
        lineFont.setBold(line.bold);
        painter.setFont(lineFont);
        painter.setPen(line.isEvent ? Qt::gray : Qt::black);
        painter.drawText(20, y, line.text);
        y += lineHeight;
    }
    painter.end();
    return image.save(png) ? 0 : 1;
}

class ShiftShots final : public ShotArea {
public:
    QStringList modes() const override {
        return {"shift-open", "shift-x-report", "shift-z-report", "shift-z-paper"};
    }
    QString demoUser(const QString&) const override { return QStringLiteral("cashier"); }
    QSize windowSize(const QString&) const override { return {1280, 1100}; }

    std::optional<int> beforeShell(ShotContext& shot) override {
        if (shot.mode == QLatin1String("shift-z-paper")) {
            return zReportPaperAsPng(*shot.database, shot.out);
        }
        openDemoShift(*shot.database);
        return std::nullopt;
    }

    void stage(ShotContext& shot) override {
        shot.shell->receiptSettings()->setShopName(QStringLiteral("Corner Shop Kampala"));
        shot.shell->chooseMenuEntry(QStringLiteral("shift"));
        shot.after(500, [&shot] {
            auto* state = shot.window->findChild<ShiftState*>(QStringLiteral("shiftState"));
            if (!state) {
                qFatal("The shift page did not open");
            }
            if (shot.mode == QLatin1String("shift-x-report")) {
                state->takeXReport();
            } else if (shot.mode == QLatin1String("shift-z-report")) {
                state->closeShift(QStringLiteral("140500"));
            }
            shot.after(1200, shot.grab);
        });
    }
};

} // namespace

std::unique_ptr<ShotArea> shiftShots() {
    return std::make_unique<ShiftShots>();
}
