// SPDX-License-Identifier: GPL-3.0-or-later
// Address-book files from any bytes through the import's reading: the encoding guessed, the
// lines read under one of the separators, every line mapped to a record under the first line's
// headers, and the date, age and name rules on what the lines hold. Nothing crashes, and no
// number read from the file overflows on its way into a record.
#include "FuzzInput.h"
#include "exchange/CsvFormat.h"
#include "exchange/ImportRules.h"
#include "platform/TextCodec.h"

#include <QDate>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const QChar separators[] = {u',', u';', u'\t'};
    const QChar separator = separators[input.byte() % 3];
    const QString text = textcodec::decodeText(input.bytes(size)).text;
    const std::vector<QStringList> lines = csv::parse(text, separator);
    if (lines.empty())
        return 0;
    const importrules::ColumnMapper mapper(lines.front(), QDate(2026, 12, 14));
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const importrules::Person person = mapper.personFrom(lines[i]);
        require(!person.fields.isEmpty());
        for (const QString& value : lines[i]) {
            (void)importrules::readBirthday(value);
            (void)importrules::tidyName(value);
        }
    }
    return 0;
}
