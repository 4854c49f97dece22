// ostrel-server products import FILE.csv | products export [FILE.csv]

#include "app/commands.h"
#include "app/data_folder.h"
#include "app/product_csv.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace ostrel::server {
namespace {

// "-" is standard input, for a file the service's user cannot read itself.
std::string readWholeFile(const std::string& path) {
    std::ostringstream text;
    if (path == "-") {
        text << std::cin.rdbuf();
        return text.str();
    }
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    text << file.rdbuf();
    return text.str();
}

// All or nothing: any refused row, or a SKU the shop already has, and nothing is imported.
int importProducts(const std::string& path, const Options& options) {
    ProductCsvRows rows = readProductCsv(readWholeFile(path));
    auto storage = openDataFolder(options);
    if (rows.refused.empty()) {
        for (std::size_t index : storage->importProducts(rows.products))
            rows.refused.push_back(
                {rows.lines[index], "SKU " + rows.products[index].sku + " is already in use"});
    }
    if (!rows.refused.empty()) {
        std::sort(rows.refused.begin(), rows.refused.end(),
                  [](const CsvRefusal& a, const CsvRefusal& b) { return a.line < b.line; });
        for (const CsvRefusal& refusal : rows.refused)
            std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), refusal.line, refusal.reason.c_str());
        std::fprintf(stderr, "%zu row(s) refused; nothing imported\n", rows.refused.size());
        return 1;
    }
    std::printf("imported %zu product(s)\n", rows.products.size());
    return 0;
}

int exportProducts(const std::vector<std::string>& words, const Options& options) {
    auto storage = openDataFolder(options);
    std::string text = writeProductCsv(storage->allProducts());
    if (words.size() == 1) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    // Written aside and renamed, so a failed export never leaves half a file under the name.
    const std::string partial = words[1] + ".partial";
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file << text;
        if (!file.flush())
            throw std::runtime_error("cannot write " + words[1]);
    }
    std::filesystem::rename(partial, words[1]);
    return 0;
}

} // namespace

int runProductsCommand(const std::vector<std::string>& words, const CommandLine& line) {
    if (words.size() == 2 && words[0] == "import")
        return importProducts(words[1], line.options);
    if ((words.size() == 1 || words.size() == 2) && words[0] == "export")
        return exportProducts(words, line.options);
    throw UsageError("products needs import FILE.csv or export [FILE.csv]");
}

} // namespace ostrel::server
