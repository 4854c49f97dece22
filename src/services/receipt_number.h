#pragma once

#include <QString>
#include <string_view>

class SqliteConnection;

// The number a till gives each sale before any connection exists, unique across the shop's tills
// without asking the server: the till code, made at random once per database, a hyphen and the
// till's running number with at least six digits, "K7QM2-000123". Both parts are kept in the
// settings table. Customers read the number out, so the till code's alphabet leaves out the
// characters people confuse (0 and O, 1, I and L).
namespace receiptnumber {

inline constexpr std::string_view tillCodeAlphabet = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
// 31^5, about 28.6 million codes: the chance that two of 10 tills share one is about 1 in
// 600,000, and among 50 databases made over a shop's years about 1 in 23,000. Should it happen,
// the server still keeps every sale (under its own number for the later one).
inline constexpr int tillCodeLength = 5;
inline constexpr int sequenceDigits = 6;

inline constexpr const char* tillCodeKey = "receipt_till_code";
// The running number of the last receipt given (none before the first sale).
inline constexpr const char* lastSequenceKey = "receipt_last_sequence";

// A new till code: tillCodeLength characters of tillCodeAlphabet, from the system's random source.
QString newTillCode();
// "K7QM2-000123": the code, a hyphen and the running number padded to sequenceDigits (longer
// numbers keep all their digits).
QString format(const QString& tillCode, qint64 sequence);

// Within the caller's transaction on `db`: the next receipt number of this database, the till
// code made and stored first when there is none yet; the running number is raised.
QString reserveNext(SqliteConnection& db);

} // namespace receiptnumber
