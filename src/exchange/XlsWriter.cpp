// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/XlsWriter.h"

#include "platform/WholeFile.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <cerrno>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile-zip.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>
#include <xlsxwriter.h>

namespace xlswriter {

namespace {

// A cell holds at most 32,767 characters (both formats); a longer text keeps its beginning.
QString cellText(const QString& text) {
    constexpr qsizetype cellLimit = 32767;
    return text.size() > cellLimit ? text.left(cellLimit) : text;
}

// ---- BIFF8 records ----

constexpr int maxRecordData = 8224;

class Bytes {
public:
    void u8(int v) { data_.append(static_cast<char>(v & 0xff)); }
    void u16(int v) {
        u8(v);
        u8(v >> 8);
    }
    void u32(quint32 v) {
        u16(static_cast<int>(v & 0xffff));
        u16(static_cast<int>(v >> 16));
    }
    void utf16(QStringView text) {
        for (QChar c : text)
            u16(c.unicode());
    }
    void append(const QByteArray& bytes) { data_.append(bytes); }
    qsizetype size() const { return data_.size(); }
    const QByteArray& data() const { return data_; }
    void clear() { data_.clear(); }

private:
    QByteArray data_;
};

void record(Bytes& out, int type, const Bytes& body) {
    out.u16(type);
    out.u16(static_cast<int>(body.size()));
    out.append(body.data());
}

void bof(Bytes& out, int kind) {
    Bytes b;
    b.u16(0x0600); // BIFF8
    b.u16(kind);   // 0x0005 workbook globals, 0x0010 worksheet
    b.u16(0x0DBB);
    b.u16(0x07CC);
    b.u32(0);
    b.u32(0x00000006);
    record(out, 0x0809, b);
}

// A short string: one byte of length, the high-byte flag, UTF-16 characters.
void shortString(Bytes& b, QStringView text) {
    b.u8(static_cast<int>(text.size()));
    b.u8(0x01);
    b.utf16(text);
}

// The shared-string table, split into CONTINUE records where it outgrows one record; a string
// cut in two starts its rest with its flag byte again.
void sharedStrings(Bytes& out, const QStringList& strings, quint32 references) {
    Bytes current;
    current.u32(references);
    current.u32(static_cast<quint32>(strings.size()));
    int type = 0x00FC; // SST, then CONTINUE
    auto flush = [&] {
        record(out, type, current);
        current.clear();
        type = 0x003C;
    };
    for (const QString& s : strings) {
        if (current.size() + 3 + (s.isEmpty() ? 0 : 2) > maxRecordData)
            flush();
        current.u16(static_cast<int>(s.size()));
        current.u8(0x01);
        qsizetype done = 0;
        while (done < s.size()) {
            qsizetype room = (maxRecordData - current.size()) / 2;
            if (room <= 0) {
                flush();
                current.u8(0x01);
                room = (maxRecordData - current.size()) / 2;
            }
            const qsizetype take = std::min(room, s.size() - done);
            current.utf16(QStringView(s).mid(done, take));
            done += take;
        }
    }
    flush();
}

QByteArray workbookStream(const std::vector<QStringList>& rows) {
    // Cells first: the shared strings and their references.
    QStringList strings;
    QHash<QString, int> indexOf;
    quint32 references = 0;
    int columns = 0;
    Bytes cells;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        columns = std::max(columns, static_cast<int>(rows[r].size()));
        for (qsizetype c = 0; c < rows[r].size(); ++c) {
            const QString text = cellText(rows[r][c]);
            if (text.isEmpty())
                continue;
            auto found = indexOf.constFind(text);
            if (found == indexOf.constEnd()) {
                found = indexOf.insert(text, static_cast<int>(strings.size()));
                strings << text;
            }
            ++references;
            Bytes b;
            b.u16(static_cast<int>(r));
            b.u16(static_cast<int>(c));
            b.u16(15); // the default cell format
            b.u32(static_cast<quint32>(*found));
            record(cells, 0x00FD, b); // LABELSST
        }
    }

