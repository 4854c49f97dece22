#pragma once

#include <QtTest>
#include <cstring>
#include <nlohmann/json.hpp>

// Lets QCOMPARE print JSON values (found by argument-dependent lookup).
namespace nlohmann {
inline char* toString(const ordered_json& value) {
    return qstrdup(value.dump().c_str());
}
} // namespace nlohmann
