#include "text_block.h"

#include <QStringDecoder>
#include <algorithm>

void TextBlockWriter::startBlock(qsizetype units) {
    m_block = QString(std::max(units, blockUnits), Qt::Uninitialized);
    m_free = m_block.data_ptr().data();
    m_end = m_free + m_block.size();
}

QString TextBlockWriter::add(const char* utf8, qsizetype bytes) {
    if (!utf8) {
        return {};
    }
    if (bytes <= 0) {
        return QString::fromUtf8(utf8, 0);
    }
    // UTF-8 never takes fewer units than UTF-16, so `bytes` units and the terminator suffice.
    if (m_end - m_free < bytes + 1) {
        startBlock(bytes + 1);
    }
    char16_t* const start = m_free;
    char16_t* out = start;
    const auto* in = reinterpret_cast<const unsigned char*>(utf8);
    const auto* const inEnd = in + bytes;
    while (in != inEnd && *in < 0x80) {
        *out++ = char16_t(*in++);
    }
    if (in != inEnd) {
        // Not plain ASCII: the whole text through Qt's decoder, as fromUtf8 does (a leading byte
        // order mark dropped, a bad sequence replaced).
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        out = reinterpret_cast<char16_t*>(
            decoder.appendToBuffer(reinterpret_cast<QChar*>(start), QByteArrayView(utf8, bytes)));
    }
    *out = u'\0';
    m_free = out + 1;

    auto* block = m_block.data_ptr().d_ptr();
    block->ref();
    return QString(QStringPrivate(block, start, out - start));
}
