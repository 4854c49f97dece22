#pragma once

#include <QString>
#include <nlohmann/json.hpp>

// One cart put aside at the counter, as the local `parked_carts` table holds it. The cart itself
// is JSON (its lines, and their discounts); the counter reads and writes it, the database keeps it
// as it was given.
struct ParkedCartRow {
    QString id;
    QString name;
    // When it was parked: UTC, in the outbox's time stamp form.
    QString parkedAt;
    // Who parked it. Any signed-in user sees and resumes it: the carts belong to the till.
    QString userName;
    nlohmann::ordered_json cart;
};
