/*
 * Turns a shift's figures into printable rows and lays those rows out as a receipt.
 * shiftReportRows fixes the wording and order, formatting numbers, times and money into text, and
 * shiftReportDocument calls it and maps each row's kind to a print style. No totals are worked out
 * here: sums arrive ready in ShiftFigures, and only the counted difference is rounded again for
 * its sign. The two functions share one rule of order, that the first row is the title.
 */
#include "shift_report_content.h"

#include "core/number_text.h"
#include "receipt_content.h"

#include <cmath>

namespace receipts {

namespace {

using Kind = ShiftReportRow::Kind;

QString money(double amount) {
    return numbertext::moneyText(amount);
}

QString count(int value) {
    return QString::number(value);
}

} // namespace

QString tenderName(const QString& method) {
    if (method == QLatin1String("cash")) {
        return QStringLiteral("Cash");
    }
    if (method == QLatin1String("card")) {
        return QStringLiteral("Card");
    }
    if (method == QLatin1String("mobile_money")) {
        return QStringLiteral("Mobile money");
    }
    return method;
}

QString differenceText(double difference) {
    // Rounding comes before the sign is chosen, so a remainder such as -0.4 becomes 0 and prints
    // as a plain zero amount instead of a negative one.
    const double whole = numbertext::roundHalfAwayFromZero(difference);
    if (whole == 0) {
        return money(0);
    }
    // The sign is put in front of the finished text and the amount is passed as a positive number,
    // so the sign stands before the currency: -500 gives "-UGX 500".
    return (whole > 0 ? QStringLiteral("+") : QStringLiteral("-")) + money(std::abs(whole));
}

std::vector<ShiftReportRow> shiftReportRows(const ShiftReport& report) {
    const shifts::ShiftFigures& f = report.figures;
    std::vector<ShiftReportRow> rows;
    const auto add = [&rows](Kind kind, QString label, QString amount = {}) {
        rows.push_back({kind, std::move(label), std::move(amount)});
    };
    // This row must stay first, because shiftReportDocument prints the first heading as the
    // centred title and later ones as section headings.
    add(Kind::Heading, report.final ? QStringLiteral("Z report: shift closed")
                                    : QStringLiteral("X report: shift so far"));
    add(Kind::Row, QStringLiteral("Opened"), paperTimeText(report.openedAt));
    if (!report.openedBy.isEmpty()) {
        add(Kind::Row, QStringLiteral("Opened by"), report.openedBy);
    }
    add(Kind::Row, report.final ? QStringLiteral("Closed") : QStringLiteral("Taken"),
        paperTimeText(report.takenAt));
    if (!report.takenBy.isEmpty()) {
        add(Kind::Row, report.final ? QStringLiteral("Closed by") : QStringLiteral("Taken by"),
            report.takenBy);
    }
    add(Kind::Separator, {});

    add(Kind::Heading, QStringLiteral("Sales"), count(f.saleCount));
    for (const shifts::TenderTotals& tender : f.tenders) {
        // A tender used only for refunds has zero sales; it is skipped here and appears under
        // Returns instead.
        if (tender.sales != 0) {
            add(Kind::Row, tenderName(tender.method), money(tender.sales));
        }
    }
    add(Kind::Total, QStringLiteral("Total sales"), money(f.salesTotal));
    add(Kind::Row, QStringLiteral("Discounts given"), money(f.discountsTotal));
    add(Kind::Separator, {});

    add(Kind::Heading, QStringLiteral("Returns"), count(f.returnCount));
    for (const shifts::TenderTotals& tender : f.tenders) {
        if (tender.refunds != 0) {
            add(Kind::Row, tenderName(tender.method), money(tender.refunds));
        }
    }
    add(Kind::Total, QStringLiteral("Total returns"), money(f.returnsTotal));
    add(Kind::Separator, {});

    add(Kind::Row, QStringLiteral("Pay-ins (") + count(f.payInCount) + QStringLiteral(")"),
        money(f.payIns));
    add(Kind::Row, QStringLiteral("Pay-outs (") + count(f.payOutCount) + QStringLiteral(")"),
        money(f.payOuts));
    add(Kind::Row, QStringLiteral("No-sale openings"), count(f.noSaleOpenings));
    add(Kind::Separator, {});

    // The rows from the float to the pay-outs are the terms of expectedCash in the order
    // computeFigures adds them, so a reader can check the sum by hand. The sign is in the label,
    // while the amount is printed as stored.
    add(Kind::Heading, QStringLiteral("Cash in drawer"));
    add(Kind::Row, QStringLiteral("Opening float"), money(f.openingFloat));
    add(Kind::Row, QStringLiteral("+ Cash sales"), money(f.cashSales));
    add(Kind::Row, QStringLiteral("- Cash refunds"), money(f.cashRefunds));
    add(Kind::Row, QStringLiteral("+ Pay-ins"), money(f.payIns));
    add(Kind::Row, QStringLiteral("- Pay-outs"), money(f.payOuts));
    add(Kind::Total, QStringLiteral("Expected cash"), money(f.expectedCash));
    // Both values are dereferenced below, so both must be present; a report taken without a count
    // ends at the expected cash.
    if (f.countedCash && f.difference) {
        add(Kind::Row, QStringLiteral("Counted cash"), money(*f.countedCash));
        add(Kind::Total, QStringLiteral("Difference"), differenceText(*f.difference));
    }
    return rows;
}

receipt::Document shiftReportDocument(const ShiftReport& report) {
    using receipt::Align;
    const receipt::Style bold{true, 1, 1};
    receipt::Document document;
    // A name of blanks only is left out, so no empty double-height line is printed.
    if (!report.shopName.trimmed().isEmpty()) {
        document.text(report.shopName.trimmed(), Align::Center, {true, 1, 2});
    }
    bool first = true;
    for (const ShiftReportRow& row : shiftReportRows(report)) {
        switch (row.kind) {
        case Kind::Heading:
            if (first) {
                // The report's title, centred like the shop's name above it.
                document.text(row.label, Align::Center, bold);
                document.separator();
            } else {
                // Capitals are applied only on paper; the rows keep their normal case for other
                // users. A section without a figure, such as the cash in the drawer, passes an
                // empty amount.
                document.row(row.label.toUpper(), row.amount, bold);
            }
            break;
        case Kind::Row:
            document.row(row.label, row.amount);
            break;
        case Kind::Total:
            document.row(row.label, row.amount, bold);
            break;
        case Kind::Separator:
            document.separator();
            break;
        }
        first = false;
    }
    // The paper is advanced before the cut so that the last printed lines are clear of the blade.
    document.feed(3);
    document.cut();
    return document;
}

} // namespace receipts
