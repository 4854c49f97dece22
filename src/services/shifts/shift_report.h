#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

// The cash-up of one shift: what was taken and handed back by tender, the discounts given, the cash
// paid into and out of the drawer, and the cash the drawer should hold against what was counted.
// Pure arithmetic over what the till recorded; the X report (during the shift) and the Z report (at
// its close) are the same figures.
namespace shifts {

using Json = nlohmann::ordered_json;

// One row of the sales journal in the shift: a sale, or a return (negative total).
struct JournalEntry {
    bool isReturn = false;
    double total = 0;
    Json payload; // the queued operation as queued: tenders, discounts
};

struct CashMovement {
    enum class Kind { PayIn, PayOut };
    Kind kind = Kind::PayIn;
    double amount = 0; // always positive
};

struct ReportInput {
    double openingFloat = 0;
    std::vector<JournalEntry> entries;
    std::vector<CashMovement> movements;
    int noSaleOpenings = 0;
    std::optional<double> countedCash; // none for an X report taken without a count
};

// What one tender took in sales and paid back in returns.
struct TenderTotals {
    QString method; // "cash", "card", "mobile_money", or whatever a payload named
    double sales = 0;
    double refunds = 0;
};

struct ShiftFigures {
    double openingFloat = 0;
    int saleCount = 0;
    double salesTotal = 0;
    int returnCount = 0;
    double returnsTotal = 0; // money handed back, positive
    double discountsTotal = 0;
    // cash first, then card, then mobile money, then any other method by first appearance; a
    // tender is listed only when it took or paid back something
    std::vector<TenderTotals> tenders;
    int payInCount = 0;
    double payIns = 0;
    int payOutCount = 0;
    double payOuts = 0;
    int noSaleOpenings = 0;
    double cashSales = 0;
    double cashRefunds = 0;
    // float + cash sales - cash refunds + pay-ins - pay-outs
    double expectedCash = 0;
    std::optional<double> countedCash;
    std::optional<double> difference; // counted - expected: positive over, negative short
};

inline constexpr const char* cashMethod = "cash";

// Every amount is in whole shillings (halves away from zero) as each operation recorded it; sums
// of those are exact, so the difference is exactly the two figures a cashier compares.
ShiftFigures computeFigures(const ReportInput& input);

// The figures as kept on the closed shift and sent with its close (keys in a fixed order).
Json figuresToJson(const ShiftFigures& figures);

} // namespace shifts
