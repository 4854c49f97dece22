#include "product_search.h"

namespace productsearch {

namespace {

char32_t foldAscii(char32_t c) {
    return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
}

// One character (code point) at `at`, and where the next one starts.
char32_t characterAt(QStringView text, qsizetype& at) {
    const QChar first = text[at++];
    if (first.isHighSurrogate() && at < text.size() && text[at].isLowSurrogate()) {
        return QChar::surrogateToUcs4(first, text[at++]);
    }
    return first.unicode();
}

} // namespace

bool like(QStringView text, QStringView pattern) {
    // Walks both once, going back only to the latest "%": where it resumes in the pattern and
    // the text position it has covered so far.
    qsizetype t = 0;
    qsizetype p = 0;
    qsizetype resumePattern = -1;
    qsizetype resumeText = 0;
    while (t < text.size()) {
        if (p < pattern.size()) {
            qsizetype nextPattern = p;
            const char32_t wanted = characterAt(pattern, nextPattern);
            if (wanted == U'%') {
                resumePattern = p = nextPattern;
                resumeText = t;
                continue;
            }
            qsizetype nextText = t;
            const char32_t got = characterAt(text, nextText);
            if (wanted == U'_' || foldAscii(wanted) == foldAscii(got)) {
                p = nextPattern;
                t = nextText;
                continue;
            }
        }
        if (resumePattern < 0) {
            return false;
        }
        // The latest "%" takes one more character of the text.
        characterAt(text, resumeText);
        t = resumeText;
        p = resumePattern;
    }
    while (p < pattern.size() && pattern[p] == u'%') {
        ++p;
    }
    return p == pattern.size();
}

QString patternFor(const QString& search) {
    const QString trimmed = search.trimmed();
    return trimmed.isEmpty() ? QString() : QLatin1Char('%') + trimmed + QLatin1Char('%');
}

bool matches(const ProductRow& product, QStringView pattern) {
    return like(product.name, pattern) || like(product.sku, pattern) ||
           (product.barcode && like(*product.barcode, pattern));
}

} // namespace productsearch
