/*
 * Holds the fixed table of document kinds and checks type and status values against known lists.
 * The table is built on the first call and never changes, so the pointers findDocumentType returns
 * stay valid while the program runs.
 */
#include "storage/document_types.h"

#include <algorithm>
#include <array>

namespace ostrel::server {

const std::vector<DocumentType>& documentTypes() {
    static const std::vector<DocumentType> types = {
        {"invoice", "Invoice", "Customer", "INV"},
        {"proforma", "Proforma invoice", "Customer", "PRO"},
        {"quotation", "Quotation", "Customer", "QUO"},
        {"delivery_note", "Delivery note", "Customer", "DN"},
        {"purchase_order", "Purchase order", "Supplier", "PO"},
        {"credit_note", "Credit note", "Customer", "CN"},
        {"receipt", "Receipt", "Customer", "RCT"},
    };
    return types;
}

// Compares exactly, including case: "invoice" gives the INV entry, while "Invoice" gives null,
// which callers must check for.
const DocumentType* findDocumentType(const std::string& value) {
    const auto& types = documentTypes();
    auto it = std::find_if(types.begin(), types.end(),
                           [&](const DocumentType& type) { return type.value == value; });
    return it == types.end() ? nullptr : &*it;
}

bool isDocumentStatus(const std::string& status) {
    static constexpr std::array<const char*, 5> statuses = {"draft", "issued", "accepted", "paid",
                                                            "cancelled"};
    return std::any_of(statuses.begin(), statuses.end(),
                       [&](const char* known) { return status == known; });
}

} // namespace ostrel::server