    Bytes globals;
    bof(globals, 0x0005);
    Bytes codepage;
    codepage.u16(1200); // UTF-16
    record(globals, 0x0042, codepage);
    Bytes window;
    for (int v : {0, 0, 0x25BC, 0x1572, 0x0038, 0, 0, 1, 0x0258})
        window.u16(v);
    record(globals, 0x003D, window);
    for (int i = 0; i < 4; ++i) {
        Bytes font;
        font.u16(200); // 10 points
        font.u16(0);
        font.u16(0x7FFF);
        font.u16(400);
        font.u16(0);
        font.u8(0);
        font.u8(0);
        font.u8(0x86); // GB2312
        font.u8(0);
        shortString(font, u"宋体");
        record(globals, 0x0031, font);
    }
    static const unsigned char styleXf[20] = {0x00, 0x00, 0x00, 0x00, 0xF5, 0xFF, 0x20,
                                              0x00, 0x00, 0xF4, 0x00, 0x00, 0x00, 0x00,
                                              0x00, 0x00, 0x00, 0x00, 0xC0, 0x20};
    static const unsigned char cellXf[20] = {0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x20,
                                             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                             0x00, 0x00, 0x00, 0x00, 0xC0, 0x20};
    for (int i = 0; i < 16; ++i) {
        Bytes xf;
        xf.append(QByteArray(reinterpret_cast<const char*>(i < 15 ? styleXf : cellXf), 20));
        record(globals, 0x00E0, xf);
    }
    Bytes style;
    style.u16(0x8000); // built-in style "Normal" on XF 0
    style.u8(0);
    style.u8(0xFF);
    record(globals, 0x0293, style);
    // BOUNDSHEET names the sheet and where its records start, known once the globals end.
    const qsizetype boundsheetAt = globals.size();
    Bytes sheetName;
    sheetName.u32(0);
    sheetName.u8(0);
    sheetName.u8(0);
    shortString(sheetName, u"Sheet1");
    record(globals, 0x0085, sheetName);
    sharedStrings(globals, strings, references);
    record(globals, 0x000A, Bytes());

    Bytes sheet;
    bof(sheet, 0x0010);
    Bytes dimensions;
    dimensions.u32(0);
    dimensions.u32(static_cast<quint32>(rows.size()));
    dimensions.u16(0);
    dimensions.u16(columns);
    dimensions.u16(0);
    record(sheet, 0x0200, dimensions);
    Bytes window2;
    for (int v : {0x06B6, 0, 0, 0x40, 0, 0, 0})
        window2.u16(v);
    window2.u32(0);
    record(sheet, 0x023E, window2);
    sheet.append(cells.data());
    record(sheet, 0x000A, Bytes());

    QByteArray stream = globals.data();
    const auto sheetAt = static_cast<quint32>(stream.size());
    for (int i = 0; i < 4; ++i)
        stream[boundsheetAt + 4 + i] = static_cast<char>((sheetAt >> (8 * i)) & 0xff);
    stream.append(sheet.data());
    return stream;
}

// The Workbook stream of the compound file at `path`, read back through libgsf.
QByteArray workbookStreamIn(const QString& path) {
    QByteArray stream;
    GsfInput* file = gsf_input_stdio_new(QFile::encodeName(path).constData(), nullptr);
    if (!file)
        return stream;
    if (GsfInfile* ole = gsf_infile_msole_new(file, nullptr)) {
        if (GsfInput* child = gsf_infile_child_by_name(ole, "Workbook")) {
            stream.resize(static_cast<qsizetype>(gsf_input_size(child)));
            if (!gsf_input_read(child, static_cast<size_t>(stream.size()),
                                reinterpret_cast<guint8*>(stream.data())))
                stream.clear();
            g_object_unref(child);
        }
        g_object_unref(ole);
    }
    g_object_unref(file);
    return stream;
}

// Whether every member of the zip tree under `dir` reads to its end, and every XML member is
// well-formed (a part cut short by a full disk is not); `found` collects the member names.
bool membersWhole(GsfInfile* dir, const QString& prefix, QStringList& found) {
    for (int i = 0; i < gsf_infile_num_children(dir); ++i) {
        GsfInput* child = gsf_infile_child_by_index(dir, i);
        if (!child)
            return false;
        const QString name = prefix + QString::fromUtf8(gsf_input_name(child));
        bool ok = true;
        if (GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0) {
            ok = membersWhole(GSF_INFILE(child), name + u'/', found);
        } else {
            QByteArray bytes(static_cast<qsizetype>(gsf_input_size(child)), Qt::Uninitialized);
            ok = gsf_input_read(child, static_cast<size_t>(bytes.size()),
                                reinterpret_cast<guint8*>(bytes.data())) != nullptr ||
                 bytes.isEmpty();
            if (ok && (name.endsWith(u".xml") || name.endsWith(u".rels"))) {
                QXmlStreamReader xml(bytes);
                while (!xml.atEnd())
                    xml.readNext();
                ok = !xml.hasError();
            }
            found << name;
        }
        g_object_unref(child);
        if (!ok)
            return false;
    }
    return true;
}

// Empty when the .xlsx at `path` is a whole workbook: its zip directory, the parts every
// reader needs, each member complete.
QString xlsxProblem(const QString& path) {
    const QString broken = QStringLiteral("写出的工作簿不完整");
    GsfInput* file = gsf_input_stdio_new(QFile::encodeName(path).constData(), nullptr);
    if (!file)
        return broken;
    GsfInfile* zip = gsf_infile_zip_new(file, nullptr);
    g_object_unref(file);
    if (!zip)
        return broken;
    QStringList found;
    const bool whole = membersWhole(zip, QString(), found);
    g_object_unref(zip);
    for (const char* needed :
         {"[Content_Types].xml", "xl/workbook.xml", "xl/worksheets/sheet1.xml"})
        if (!found.contains(QString::fromLatin1(needed)))
            return broken;
    return whole ? QString() : broken;
}

bool fail(const QString& path, const QString& reason, QString* error) {
    if (error)
        *error = wholefile::failure(path, reason);
    return false;
}

} // namespace

