/*
 * Writes numbers, prices and traffic as text with at most two decimals. Prices and traffic stay in
 * integers: the magnitude is split into whole and hundredths, and withHundredths puts the sign and
 * point back.
 */
#include "common/num_ext.h"

#include "common/bidi_text.h"

namespace tw {

namespace {

// The magnitude of a signed value, exact also for the smallest one.
std::uint64_t magnitude(std::int64_t value) {
    // Unsigned subtraction wraps by definition, whereas negating -2^63 as a signed value would
    // overflow.
    return value < 0 ? std::uint64_t(0) - std::uint64_t(value) : std::uint64_t(value);
}

QString withHundredths(bool negative, std::uint64_t whole, std::uint64_t hundredths) {
    QString text = negative ? QStringLiteral("-") : QString();
    text += QString::number(whole);
    text += u'.';
    text += QStringLiteral("%1").arg(hundredths, 2, 10, QLatin1Char('0'));
    return text;
}

} // namespace

QString numFixed(double value) {
    QString text = QString::number(value, 'f', 2);
    // Infinity and NaN have no point and are returned as they are.
    if (!text.contains(u'.'))
        return text;
    qsizetype end = text.size();
    // The point stops this loop, so "100.00" ends as "100" and not "1".
    while (end > 0 && text.at(end - 1) == u'0')
        --end;
    if (end > 0 && text.at(end - 1) == u'.')
        --end;
    text.truncate(end);
    return text;
}

QString formatPrice(std::int64_t cents) {
    const std::uint64_t amount = magnitude(cents);
    return isolatedLeftToRight(QStringLiteral("¥") +
                               withHundredths(cents < 0, amount / 100, amount % 100));
}

QString formatTraffic(std::int64_t bytes) {
    constexpr std::uint64_t kGigabyte = 1ULL << 30;
    const std::uint64_t amount = magnitude(bytes);
    std::uint64_t whole = amount / kGigabyte;
    // The remainder is below 2^30, so a hundred of it fits easily.
    std::uint64_t hundredths = ((amount % kGigabyte) * 100 + kGigabyte / 2) / kGigabyte;
    // Rounding can fill the unit: 2^30 - 1 bytes give 100 hundredths, shown as 1.00.
    if (hundredths == 100) {
        ++whole;
        hundredths = 0;
    }
    // -1 byte rounds to zero and gets no minus.
    const bool negative = bytes < 0 && (whole > 0 || hundredths > 0);
    return isolatedLeftToRight(withHundredths(negative, whole, hundredths) + QStringLiteral(" GB"));
}

} // namespace tw
