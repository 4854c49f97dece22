#pragma once

#include "services/receipt_printer/printer_profile.h"
#include "services/receipt_printer/receipt_document.h"
#include "services/shifts/shift_report.h"

#include <QDateTime>
#include <QString>
#include <vector>

// What a shift's X or Z report says: the same rows on the screen and on the receipt printer.
namespace receipts {

struct ShiftReport {
    bool final = false; // the Z report at close; else an X report during the shift
    QString shopName;
    QDateTime openedAt;
    QString openedBy;
    QDateTime takenAt; // when the report was taken: the close for a Z report
    QString takenBy;
    shifts::ShiftFigures figures;
};

struct ShiftReportRow {
    enum class Kind { Heading, Row, Total, Separator };
    Kind kind = Kind::Row;
    QString label;
    QString amount;
};

// "Cash", "Card", "Mobile money"; another method as it was recorded.
QString tenderName(const QString& method);
// The difference of counted and expected cash: "+UGX 500" over, "-UGX 500" short, "UGX 0".
QString differenceText(double difference);

// Title, times and people, then sales by tender, returns, discounts, pay-ins and pay-outs, no-sale
// openings, and the drawer's expected cash against the count.
std::vector<ShiftReportRow> shiftReportRows(const ShiftReport& report);

// The report laid out for the profile's paper, ending with a cut.
receipt::Document shiftReportDocument(const ShiftReport& report);

} // namespace receipts
