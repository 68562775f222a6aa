#include "exchange/XlsWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>
#include <cstdio>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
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

// A file beside `path` for the new workbook, so that the old one is replaced only whole.
QString partPath(const QString& path) {
    QTemporaryFile part(QFileInfo(path).absoluteDir().filePath(QStringLiteral(".导出-XXXXXX")));
    part.setAutoRemove(false);
    if (!part.open())
        return {};
    return part.fileName();
}

bool replaceWith(const QString& part, const QString& path, QString* error) {
    // The temporary file was private to us; the workbook is an ordinary document.
    QFile::setPermissions(part, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ReadGroup | QFileDevice::ReadOther);
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) == 0)
        return true;
    QFile::remove(part);
    if (error)
        *error = QStringLiteral("无法写入文件：") + path;
    return false;
}

} // namespace

bool writeXls(const QString& path, const std::vector<QStringList>& rows, QString* error) {
    if (rows.size() > static_cast<std::size_t>(maxXlsRows)) {
        if (error)
            *error = QStringLiteral("EXCEL 97-2003 工作簿最多容纳 65536 行，请导出为 .xlsx 文件。");
        return false;
    }
    const QString part = partPath(path);
    if (part.isEmpty()) {
        if (error)
            *error = QStringLiteral("无法写入文件：") + path;
        return false;
    }
    gsf_init();
    const QByteArray stream = workbookStream(rows);
    GError* gerror = nullptr;
    GsfOutput* sink = gsf_output_stdio_new(QFile::encodeName(part).constData(), &gerror);
    bool ok = sink != nullptr;
    if (gerror)
        g_error_free(gerror);
    if (ok) {
        GsfOutfile* ole = gsf_outfile_msole_new(sink);
        GsfOutput* workbook = gsf_outfile_new_child(ole, "Workbook", FALSE);
        ok = gsf_output_write(workbook, static_cast<size_t>(stream.size()),
                              reinterpret_cast<const guint8*>(stream.constData()));
        ok = gsf_output_close(workbook) && ok;
        g_object_unref(workbook);
        // Closing the compound file closes the file under it too.
        ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
        g_object_unref(ole);
        g_object_unref(sink);
    }
    if (!ok) {
        QFile::remove(part);
        if (error)
            *error = QStringLiteral("无法写入文件：") + path;
        return false;
    }
    return replaceWith(part, path, error);
}

bool writeXlsx(const QString& path, const std::vector<QStringList>& rows, QString* error) {
    const QString part = partPath(path);
    if (part.isEmpty()) {
        if (error)
            *error = QStringLiteral("无法写入文件：") + path;
        return false;
    }
    lxw_workbook* workbook = workbook_new(QFile::encodeName(part).constData());
    bool ok = workbook != nullptr;
    if (ok) {
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
        for (std::size_t r = 0; ok && r < rows.size(); ++r)
            for (qsizetype c = 0; ok && c < rows[r].size(); ++c)
                if (!rows[r][c].isEmpty())
                    ok = worksheet_write_string(
                             sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                             cellText(rows[r][c]).toUtf8().constData(), nullptr) == LXW_NO_ERROR;
        ok = workbook_close(workbook) == LXW_NO_ERROR && ok;
    }
    if (!ok) {
        QFile::remove(part);
        if (error)
            *error = QStringLiteral("无法写入文件：") + path;
        return false;
    }
    return replaceWith(part, path, error);
}

} // namespace xlswriter
