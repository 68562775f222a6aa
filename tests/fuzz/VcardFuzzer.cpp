// SPDX-License-Identifier: GPL-3.0-or-later
// vCards from any bytes: reading never crashes and either refuses with a reason or gives whole
// cards; every card maps to a named person whose fields are each written once, and a lunar
// date read with its year exists in our calendar.
#include "FuzzInput.h"
#include "exchange/VcardFields.h"
#include "exchange/VcardReader.h"

#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    vcard::Limits limits;
    limits.valueBytes = 64 + input.byte() * 64; // small, so that the limits are met too
    const QByteArray bytes = input.bytes(size);
    const vcard::ReadResult read = vcard::read(bytes, limits);
    require(read.error.isEmpty() != read.cards.empty());
    for (const vcard::Card& card : read.cards) {
        for (const vcard::Property& p : card.properties) {
            require(!p.binary || p.value.isEmpty());
            require(p.data.size() <= limits.valueBytes + 4096);
        }
        const vcardfields::Person person = vcardfields::personOf(card);
        require(!person.name.isEmpty());
        QSet<QString> fields;
        for (const auto& [field, value] : person.fields) {
            require(!fields.contains(field));
            fields.insert(field);
        }
    }
    const QString text = QString::fromUtf8(bytes.left(64));
    if (const std::optional<lunar::Date> day = vcardfields::readLunarDay(text); day && day->year)
        require(lunar::toSolar(*day).isValid());
    if (const std::optional<vcardfields::SolarDay> day = vcardfields::readSolarDay(text))
        require(day->date.isValid());
    return 0;
}
