// SPDX-License-Identifier: GPL-3.0-or-later
// BIFF8 workbook streams from any bytes: reading never crashes, and what it gives keeps to a
// worksheet's bounds. The input is either a raw stream or, mostly, records that the harness
// wraps in the globals and the worksheet that a reader expects, so that cells get read.
#include "FuzzInput.h"
#include "exchange/BiffReader.h"

namespace {

// The record types the reader knows, so that most records made from the input mean something.
constexpr uint16_t knownTypes[] = {0x0809, 0x000A, 0x003C, 0x002F, 0x0022, 0x041E, 0x00E0,
                                   0x0085, 0x00FC, 0x00FD, 0x0204, 0x00D6, 0x0203, 0x027E,
                                   0x00BD, 0x0006, 0x0207, 0x0205, 0x0201, 0x00BE};

void record(QByteArray& out, uint16_t type, const QByteArray& body) {
    const auto length = static_cast<uint16_t>(body.size());
    const char header[4] = {static_cast<char>(type & 0xff), static_cast<char>(type >> 8),
                            static_cast<char>(length & 0xff), static_cast<char>(length >> 8)};
    out.append(header, 4);
    out.append(body);
}

QByteArray bof(uint16_t kind) {
    QByteArray body(16, '\0');
    body[0] = 0x00;
    body[1] = 0x06;
    body[2] = static_cast<char>(kind & 0xff);
    body[3] = static_cast<char>(kind >> 8);
    return body;
}

QByteArray shaped(FuzzInput& input) {
    QByteArray globals, sheet;
    record(globals, 0x0809, bof(0x0005));
    while (!input.empty()) {
        const uint8_t pick = input.byte();
        const uint16_t type = knownTypes[pick % (sizeof knownTypes / sizeof knownTypes[0])];
        size_t length = input.byte();
        if (pick & 0x40)
            length += size_t(input.byte()) << 8; // long records: strings across CONTINUEs
        record((pick & 0x80) ? sheet : globals, type, input.bytes(length));
    }
    // One worksheet named S, its offset known once the globals end.
    const qsizetype boundSheetAt = globals.size();
    record(globals, 0x0085, QByteArray("\0\0\0\0\0\0\x01\0S", 9));
    record(globals, 0x000A, {});
    const auto sheetAt = static_cast<uint32_t>(globals.size());
    for (int i = 0; i < 4; ++i)
        globals[boundSheetAt + 4 + i] = static_cast<char>((sheetAt >> (8 * i)) & 0xff);
    QByteArray stream = globals;
    record(stream, 0x0809, bof(0x0010));
    stream.append(sheet);
    record(stream, 0x000A, {});
    return stream;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const bool raw = input.byte() == 0xFF;
    const QByteArray stream = raw ? input.bytes(size) : shaped(input);
    qint64 lastTotal = -1;
    const sheetreader::ReadResult result =
        biffreader::readStream(stream, [&](qint64 done, qint64 total) {
            require(done >= 0 && done <= total);
            lastTotal = total;
        });
    require(result.workbook.has_value() == result.error.isEmpty());
    require(lastTotal < 0 || lastTotal == stream.size());
    if (!result.workbook)
        return 0;
    require(!result.workbook->sheets.empty());
    for (const sheetreader::Cells& cells : result.workbook->sheets) {
        require(cells.size() <= 65536);
        for (const QStringList& row : cells) {
            // A row ends at its last cell; .xls sheets have 256 columns.
            require(row.size() <= 256);
            require(row.isEmpty() || !row.back().isEmpty());
        }
    }
    return 0;
}
