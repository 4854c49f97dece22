/*
 * Adds up a shift's journal entries and cash movements into one set of figures, and writes those
 * figures as JSON. computeFigures makes one pass over the entries, reading discounts and tenders
 * from each payload, then one over the movements; the cash totals and expected cash are derived
 * only after both. Amounts are rounded one by one before they are added, so the sums are made of
 * the same whole numbers a person would add.
 */
#include "shift_report.h"

#include "core/number_text.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace shifts {

namespace {

double money(double amount) {
    return numbertext::roundHalfAwayFromZero(amount);
}

// A missing or non-numeric field counts as 0, so an incomplete payload still gives a report.
double numberAt(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_number() ? it->get<double>() : 0;
}

struct Tender {
    QString method;
    double amount = 0;
};

// The tenders an operation was paid (or refunded) with. Without `payments` the whole amount is
// one cash tender, as the counter's first cash sales were recorded.
std::vector<Tender> tendersOf(const Json& payload, double wholeAmount) {
    const auto payments = payload.is_object() ? payload.find("payments") : payload.end();
    // Only a missing or non-array `payments` falls back to cash; an empty array yields no tenders
    // at all, and the amount then shows in the totals but under no tender.
    if (!payload.is_object() || payments == payload.end() || !payments->is_array()) {
        return {{QString::fromLatin1(cashMethod), wholeAmount}};
    }
    std::vector<Tender> tenders;
    for (const Json& payment : *payments) {
        if (!payment.is_object()) {
            continue;
        }
        const auto method = payment.find("method");
        // A payment that names no method is counted as cash, and so enters the expected cash.
        const QString name = method != payment.end() && method->is_string()
                                 ? QString::fromStdString(method->get<std::string>())
                                 : QString::fromLatin1(cashMethod);
        tenders.push_back({name, numberAt(payment, "amount")});
    }
    return tenders;
}

// The line discounts and the sale discount a sale's payload carries.
double discountsOf(const Json& payload) {
    if (!payload.is_object()) {
        return 0;
    }
    // The sale's own discount and those of its lines are added: 500 on the sale with lines of 200
    // and 300 gives 1000.
    double total = numberAt(payload, "discount");
    const auto items = payload.find("items");
    if (items != payload.end() && items->is_array()) {
        for (const Json& item : *items) {
            if (item.is_object()) {
                total += numberAt(item, "discount");
            }
        }
    }
    return total;
}

// Finds the method's totals or appends a zero entry. The reference points into the vector, so it
// must be used before another call can append and move the elements.
TenderTotals& totalsFor(std::vector<TenderTotals>& tenders, const QString& method) {
    const auto found =
        std::find_if(tenders.begin(), tenders.end(),
                     [&method](const TenderTotals& t) { return t.method == method; });
    if (found != tenders.end()) {
        return *found;
    }
    tenders.push_back({method, 0, 0});
    return tenders.back();
}

// The usual tenders first in a fixed order, so two reports read alike; others after them.
void orderTenders(std::vector<TenderTotals>& tenders) {
    static const std::array<QString, 3> usual = {QStringLiteral("cash"), QStringLiteral("card"),
                                                 QStringLiteral("mobile_money")};
    const auto rank = [](const TenderTotals& t) {
        // A method not in the list gets the end position, 3, so it ranks after the usual ones; the
        // stable sort then keeps such methods in order of first appearance.
        const auto at = std::find(usual.begin(), usual.end(), t.method);
        return int(at - usual.begin());
    };
    std::stable_sort(
        tenders.begin(), tenders.end(),
        [&rank](const TenderTotals& a, const TenderTotals& b) { return rank(a) < rank(b); });
}

} // namespace

ShiftFigures computeFigures(const ReportInput& input) {
    ShiftFigures figures;
    figures.openingFloat = money(input.openingFloat);
    figures.noSaleOpenings = input.noSaleOpenings;
    const QString cash = QString::fromLatin1(cashMethod);
    for (const JournalEntry& entry : input.entries) {
        // Returns are recorded with a negative total; the sign is dropped because sales and
        // returns are summed separately.
        const double amount = money(std::abs(entry.total));
        if (entry.isReturn) {
            ++figures.returnCount;
            figures.returnsTotal += amount;
        } else {
            ++figures.saleCount;
            figures.salesTotal += amount;
            figures.discountsTotal += money(discountsOf(entry.payload));
        }
        for (const Tender& tender : tendersOf(entry.payload, amount)) {
            TenderTotals& totals = totalsFor(figures.tenders, tender.method);
            (entry.isReturn ? totals.refunds : totals.sales) += money(tender.amount);
        }
    }
    for (const CashMovement& movement : input.movements) {
        if (movement.kind == CashMovement::Kind::PayIn) {
            ++figures.payInCount;
            figures.payIns += money(movement.amount);
        } else {
            ++figures.payOutCount;
            figures.payOuts += money(movement.amount);
        }
    }
    orderTenders(figures.tenders);
    // Without a cash tender the loop matches nothing and both cash figures stay 0.
    for (const TenderTotals& tender : figures.tenders) {
        if (tender.method == cash) {
            figures.cashSales = tender.sales;
            figures.cashRefunds = tender.refunds;
        }
    }
    // Only cash moves the drawer, so card and mobile money are left out. A float of 50000, cash
    // sales of 120000, refunds of 10000, pay-ins of 5000 and pay-outs of 20000 give 145000; a
    // count of 144500 then makes the difference -500.
    figures.expectedCash = figures.openingFloat + figures.cashSales - figures.cashRefunds +
                           figures.payIns - figures.payOuts;
    // The count and the difference are set together or not at all, so an uncounted shift is
    // distinct from one counted at zero.
    if (input.countedCash) {
        figures.countedCash = money(*input.countedCash);
        figures.difference = *figures.countedCash - figures.expectedCash;
    }
    return figures;
}

Json figuresToJson(const ShiftFigures& figures) {
    Json tenders = Json::array();
    for (const TenderTotals& tender : figures.tenders) {
        tenders.push_back({{"method", tender.method.toStdString()},
                           {"sales", tender.sales},
                           {"refunds", tender.refunds}});
    }
    // An absent amount is written as null, so both keys are present in every result.
    const auto optionalAmount = [](const std::optional<double>& value) {
        return value ? Json(*value) : Json(nullptr);
    };
    // Cash sales and refunds get no keys of their own; they can be read from the cash entry in
    // `tenders`.
    return {{"opening_float", figures.openingFloat},
            {"sale_count", figures.saleCount},
            {"sales_total", figures.salesTotal},
            {"return_count", figures.returnCount},
            {"returns_total", figures.returnsTotal},
            {"discounts_total", figures.discountsTotal},
            {"tenders", std::move(tenders)},
            {"pay_in_count", figures.payInCount},
            {"pay_ins", figures.payIns},
            {"pay_out_count", figures.payOutCount},
            {"pay_outs", figures.payOuts},
            {"no_sale_count", figures.noSaleOpenings},
            {"expected_cash", figures.expectedCash},
            {"counted_cash", optionalAmount(figures.countedCash)},
            {"difference", optionalAmount(figures.difference)}};
}

} // namespace shifts
