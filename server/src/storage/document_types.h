#pragma once

#include <string>
#include <vector>

namespace ostrel::server {

// The kinds of business document the shop issues, with the word for the other party and the
// prefix of their numbers (INV-2026-0001).
struct DocumentType {
    std::string value;
    std::string label;
    std::string counterpartyLabel;
    std::string numberPrefix;
};

const std::vector<DocumentType>& documentTypes();
const DocumentType* findDocumentType(const std::string& value);

// The statuses a document moves through.
bool isDocumentStatus(const std::string& status);

} // namespace ostrel::server
