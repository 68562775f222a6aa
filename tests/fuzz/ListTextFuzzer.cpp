// SPDX-License-Identifier: GPL-3.0-or-later
// Stored lists from any text: splitting what was joined gives back the same parts.
#include "FuzzInput.h"
#include "store/ListText.h"

// Cuts the input into an entry width of 0 to 7, a part limit and the text, in that order, then
// checks that lists split from the text survive a join and a second split.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const qsizetype fieldCount = input.byte() % 8;
    // Runs from -1 to 8: a byte of 0 gives -1, which means no limit, and a limit of 0 must yield
    // no parts.
    const qsizetype limit = static_cast<qsizetype>(input.byte() % 10) - 1;
    const QString text = input.rest();

    const QStringList parts = listtext::split(text, listtext::fieldMark);
    require(listtext::split(listtext::joinTerminated(parts, listtext::fieldMark),
                            listtext::fieldMark) == parts);
    require(listtext::split(text, listtext::fieldMark, limit).size() <=
            (limit < 0 ? parts.size() : limit));

    const QList<QStringList> entries = listtext::splitEntries(text, fieldCount);
    for (const QStringList& entry : entries)
        require(entry.size() == fieldCount);
    require(listtext::splitEntries(listtext::joinEntries(entries), fieldCount) == entries);
    return 0;
}
