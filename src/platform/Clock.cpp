// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Clock.h"

namespace {
// Invalid until setFixed gives it a valid moment, so now() starts on system time.
QDateTime fixedMoment;
}

QDateTime Clock::now() {
    return fixedMoment.isValid() ? fixedMoment : QDateTime::currentDateTime();
}

QDate Clock::today() {
    return now().date();
}

void Clock::setFixed(const QDateTime& moment) {
    fixedMoment = moment;
}
