/*
 * Works out what a return refunds, from the sale, the earlier returns and the quantities chosen,
 * without keeping any state. The sale's total is first split over its lines, then each line
 * refunds the share its returned units reach, and the sum is split over the tenders. Both splits
 * use the same largest-remainder routine, so no unit of money is lost or added by rounding.
 */
#include "return_arithmetic.h"

#include "core/number_text.h"
#include "services/json_reply.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace salereturn {

namespace {

using jsonreply::numberAt;
using jsonreply::textAt;

using Json = nlohmann::ordered_json;

double money(double value) {
    return numbertext::roundHalfAwayFromZero(value);
}

// `whole` (whole money) split in proportion to `weights`: each part rounded down, then the units
// left over go one each to the largest remainders (the earlier part on a tie).
std::vector<double> apportion(double whole, const std::vector<double>& weights) {
    std::vector<double> parts(weights.size(), 0.0);
    const double weightSum = std::accumulate(weights.begin(), weights.end(), 0.0);
    // With no positive weight there is no proportion to follow, so the first part takes the whole
    // and the sum still holds.
    if (weights.empty() || weightSum <= 0) {
        if (!parts.empty()) {
            parts.front() = whole;
        }
        return parts;
    }
    std::vector<double> remainders(weights.size());
    double given = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        const double exact = whole * weights[i] / weightSum;
        // The small addition keeps a share that floating point left just under a whole number,
        // such as 2.9999999999, from losing a unit.
        parts[i] = std::floor(exact + 1e-9);
        remainders[i] = exact - parts[i];
        given += parts[i];
    }
    std::vector<std::size_t> order(weights.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return remainders[a] > remainders[b]; });
    // Splitting 100 over three equal weights gives 33 each, and the unit left over goes to the
    // first: 34, 33, 33.
    for (std::size_t k = 0; given < whole && k < order.size(); ++k) {
        parts[order[k]] += 1;
        given += 1;
    }
    return parts;
}

} // namespace

Sale saleFromPayload(const Json& payload, std::vector<SoldLine> lines) {
    Sale sale;
    sale.id = textAt(payload, "external_id");
    sale.receiptNumber = textAt(payload, "receipt_number");
    sale.lines = std::move(lines);
    sale.discount = numberAt(payload, "discount");
    double subtotal = 0;
    for (const SoldLine& line : sale.lines) {
        subtotal += line.quantity * line.unitPrice - line.discount;
    }
    // The total is computed from the lines and the discount, not read from the payload, and a
    // discount above the subtotal gives 0. Rounding makes it whole money, as `apportion` expects.
    sale.total = money(std::max(0.0, subtotal - sale.discount));
    const auto payments = payload.find("payments");
    if (payments != payload.end() && payments->is_array() && !payments->empty()) {
        for (const Json& payment : *payments) {
            sale.payments.push_back({textAt(payment, "method"), numberAt(payment, "amount"),
                                     textAt(payment, "reference")});
        }
    } else {
        sale.payments.push_back({QStringLiteral("cash"), sale.total, QString()});
    }
    return sale;
}

std::vector<double> paidPerLine(const Sale& sale) {
    std::vector<double> amounts;
    for (const SoldLine& line : sale.lines) {
        amounts.push_back(std::max(0.0, line.quantity * line.unitPrice - line.discount));
    }
    // Splitting the discounted total spreads the sale's discount by itself: lines of 1,000 and
    // 2,000 with 300 off share 2,700 as 900 and 1,800.
    return apportion(sale.total, amounts);
}

std::vector<double> quantitiesLeft(const Sale& sale, const QHash<QString, double>& returned) {
    QHash<QString, double> toSpread = returned;
    std::vector<double> left;
    for (const SoldLine& line : sale.lines) {
        // A reference, so what this line does not absorb carries over to the next line of the same
        // product. With lines of 2 and 3 and 4 returned, 0 and 1 are left.
        double& taken = toSpread[line.productId];
        const double fromThisLine = std::min(taken, line.quantity);
        taken -= fromThisLine;
        left.push_back(line.quantity - fromThisLine);
    }
    return left;
}

std::optional<Refund> refundFor(const Sale& sale, const QHash<QString, double>& returned,
                                const std::vector<double>& quantities) {
    if (quantities.size() != sale.lines.size()) {
        return std::nullopt;
    }
    const std::vector<double> left = quantitiesLeft(sale, returned);
    const std::vector<double> paid = paidPerLine(sale);
    Refund refund;
    for (std::size_t i = 0; i < sale.lines.size(); ++i) {
        const double quantity = quantities[i];
        // The tolerance lets through a fractional quantity that differs from what is left only by
        // floating-point error.
        if (quantity < 0 || quantity > left[i] + 1e-9) {
            return std::nullopt;
        }
        if (quantity == 0) {
            continue;
        }
        const SoldLine& line = sale.lines[i];
        // Counted on the units taken back so far, so the parts of many returns add up to the
        // line's whole paid amount.
        const double before = line.quantity - left[i];
        const double after = before + quantity;
        // The difference of two rounded running amounts. For 3 units paid 1,000 and returned one
        // at a time, the refunds are 333, 334 and 333, which add up to 1,000; rounding each unit
        // alone would give 999.
        const double amount =
            money(paid[i] * after / line.quantity) - money(paid[i] * before / line.quantity);
        refund.lines.push_back({int(i), line.productId, quantity, line.unitPrice, amount});
        refund.total += amount;
    }
    if (refund.lines.empty()) {
        return std::nullopt;
    }
    return refund;
}

std::vector<Tender> refundTenders(const Sale& sale, double refundTotal, bool toOriginalTenders) {
    if (!toOriginalTenders || sale.payments.empty()) {
        return {{QStringLiteral("cash"), refundTotal, QString()}};
    }
    std::vector<double> weights;
    for (const Tender& tender : sale.payments) {
        // A negative payment gets no share of the refund.
        weights.push_back(std::max(0.0, tender.amount));
    }
    const std::vector<double> parts = apportion(refundTotal, weights);
    std::vector<Tender> tenders;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // Tenders whose share rounds to 0 are left out. A refund of 1,000 over 2,000 cash and
        // 1,000 card gives 667 and 333.
        if (parts[i] > 0) {
            tenders.push_back({sale.payments[i].method, parts[i], sale.payments[i].reference});
        }
    }
    // A refund of 0, as on a fully discounted sale, leaves no positive part; the first method is
    // then listed so the result still names a tender.
    if (tenders.empty()) {
        tenders.push_back({sale.payments.front().method, refundTotal, QString()});
    }
    return tenders;
}

} // namespace salereturn
