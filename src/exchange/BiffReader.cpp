// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/BiffReader.h"

#include "exchange/NumberFormat.h"
#include "exchange/SheetCells.h"

#include <QHash>
#include <QtEndian>
#include <cstring>

namespace biffreader {

namespace {

using sheetreader::failure;

// Reads the cell texts of an Excel BIFF8 workbook stream held in memory. readStream() first walks
// the globals for the date system, shared strings, number formats and sheet offsets, because the
// cells depend on them, then reads the sheets one by one. Records splits the stream into typed
// blocks, and Pieces reads data that runs on over CONTINUE records. An empty error text means
// success, and the first error ends the whole read. The sheets share one cell budget and one
// progress reporter. Blocks are views into the stream, so its memory must stay valid throughout.
enum RecordType : quint16 {
    Bof = 0x0809,
    Eof = 0x000A,
    Continue = 0x003C,
    FilePass = 0x002F,
    DateMode = 0x0022,
    Format = 0x041E,
    Xf = 0x00E0,
    BoundSheet = 0x0085,
    Sst = 0x00FC,
    LabelSst = 0x00FD,
    Label = 0x0204,
    RString = 0x00D6,
    Number = 0x0203,
    Rk = 0x027E,
    MulRk = 0x00BD,
    Formula = 0x0006,
    String = 0x0207,
    BoolErr = 0x0205,
};

constexpr quint16 biff8 = 0x0600;
constexpr quint16 globalsKind = 0x0005;
constexpr quint16 worksheetKind = 0x0010;
// A BIFF8 worksheet has columns A to IV.
constexpr int biff8Columns = 256;

// These readers check no bounds; the caller makes sure that the bytes are there. BIFF numbers are
// little-endian whatever the machine.
quint16 u16At(QByteArrayView data, qsizetype at) {
    return qFromLittleEndian<quint16>(data.data() + at);
}
quint32 u32At(QByteArrayView data, qsizetype at) {
    return qFromLittleEndian<quint32>(data.data() + at);
}
double doubleAt(QByteArrayView data, qsizetype at) {
    const quint64 bits = qFromLittleEndian<quint64>(data.data() + at);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

struct Record {
    quint16 type = 0;
    QByteArrayView data;
};

// The records of a stream one after another, from an offset on.
class Records {
public:
    Records(QByteArrayView stream, qsizetype at) : stream_(stream), at_(at) {}

    // False at the end of the stream, and for a record that runs past it (damaged()).
    bool next(Record& record) {
        // A header is four bytes, type then length, and the length does not count the header.
        // Reaching the plain end of the stream sets damaged_ too, so readGlobals() and readSheet()
        // judge completeness by the EOF record instead.
        if (at_ + 4 > stream_.size()) {
            damaged_ = true;
            return false;
        }
        const quint16 length = u16At(stream_, at_ + 2);
        if (at_ + 4 + length > stream_.size()) {
            damaged_ = true;
            return false;
        }
        record = {u16At(stream_, at_), stream_.sliced(at_ + 4, length)};
        at_ += 4 + length;
        return true;
    }
    // 0 means that no full header is left; it differs from Continue, which ends the loop in
    // withContinues().
    quint16 peekType() const { return at_ + 4 <= stream_.size() ? u16At(stream_, at_) : 0; }
    qsizetype at() const { return at_; }
    bool damaged() const { return damaged_; }

private:
    QByteArrayView stream_;
    qsizetype at_;
    bool damaged_ = false;
};

// A record's data and that of the CONTINUE records after it, read as one.
class Pieces {
public:
    explicit Pieces(std::vector<QByteArrayView> parts) : parts_(std::move(parts)) {}

    bool ok() const { return !bad_; }
    bool atEnd() {
        settle();
        return part_ >= parts_.size();
    }

    quint8 u8() {
        // Moves to the next part when the current one is used up, so a number may lie across a
        // CONTINUE border. Past the last part the value is 0 and bad_ stays set, which lets
        // callers check ok() once after several reads.
        settle();
        if (part_ >= parts_.size()) {
            bad_ = true;
            return 0;
        }
        return static_cast<quint8>(parts_[part_][at_++]);
    }
    quint16 u16() {
        // The low byte is read in a statement of its own because the operands of | have no fixed
        // order and each read moves on.
        const quint16 low = u8();
        return static_cast<quint16>(low | (u8() << 8));
    }
    quint32 u32() {
        const quint32 low = u16();
        return low | (static_cast<quint32>(u16()) << 16);
    }
    void skip(qint64 count) {
        while (count > 0) {
            settle();
            if (part_ >= parts_.size()) {
                bad_ = true;
                return;
            }
            const qint64 step = std::min<qint64>(count, parts_[part_].size() - at_);
            at_ += step;
            count -= step;
        }
    }

    // A string as BIFF8 stores it: its length, a flag byte (one or two bytes a character,
    // rich-text runs, phonetic data), the characters, then the runs and phonetic data skipped.
    QString string(bool longLength) {
        // The run count and phonetic size stand before the characters but their data after them,
        // so both are read now and skipped below. Flags 0x09 mean two-byte characters with
        // formatting runs; 3 runs then skip 12 bytes after the text.
        const int count = longLength ? u16() : u8();
        const quint8 flags = u8();
        const int runs = (flags & 0x08) ? u16() : 0;
        const quint32 phonetic = (flags & 0x04) ? u32() : 0;
        QString text = characters(count, flags & 0x01);
        skip(4 * qint64(runs));
        skip(phonetic);
        return text;
    }

private:
    void settle() {
        // A loop, because a CONTINUE record may be empty.
        while (part_ < parts_.size() && at_ >= parts_[part_].size()) {
            ++part_;
            at_ = 0;
        }
    }

    // A string cut by a CONTINUE record starts its rest with a new flag byte, whose width may
    // differ from the part before.
    QString characters(int count, bool wide) {
        QString text;
        text.reserve(count);
        while (count > 0 && !bad_) {
            // The border is handled here and not by settle(), which would leave the flag byte to
            // be read as a character. With 10 two-byte characters due and 12 bytes left, 6 are
            // taken; if the next part starts with flag 0, the other 4 are read as single bytes.
            if (part_ < parts_.size() && at_ >= parts_[part_].size()) {
                if (++part_ >= parts_.size() || parts_[part_].isEmpty()) {
                    bad_ = true;
                    break;
                }
                at_ = 0;
                wide = parts_[part_][at_++] & 0x01;
                continue;
            }
            if (part_ >= parts_.size()) {
                bad_ = true;
                break;
            }
            const QByteArrayView part = parts_[part_];
            const qsizetype available = (part.size() - at_) / (wide ? 2 : 1);
            const qsizetype take = std::min<qsizetype>(count, available);
            if (take == 0) { // half a character left in the record
                bad_ = true;
                break;
            }
            if (wide) {
                for (qsizetype i = 0; i < take; ++i)
                    text += QChar(u16At(part, at_ + 2 * i));
            } else {
                text += QLatin1StringView(part.data() + at_, take);
            }
            at_ += take * (wide ? 2 : 1);
            count -= static_cast<int>(take);
        }
        return text;
    }

    std::vector<QByteArrayView> parts_;
    std::size_t part_ = 0;
    qsizetype at_ = 0;
    bool bad_ = false;
};

std::vector<QByteArrayView> withContinues(Records& records, QByteArrayView first) {
    std::vector<QByteArrayView> parts{first};
    Record next;
    // next() moves the caller's reader past the CONTINUE records too, so its own loop goes on
    // after them. One that runs past the stream is left out of the parts.
    while (records.peekType() == Continue && records.next(next))
        parts.push_back(next.data);
    return parts;
}

QStringList sharedStrings(std::vector<QByteArrayView> parts) {
    Pieces pieces(std::move(parts));
    pieces.u32(); // references
    const quint32 count = pieces.u32();
    QStringList strings;
    // The count is the file's word: strings are taken only as far as the data goes.
    for (quint32 i = 0; i < count && pieces.ok() && !pieces.atEnd(); ++i) {
        QString text = pieces.string(true);
        // A string that breaks off is dropped and ends the list; those before it keep their
        // positions, which LabelSst cells use as index.
        if (!pieces.ok())
            break;
        strings << text;
    }
    return strings;
}

double rkValue(quint32 rk) {
    double value;
    // Bit 1 chooses a 30-bit signed integer over the upper 30 bits of a double, and bit 0 asks for
    // division by 100. 49383 is 12345 × 4 + 3, so it gives 12345 and then 123.45; 0x3FF00000 has
    // both bits clear and gives 1.0.
    if (rk & 0x02) {
        value = static_cast<double>(static_cast<qint32>(rk) >> 2);
    } else {
        const quint64 bits = static_cast<quint64>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100.0 : value;
}

QString errorText(quint8 code) {
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    default:
        return QStringLiteral("#N/A");
    }
}

QString damaged() {
    return QStringLiteral("文件已损坏。");
}

// Progress by stream offset, told at most a few hundred times.
class Reporter {
public:
    // A step is a 200th of the stream but at least 64 KiB: 100 MiB are told every 512 KiB or more,
    // 1 MiB at most 16 times.
    Reporter(const sheetreader::Progress& progress, qsizetype total)
        : progress_(progress), total_(total), step_(std::max<qsizetype>(total / 200, 1 << 16)) {}
    void at(qsizetype done) {
        // told_ does not go back, so a sheet that lies before the one just read reports nothing
        // until the reading passes the old mark.
        if (progress_ && done - told_ >= step_) {
            told_ = done;
            progress_(done, total_);
        }
    }
    void finished() {
        if (progress_)
            progress_(total_, total_);
    }

private:
    const sheetreader::Progress& progress_;
    qsizetype total_, step_, told_ = 0;
};

struct Globals {
    bool date1904 = false;
    QStringList strings;
    std::vector<numberformat::Format> xfFormats;
    std::vector<quint32> sheetOffsets;
};

// The workbook globals up to their EOF; an error text when they cannot be read.
QString readGlobals(QByteArrayView stream, Globals& globals, Reporter& reporter) {
    Records records(stream, 0);
    Record record;
    if (!records.next(record) || record.type != Bof || record.data.size() < 4)
        return QStringLiteral("不是Excel工作簿，或文件已损坏。");
    if (u16At(record.data, 0) != biff8)
        return QStringLiteral("这是Excel 5.0/95或更早版本的工作簿，请在Excel或WPS中另存为 .xlsx "
                              "或 Excel 97-2003 (.xls) 格式后再导入。");
    if (u16At(record.data, 2) != globalsKind)
        return damaged();
    QHash<int, QString> codes;
    std::vector<int> xfCodes;
    bool ended = false;
    while (!ended && records.next(record)) {
        reporter.at(records.at());
        const QByteArrayView data = record.data;
        switch (record.type) {
        case Eof:
            ended = true;
            break;
        // What follows this record is encrypted, so reading stops before it is taken for data.
        case FilePass:
            return QStringLiteral("文件设有打开密码，请先在Excel中取消密码后再导入。");
        case DateMode:
            if (data.size() >= 2)
                globals.date1904 = u16At(data, 0) != 0;
            break;
        case Format:
            if (data.size() >= 2) {
                // The format's id stands before the string. A code that cannot be read is not
                // stored, so its id falls back to builtinCode() below.
                Pieces pieces({data.sliced(2)});
                const QString code = pieces.string(true);
                if (pieces.ok())
                    codes.insert(u16At(data, 0), code);
            }
            break;
        case Xf:
            if (data.size() >= 4)
                xfCodes.push_back(u16At(data, 2));
            break;
        case BoundSheet:
            // Worksheets only (kind 0): charts, macro sheets and modules have no list.
            if (data.size() >= 6 && static_cast<quint8>(data[5]) == 0)
                globals.sheetOffsets.push_back(u32At(data, 0));
            break;
        case Sst:
            globals.strings = sharedStrings(withContinues(records, data));
            break;
        default:
            break;
        }
    }
    if (!ended)
        return damaged();
    if (globals.sheetOffsets.empty())
        return QStringLiteral("工作簿中没有工作表。");
    // Done after the loop so that a FORMAT record counts wherever it stands among the XF records.
    // Each id is built once and then copied: ids 0, 14, 0 make two formats and three entries,
    // keeping the XF number as index.
    QHash<int, numberformat::Format> formats;
    for (int id : xfCodes) {
        auto found = formats.constFind(id);
        if (found == formats.constEnd())
            found = formats.insert(
                id, numberformat::Format(codes.value(id, numberformat::builtinCode(id))));
        globals.xfFormats.push_back(*found);
    }
    return {};
}

// One worksheet's cells from its BOF on; an error text when it cannot be read.
QString readSheet(QByteArrayView stream, quint32 offset, const Globals& globals,
                  sheetreader::Cells& cells, bool& isWorksheet, sheetreader::CellBudget& budget,
                  Reporter& reporter) {
    Records records(stream, offset);
    Record record;
    // The offset comes from the file, so it is tested before Records reads there.
    if (offset >= stream.size() || !records.next(record) || record.type != Bof ||
        record.data.size() < 4)
        return damaged();
    // An empty text with isWorksheet false tells the caller to leave the sheet out, not that
    // reading failed.
    isWorksheet = u16At(record.data, 2) == worksheetKind;
    if (!isWorksheet)
        return {};
    const numberformat::Format general;
    auto numberCell = [&](quint16 xf, double value) {
        // An XF number beyond the list gets the default format instead of reading past the end.
        const numberformat::Format& format = static_cast<std::size_t>(xf) < globals.xfFormats.size()
                                                 ? globals.xfFormats[xf]
                                                 : general;
        return format.text(value, globals.date1904);
    };
    sheetreader::CellSink sink(cells, budget);
    // A FORMULA whose result is text leaves it to the STRING record after it.
    int textRow = -1, textColumn = -1;
    // Charts drawn on the sheet nest their own BOF … EOF inside it.
    int depth = 1;
    bool fits = true;
    while (fits && depth > 0 && records.next(record)) {
        reporter.at(records.at());
        const QByteArrayView data = record.data;
        if (record.type == Bof) {
            ++depth;
            continue;
        }
        if (record.type == Eof) {
            --depth;
            continue;
        }
        // Cell records inside an embedded chart hold the chart's data, not cells of this sheet.
        if (depth > 1)
            continue;
        if (record.type == String) {
            // Read even when no formula waits for it, because withContinues() also moves past its
            // CONTINUE records.
            Pieces pieces(withContinues(records, data));
            const QString text = pieces.string(true);
            if (textRow >= 0)
                fits = sink.put(textRow, textColumn, text);
            textRow = -1;
            continue;
        }
        // The cell records handled below start with row, column and XF, two bytes each; in MulRk
        // the third word is already the XF of the first pair.
        if (data.size() < 6)
            continue;
        const int row = u16At(data, 0);
        const int column = u16At(data, 2);
        const quint16 xf = u16At(data, 4);
        auto put = [&](int c, const QString& text) {
            if (c < biff8Columns)
                fits = sink.put(row, c, text);
        };
        switch (record.type) {
        case LabelSst:
            if (data.size() >= 10)
                put(column, globals.strings.value(static_cast<qsizetype>(u32At(data, 6))));
            break;
        case Label:
        case RString: {
            Pieces pieces({data.sliced(6)});
            const QString text = pieces.string(true);
            put(column, text);
            break;
        }
        case Number:
            if (data.size() >= 14)
                put(column, numberCell(xf, doubleAt(data, 6)));
            break;
        case Rk:
            if (data.size() >= 10)
                put(column, numberCell(xf, rkValue(u32At(data, 6))));
            break;
        // Three cells take 4 + 3 × 6 + 2 = 24 bytes: the pairs start at 4, 10 and 16, and one at
        // 22 would run into the last column field, so the loop ends there.
        case MulRk:
            // Column, then (XF, RK) pairs, then the last column.
            for (qsizetype at = 4, c = column; at + 6 <= data.size() - 2 && fits; at += 6, ++c)
                put(static_cast<int>(c), numberCell(u16At(data, at), rkValue(u32At(data, at + 2))));
            break;
        case Formula:
            if (data.size() >= 14) {
                // A new formula ends the wait of an earlier one, so that a STRING record cannot
                // fill the wrong cell.
                textRow = -1;
                // The eight result bytes are a double unless the last two are 0xFFFF. Then the
                // first byte tells the type, and the third holds the truth value or error code. A
                // type not tested here puts nothing.
                if (u16At(data, 12) != 0xFFFF) {
                    put(column, numberCell(xf, doubleAt(data, 6)));
                } else if (static_cast<quint8>(data[6]) == 0) {
                    textRow = row;
                    textColumn = column < biff8Columns ? column : -1;
                    if (textColumn < 0)
                        textRow = -1;
                } else if (static_cast<quint8>(data[6]) == 1) {
                    put(column, data[8] ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
                } else if (static_cast<quint8>(data[6]) == 2) {
                    put(column, errorText(static_cast<quint8>(data[8])));
                }
            }
            break;
        case BoolErr:
            if (data.size() >= 8) {
                const auto value = static_cast<quint8>(data[6]);
                // The second byte tells whether the first is an error code or a truth value.
                if (data[7])
                    put(column, errorText(value));
                else
                    put(column, value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            }
            break;
        default:
            break;
        }
    }
    // Tested before depth: a refused cell leaves the loop with depth still above 0, which would
    // otherwise be reported as damage.
    if (!fits)
        return sheetreader::tooManyCellsReason();
    if (depth > 0)
        return damaged();
    return {};
}

} // namespace

sheetreader::ReadResult readStream(QByteArrayView stream, const sheetreader::Progress& progress) {
    Reporter reporter(progress, stream.size());
    Globals globals;
    if (const QString error = readGlobals(stream, globals, reporter); !error.isEmpty())
        return failure(error);
    sheetreader::Workbook workbook;
    sheetreader::CellBudget budget;
    for (quint32 offset : globals.sheetOffsets) {
        sheetreader::Cells cells;
        bool isWorksheet = false;
        const QString error =
            readSheet(stream, offset, globals, cells, isWorksheet, budget, reporter);
        if (!error.isEmpty())
            return failure(error);
        if (isWorksheet)
            workbook.sheets.push_back(std::move(cells));
    }
    // The globals may list only sheets whose own BOF names another kind, so the test in
    // readGlobals() is not enough.
    if (workbook.sheets.empty())
        return failure(QStringLiteral("工作簿中没有工作表。"));
    // The last stretch may be shorter than a step, so the full total is told separately.
    reporter.finished();
    return {std::move(workbook), {}};
}

} // namespace biffreader
