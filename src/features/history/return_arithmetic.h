#pragma once

#include <QHash>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

// The money of a return, as pure functions: what each line of a sale was paid, what taking some
// of it back refunds, and which tenders the refund goes to. Amounts follow the app's money rule
// (whole units, half away from zero), and the parts always add up to their whole exactly: every
// unit of a sale taken back, in one return or many, refunds exactly what the sale took.
namespace salereturn {

struct SoldLine {
    QString productId;
    QString name;
    double quantity = 0;
    double unitPrice = 0;
    double discount = 0; // the line's own discount, an amount
};

struct Tender {
    QString method;
    double amount = 0;
    QString reference;
};

struct Sale {
    QString id;
    QString receiptNumber;
    std::vector<SoldLine> lines;
    double discount = 0; // the sale's discount, an amount
    double total = 0;
    std::vector<Tender> payments;
};

// A sale as its `sale.create` payload says, lines named from `lines`; without `payments` the
// whole total was one cash tender.
Sale saleFromPayload(const nlohmann::ordered_json& payload, std::vector<SoldLine> lines);

// Each line's part of the total paid: its amount less its share of the sale discount, in whole
// money, the parts adding up to the total (largest remainders take the odd units).
std::vector<double> paidPerLine(const Sale& sale);

// Per line, the quantity still to be taken back, given what earlier returns took of each product
// (spread over a product's lines in line order).
std::vector<double> quantitiesLeft(const Sale& sale, const QHash<QString, double>& returned);

struct RefundLine {
    int line = 0; // index into the sale's lines
    QString productId;
    double quantity = 0;
    double unitPrice = 0;
    double refund = 0;
};

struct Refund {
    std::vector<RefundLine> lines;
    double total = 0;
};

// What taking back `quantities` (per line; 0 for none) refunds, or nothing when a quantity is
// negative or more than is left of its line, or when nothing is taken back. A line's refund is the
// part of its paid amount the units taken back so far reach, less what earlier returns refunded.
std::optional<Refund> refundFor(const Sale& sale, const QHash<QString, double>& returned,
                                const std::vector<double>& quantities);

// The refund spread over the sale's own tenders in proportion to what each paid (whole money,
// adding up to the refund), or all in cash.
std::vector<Tender> refundTenders(const Sale& sale, double refundTotal, bool toOriginalTenders);

} // namespace salereturn
