#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// Tells a barcode scanner from a person at the keyboard. A scanner working as a keyboard types
// the code as a burst of characters a few milliseconds apart and ends it with Enter; a person
// leaves far longer gaps. Each printable key is held back while it may still belong to a burst:
// a burst of at least `minLength` characters, each at most `maxGapMs` after the one before, that
// ends with Enter within the same gap, is a scan (its keys and the Enter go nowhere else); in
// every other case the held keys are handed on, in order, to wherever they were typed.
//
// Only the decisions live here: the caller holds the key events, feeds their own time stamps in
// (so tests can give any timing), and releases the held keys when no key followed in time.
class KeyBurst {
public:
    static constexpr qint64 maxGapMs = 50;
    static constexpr int minLength = 3;

    struct Step {
        // Hand on the keys held so far, oldest first, before anything else.
        bool releaseHeld = false;
        // The new key is held back (a printable key); otherwise it goes on as usual.
        bool holdKey = false;
        // A scan ended: the held keys and this Enter are dropped; the code goes to the counter.
        std::optional<QString> code;
    };

    // A printable key with its text, typed at `atMs`.
    Step character(const QString& text, qint64 atMs);
    // Enter (or the keypad's Enter) at `atMs`.
    Step enter(qint64 atMs);
    // Any other key, or the counter stopped listening: whatever is held goes on.
    Step interrupt();
    // No key followed in time: whatever is held goes on.
    Step timeout() { return interrupt(); }

    bool holding() const { return !m_held.isEmpty(); }

private:
    QString m_held;
    qint64 m_lastMs = 0;
};
