/*
 * Converts a parked cart to JSON and back. Writing leaves out optional parts that are not set;
 * reading checks the type of each value before using it, so a damaged entry costs a line or a
 * discount and not the whole cart. Both directions share the cart's and the lines' discount format
 * through the same helpers.
 */
#include "parked_cart_codec.h"

namespace parkedcart {

namespace {

using Json = nlohmann::ordered_json;

Json discountJson(const Discount& discount) {
    return Json{{"kind", discount.kind.toStdString()}, {"value", discount.value}};
}

// Takes the object that holds the discount, so the same code serves a line and the whole cart. A
// missing or malformed discount gives nothing, and the owner is still read.
std::optional<Discount> discountFrom(const Json& owner) {
    const auto it = owner.find("discount");
    if (it == owner.end() || !it->is_object()) {
        return std::nullopt;
    }
    const auto kind = it->find("kind");
    const auto value = it->find("value");
    if (kind == it->end() || !kind->is_string() || value == it->end() || !value->is_number()) {
        return std::nullopt;
    }
    const QString kindText = QString::fromStdString(kind->get<std::string>());
    if (kindText != QLatin1String("amount") && kindText != QLatin1String("percent")) {
        return std::nullopt;
    }
    return Discount{kindText, value->get<double>()};
}

// A missing key and a value that is not a string, null included, both give an empty string.
QString textOf(const Json& owner, const char* key) {
    const auto it = owner.find(key);
    return it != owner.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                : QString();
}

} // namespace

nlohmann::ordered_json toJson(const Cart& cart) {
    Json lines = Json::array();
    for (const Line& line : cart.lines) {
        Json item{{"product_id", line.productId.toStdString()},
                  {"name", line.name.toStdString()},
                  {"quantity", line.quantity}};
        if (line.discount) {
            item["discount"] = discountJson(*line.discount);
        }
        lines.push_back(std::move(item));
    }
    Json json{{"lines", std::move(lines)}};
    if (cart.discount) {
        json["discount"] = discountJson(*cart.discount);
    }
    // The giver decides for all three keys: without one, the approver and the approved share are
    // not written either.
    if (!cart.discountGivenBy.isEmpty()) {
        json["discount_given_by"] = cart.discountGivenBy.toStdString();
        // With a giver but no approver the key is still written, as null, which reads back as no
        // approver.
        json["discount_approved_by"] =
            cart.discountApprovedBy ? Json(cart.discountApprovedBy->toStdString()) : Json(nullptr);
        json["approved_percent"] = cart.approvedPercent;
    }
    return json;
}

Cart fromJson(const nlohmann::ordered_json& json) {
    Cart cart;
    if (!json.is_object()) {
        return cart;
    }
    const auto lines = json.find("lines");
    if (lines != json.end() && lines->is_array()) {
        for (const Json& item : *lines) {
            if (!item.is_object()) {
                continue;
            }
            const QString productId = textOf(item, "product_id");
            const auto quantity = item.find("quantity");
            // The type is tested before the value is fetched, since the order of these conditions
            // guards the conversion. A quantity of 0.5 drops the line, while 1.5 is kept as it is.
            if (productId.isEmpty() || quantity == item.end() || !quantity->is_number() ||
                quantity->get<double>() < 1) {
                continue;
            }
            cart.lines.push_back(
                {productId, textOf(item, "name"), quantity->get<double>(), discountFrom(item)});
        }
    }
    cart.discount = discountFrom(json);
    cart.discountGivenBy = textOf(json, "discount_given_by");
    const QString approvedBy = textOf(json, "discount_approved_by");
    if (!approvedBy.isEmpty()) {
        cart.discountApprovedBy = approvedBy;
    }
    const auto approvedPercent = json.find("approved_percent");
    if (approvedPercent != json.end() && approvedPercent->is_number()) {
        cart.approvedPercent = approvedPercent->get<double>();
    }
    return cart;
}

} // namespace parkedcart
