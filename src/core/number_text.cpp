#include "number_text.h"

#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <string>

namespace numbertext {

double roundHalfAwayFromZero(double value) {
    // std::round rounds halves away from zero; values past 2^52 are already whole.
    return std::round(value);
}

QString plainNumberText(double value) {
    if (!std::isfinite(value))
        return value != value
                   ? QStringLiteral("NaN")
                   : (value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity"));
    if (value == 0)
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");
    // Plain decimal notation for magnitudes in [1e-6, 1e21), exponent form outside, as the
    // default text form of a real number does; always the shortest digits that read back exactly.
    const double magnitude = std::fabs(value);
    char buffer[64];
    std::to_chars_result result;
    if (magnitude >= 1e-6 && magnitude < 1e21)
        result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    else
        result =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string text(buffer, result.ptr);
    if (magnitude >= 1e-6 && magnitude < 1e21) {
        // Fixed form of the shortest representation can still print 17 significant digits for
        // large whole values; it reads back the same, which is all that is asked.
        if (text.find('.') == std::string::npos)
            text += ".0";
    } else {
        // "1e+21" -> keep the exponent as to_chars writes it, but without leading zeros.
        const auto e = text.find('e');
        std::string mantissa = text.substr(0, e);
        std::string exponent = text.substr(e + 1);
        const char sign = exponent[0] == '-' ? '-' : '+';
        if (exponent[0] == '-' || exponent[0] == '+')
            exponent.erase(0, 1);
        exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
        text = mantissa + "e" + sign + exponent;
    }
    return QString::fromStdString(text);
}

QString wholeNumberText(double value) {
    const double rounded = roundHalfAwayFromZero(value);
    if (!std::isfinite(rounded))
        return plainNumberText(rounded);
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, rounded == 0 ? 0.0 : rounded,
                                      std::chars_format::fixed, 0);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

QString moneyText(double amount) {
    QString digits = wholeNumberText(amount);
    QString sign;
    if (digits.startsWith(QLatin1Char('-'))) {
        sign = QStringLiteral("-");
        digits.remove(0, 1);
    }
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return QStringLiteral("UGX ") + sign + digits;
}

std::optional<double> readDecimal(const QString& text) {
    static const QRegularExpression number(
        QStringLiteral(R"(^[+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?$)"));
    const QString trimmed = text.trimmed();
    if (!number.match(trimmed).hasMatch())
        return std::nullopt;
    const std::string latin = trimmed.toStdString();
    const char* begin = latin.data();
    if (*begin == '+')
        ++begin; // from_chars takes no leading plus
    double value = 0;
    const auto result = std::from_chars(begin, latin.data() + latin.size(), value);
    if (result.ec != std::errc() || result.ptr != latin.data() + latin.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace numbertext
