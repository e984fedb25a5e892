// The number an option takes.
//
// A number that is cut short, wraps around or means 0 when it is no number at all makes a run
// do something else than was asked for, and succeed: so the whole word must be an optional
// sign and decimal digits, within the bounds the option allows, or it is refused.
#pragma once

#include <QByteArray>
#include <QtGlobal>

// True, with the value, when word is [+-]digits and the value lies in [low, high].
bool parseDecimal(const QByteArray& word, qint64 low, qint64 high, qint64& value);
