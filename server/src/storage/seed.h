#pragma once

#include <string>

namespace ostrel::server {

class Storage;

// Fills a new database from the seed folder: accounts, the shop's products, a month of sales
// ending today, and sample business documents. Sales and document dates are laid out relative
// to the current date, so the demo always looks recent.
void seedDatabase(Storage& storage, const std::string& seedDir);

// Adds synthetic products until the catalogue holds `count` of them (for benchmarks).
void generateProducts(Storage& storage, int count);

} // namespace ostrel::server
