/*
 * Runs a start-up coroutine to completion and turns an exception from it into a logged message and
 * a false result.
 */
#include "startup_step.h"

#include <QtGlobal>
#include <exception>
#include <optional>
#include <string>

namespace {
// `failure` refers to the caller's local, which stays alive because runStartupStep() waits for
// this coroutine to end.
QCoro::Task<void> catching(QCoro::Task<void> step, std::optional<std::string>& failure) {
    try {
        co_await std::move(step);
    } catch (const std::exception& error) {
        failure = error.what();
    } catch (...) {
        failure = "unknown failure";
    }
}
} // namespace

bool runStartupStep(QCoro::Task<void> step) {
    std::optional<std::string> failure;
    QCoro::waitFor(catching(std::move(step), failure));
    if (failure) {
        qCritical("Ostrel Retail could not start: %s", failure->c_str());
        return false;
    }
    return true;
}
