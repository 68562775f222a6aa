// SPDX-License-Identifier: GPL-3.0-or-later
// CSV from any text: reading never fails, and fields written as a line read back the same.
#include "FuzzInput.h"
#include "exchange/CsvFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const QString text = input.rest();
    const std::vector<QStringList> lines = csv::parse(text);
    for (const QStringList& line : lines) {
        require(!line.isEmpty());
        const std::vector<QStringList> again = csv::parse(csv::line(line));
        // One line of fields reads back as itself (a line of one empty field is an empty text).
        if (line == QStringList{QString()})
            require(again.empty());
        else
            require(again.size() == 1 && again.front() == line);
    }
    // A record read as the end of the file is never left waiting for more, whatever it expects.
    for (qsizetype expected : {0, 2, 3})
        require(csv::readRecord(text, 0, true, u';', expected).status !=
                csv::Record::Status::NeedMore);
    return 0;
}
