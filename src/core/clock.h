#pragma once

#include <QDateTime>
#include <functional>

// Where a screen reads the current local date and time. Screens hold one and tests replace it, so
// throttles, greetings and "today" can be checked at any hour and on any date.
using Clock = std::function<QDateTime()>;

inline QDateTime systemNow() {
    return QDateTime::currentDateTime();
}
