#include "decimal.h"

bool parseDecimal(const QByteArray& word, qint64 low, qint64 high, qint64& value) {
    qsizetype i = 0;
    const bool negative = !word.isEmpty() && word[0] == '-';
    if (!word.isEmpty() && (word[0] == '-' || word[0] == '+'))
        ++i;
    if (i == word.size())
        return false;
    // Past the larger bound the value is out of range whatever digits follow: stopping there
    // keeps the sum from overflowing.
    const quint64 bound = negative ? (low < 0 ? 0 - static_cast<quint64>(low) : 0)
                                   : (high > 0 ? static_cast<quint64>(high) : 0);
    quint64 magnitude = 0;
    for (; i < word.size(); ++i) {
        const unsigned digit = static_cast<unsigned char>(word[i]) - '0';
        if (digit > 9)
            return false;
        magnitude = magnitude * 10 + digit;
        if (magnitude > bound)
            return false;
    }
    const qint64 result =
        negative ? static_cast<qint64>(0 - magnitude) : static_cast<qint64>(magnitude);
    if (result < low || result > high)
        return false;
    value = result;
    return true;
}
