#pragma once

#include "routes/app_context.h"
#include "routes/router.h"

namespace ostrel::server {

// Business documents: GET /documents/types, GET /documents, GET /documents/{id},
// POST /documents and PATCH /documents/{id}/status.
void addDocumentRoutes(Router& router, AppContext& context);

// Parses a document id from a path segment; 404 when it is not one.
std::int64_t documentIdFrom(const std::string& segment);
// 403 unless the account may work with documents.
void requireDocumentAccess(const User& user);

} // namespace ostrel::server
