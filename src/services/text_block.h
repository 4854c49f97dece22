#pragma once

#include <QString>

// Writes many short texts into shared blocks of a few kilobytes instead of one allocation each:
// a list of tens of thousands of rows then costs a few thousand allocations, and when the list
// goes its blocks leave whole free pages that the allocator can give back, not holes between the
// rows of the list that replaced it.
//
// Each text is an ordinary QString that shares its block through Qt's implicit sharing: copying
// it counts a reference to the block, changing it makes a copy of its own first (while another
// text of the block lives), and the block goes with the last text taken from it. A text kept on
// its own keeps its whole block (a few kilobytes) alive.
class TextBlockWriter {
public:
    // UTF-16 units in a block; a longer text gets a block of its own size.
    static constexpr qsizetype blockUnits = 8 * 1024;

    // The UTF-8 text as QString::fromUtf8 reads it (a null pointer gives a null string).
    QString add(const char* utf8, qsizetype bytes);

private:
    void startBlock(qsizetype units);

    QString m_block;
    char16_t* m_free = nullptr;
    char16_t* m_end = nullptr;
};
