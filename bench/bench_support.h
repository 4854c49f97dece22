#pragma once

#include "services/platform/token_store.h"

#include <QElapsedTimer>
#include <QHash>
#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <sys/resource.h>
#include <vector>

// The baseline the app's window is measured against: a minimal Qt Quick Controls window (the
// platform's style, one button), as large as the app's.
inline constexpr const char* minimalWindowQml = R"(
import QtQuick
import QtQuick.Controls
ApplicationWindow {
    width: 1280; height: 800; visible: true
    Button { anchors.centerIn: parent; text: "Cash checkout" }
})";

// A token store in memory: the benchmarks need no keyring.
class MemoryTokenStore : public TokenStore {
public:
    QCoro::Task<std::optional<QString>> read(QString name) override {
        const auto it = m_values.constFind(name);
        co_return it == m_values.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    QCoro::Task<void> write(QString name, QString value) override {
        m_values.insert(name, value);
        co_return;
    }
    QCoro::Task<void> remove(QString name) override {
        m_values.remove(name);
        co_return;
    }

private:
    QHash<QString, QString> m_values;
};

// The median of some figures (the upper middle one for an even count).
inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median of `runs` timings of `step`, in milliseconds.
inline double medianMs(int runs, const std::function<void()>& step) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        step();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return median(std::move(times));
}

// The peak resident memory of this process so far, in MiB.
inline double peakMemoryMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

inline nlohmann::ordered_json benchProduct(int n) {
    const std::string id = "bench-" + std::to_string(n);
    return {{"id", id},
            {"name", "Product " + std::to_string(n * 7919 % 100000)},
            {"sku", "SKU-" + std::to_string(n)},
            {"barcode", n % 3 == 0 ? nlohmann::ordered_json(nullptr)
                                   : nlohmann::ordered_json(std::to_string(600000000000LL + n))},
            {"selling_price", 1000.0 + n % 500},
            {"cost_price", 800.0 + n % 400},
            {"stock_quantity", double(n % 90)},
            {"low_stock_level", 5.0},
            {"is_active", n % 10 != 0},
            {"version", 1},
            {"updated_at", "2024-05-01T09:30:00Z"}};
}
