#include "test_program.h"

#include <cstdio>
#include <map>
#include <string>

namespace {

// Filled by the sources' static initialisers, before main runs.
std::map<std::string, testprogram::Entry>& entries() {
    static std::map<std::string, testprogram::Entry> registered;
    return registered;
}

std::string baseName(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

int usage(const char* program) {
    std::fprintf(stderr, "usage: %s TEST [QtTest arguments]\ntests:\n", program);
    for (const auto& [name, entry] : entries()) {
        std::fprintf(stderr, "  %s\n", name.c_str());
    }
    return 2;
}

} // namespace

bool testprogram::add(const char* sourceFile, Entry entry) {
    entries()[baseName(sourceFile)] = entry;
    return true;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        return usage(argv[0]);
    }
    const auto it = entries().find(argv[1]);
    if (it == entries().end()) {
        std::fprintf(stderr, "%s: no test named %s\n", argv[0], argv[1]);
        return usage(argv[0]);
    }
    // The test sees itself as the program it names: its path with the test's name, so its
    // application name (and with it its settings and the files named after it) is its own.
    std::string path = argv[0];
    const std::size_t slash = path.find_last_of('/');
    path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + argv[1];
    argv[1] = path.data();
    return it->second(argc - 1, argv + 1);
}
