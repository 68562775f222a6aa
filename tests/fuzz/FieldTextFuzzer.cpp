// SPDX-License-Identifier: GPL-3.0-or-later
// Dates, numbers and field values from any double or text: no undefined behaviour, and a
// number's text reads back as the same text.
#include "FuzzInput.h"
#include "platform/LunarCalendar.h"
#include "store/FieldValue.h"
#include "store/NumberText.h"
#include "store/OleDate.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const uint8_t type = input.byte();
    const double days = input.number();
    const QString text = input.rest();

    const OleDate date(days);
    (void)date.text();
    (void)date.dayKey();
    (void)date.secondOfDay();
    const QDate solar = date.date();
    if (solar.isValid()) {
        (void)lunar::fromSolar(solar);
        (void)lunar::zodiacIndex(solar);
    }

    if (std::isfinite(days)) {
        const QString once = numberToText(days);
        require(numberToText(textToNumber(once)) == once);
    }
    (void)roundHalfAway(days, type % 16);

    const auto fieldType = static_cast<FieldType>(1 + type % 7);
    for (const QVariant& value : {QVariant(text), QVariant(days), QVariant::fromValue(date)}) {
        const QVariant stored = convertForField(value, fieldType);
        (void)fieldValueText(stored);
    }
    return 0;
}
