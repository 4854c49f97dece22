#include "key_burst.h"

KeyBurst::Step KeyBurst::character(const QString& text, qint64 atMs) {
    Step step;
    if (holding() && atMs - m_lastMs > maxGapMs) {
        // Too slow to belong to the burst so far: those keys were typed by hand.
        step.releaseHeld = true;
        m_held.clear();
    }
    m_held += text;
    m_lastMs = atMs;
    step.holdKey = true;
    return step;
}

KeyBurst::Step KeyBurst::enter(qint64 atMs) {
    Step step;
    if (m_held.size() >= minLength && atMs - m_lastMs <= maxGapMs) {
        step.code = m_held;
    } else {
        step.releaseHeld = holding();
    }
    m_held.clear();
    return step;
}

KeyBurst::Step KeyBurst::interrupt() {
    Step step;
    step.releaseHeld = holding();
    m_held.clear();
    return step;
}