bool writeXls(const QString& path, const std::vector<QStringList>& rows, QString* error) {
    if (rows.size() > static_cast<std::size_t>(maxXlsRows)) {
        if (error)
            *error = QStringLiteral("EXCEL 97-2003 工作簿最多容纳 65536 行，请导出为 .xlsx 文件。");
        return false;
    }
    if (const QString refused = wholefile::refusal(path); !refused.isEmpty())
        return fail(path, refused, error);
    gsf_init();
    const QByteArray stream = workbookStream(rows);
    // The compound file is made in memory, so that the disk sees one checked write of it.
    GsfOutput* memory = gsf_output_memory_new();
    GsfOutfile* ole = gsf_outfile_msole_new(memory);
    GsfOutput* workbook = gsf_outfile_new_child(ole, "Workbook", FALSE);
    bool ok = gsf_output_write(workbook, static_cast<size_t>(stream.size()),
                               reinterpret_cast<const guint8*>(stream.constData()));
    ok = gsf_output_close(workbook) && ok;
    g_object_unref(workbook);
    // Closing the compound file closes the memory under it too.
    ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
    g_object_unref(ole);
    const QByteArray bytes =
        ok ? QByteArray(reinterpret_cast<const char*>(
                            gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory))),
                        static_cast<qsizetype>(gsf_output_size(memory)))
           : QByteArray();
    g_object_unref(memory);
    if (!ok)
        return fail(path, QStringLiteral("工作簿未能生成"), error);
    return wholefile::write(path, bytes, error, [&stream](const QString& part) {
        return workbookStreamIn(part) == stream ? QString()
                                                : QStringLiteral("写出的工作簿读不回来");
    });
}

bool writeXlsx(const QString& path, const std::vector<QStringList>& rows, QString* error) {
    // libxlsxwriter keeps each XML part in a temporary file until it zips them: in a private
    // folder beside the target, on the same disk, so they neither fill nor show in /tmp.
    const wholefile::PrivateFolder folder(path);
    if (!folder.made())
        return fail(path, folder.reason(), error);
    gsf_init();
    const QString part = folder.filePath(QStringLiteral("工作簿.xlsx"));
    QByteArray tmpdir = QFile::encodeName(folder.path());
    lxw_workbook_options options{};
    options.tmpdir = tmpdir.data();
    errno = 0;
    lxw_workbook* workbook = workbook_new_opt(QFile::encodeName(part).constData(), &options);
    bool ok = workbook != nullptr;
    qint64 textBytes = 0;
    if (ok) {
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
        ok = sheet != nullptr;
        for (std::size_t r = 0; ok && r < rows.size(); ++r) {
            for (qsizetype c = 0; ok && c < rows[r].size(); ++c) {
                if (rows[r][c].isEmpty())
                    continue;
                const QByteArray text = cellText(rows[r][c]).toUtf8();
                textBytes += text.size();
                ok = worksheet_write_string(sheet, static_cast<lxw_row_t>(r),
                                            static_cast<lxw_col_t>(c), text.constData(),
                                            nullptr) == LXW_NO_ERROR;
            }
        }
        ok = workbook_close(workbook) == LXW_NO_ERROR && ok;
    }
    const int lastError = errno;
    if (!ok || !xlsxProblem(part).isEmpty()) {
        // The library does not say why a write failed: the error of its last failed call, or
        // else a write of about the workbook's size (its parts and the zip) tells.
        QString reason;
        if (lastError == ENOSPC || lastError == EDQUOT || lastError == EFBIG || lastError == EIO ||
            lastError == EROFS || lastError == EACCES || lastError == EPERM)
            reason = wholefile::reasonOf(lastError);
        else
            reason = wholefile::probeReason(
                folder.path(), 2 * textBytes + 40 * static_cast<qint64>(rows.size()) + (1 << 20));
        return fail(path, reason.isEmpty() ? QStringLiteral("写出的工作簿不完整") : reason, error);
    }
    // Read back above: the zip directory and every part whole.
    return wholefile::replaceWith(part, path, error);
}

} // namespace xlswriter
