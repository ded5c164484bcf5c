#include "strip/SizeText.h"

#include <QLocale>
#include <cmath>
#include <string>

namespace dravik {

NumberSeparators NumberSeparators::system() {
    const QLocale locale = QLocale::system();
    return {locale.decimalPoint(), locale.groupSeparator()};
}

namespace {

// A decimal number as its digits with the point after the first intLength of them.
struct Decimal {
    std::string digits;
    std::size_t intLength = 0;
};

// The exact decimal digits of a non-negative x. x is a 64-bit integer divided by a power of
// two up to 2^30, so its fraction has at most 30 binary places: each step below (times ten,
// minus the digit) is exact in the 64-bit mantissa of long double.
Decimal exactDigits(long double x) {
    Decimal d;
    const long double whole = std::floor(x);
    d.digits = std::to_string(static_cast<unsigned long long>(whole));
    d.intLength = d.digits.size();
    long double fraction = x - whole;
    while (fraction != 0.0L && d.digits.size() < d.intLength + 80) {
        fraction *= 10.0L;
        const int digit = static_cast<int>(fraction);
        d.digits.push_back(char('0' + digit));
        fraction -= digit;
    }
    return d;
}

// Keeps the digits before `position`, rounding half away from zero on the digit there.
void roundAt(Decimal &d, std::size_t position) {
    if (position >= d.digits.size())
        return;
    const bool up = d.digits[position] >= '5';
    d.digits.resize(position);
    if (up) {
        std::size_t i = position;
        while (i > 0 && d.digits[i - 1] == '9')
            d.digits[--i] = '0';
        if (i == 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.intLength;
        } else {
            ++d.digits[i - 1];
        }
    }
    if (d.digits.size() < d.intLength)
        d.digits.append(d.intLength - d.digits.size(), '0');
}

} // namespace

QString longinttostr(std::int64_t value, int sizeUnit, const NumberSeparators &separators) {
    long double x = static_cast<long double>(value);
    switch (sizeUnit) {
    case 1:
        break;
    case 2:
        x /= 1024.0L;
        break;
    case 3:
        x /= 1048576.0L;
        break;
    case 4:
        x /= 1073741824.0L;
        break;
    default:
        x = 0.0L;
        break;
    }
    const bool negative = x < 0.0L;
    Decimal d = exactDigits(std::fabs(x));
    // Rounded once, from the exact quotient: every byte of the largest count shows.
    roundAt(d, d.intLength + 2);

    std::size_t start = 0;
    while (start + 1 < d.intLength && d.digits[start] == '0')
        ++start;
    const std::string whole = d.digits.substr(start, d.intLength - start);
    std::string decimals = d.digits.substr(d.intLength);
    while (!decimals.empty() && decimals.back() == '0')
        decimals.pop_back();

    QString text;
    if (negative && (whole != "0" || !decimals.empty()))
        text += QLatin1Char('-');
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            text += separators.thousands;
        text += QLatin1Char(whole[i]);
    }
    if (!decimals.empty()) {
        text += separators.decimal;
        text += QLatin1String(decimals.data(), qsizetype(decimals.size()));
    }
    return text;
}

QString longinttostr(std::int64_t value, int sizeUnit) {
    return longinttostr(value, sizeUnit, NumberSeparators::system());
}

} // namespace dravik
