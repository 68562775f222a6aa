#include "exchange/SheetReader.h"

#include "store/OleDate.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <freexl.h>
#include <gsf/gsf-infile-zip.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>
#include <memory>

namespace sheetreader {

namespace {

void putCell(Cells& cells, int row, int column, const QString& text) {
    // Rows past the last a worksheet can have are no rows of it (and would cost the memory).
    constexpr int maxRows = 1 << 20;
    if (row < 0 || row >= maxRows || column < 0 || column >= maxColumns || text.isEmpty())
        return;
    if (cells.size() <= static_cast<std::size_t>(row))
        cells.resize(static_cast<std::size_t>(row) + 1);
    QStringList& line = cells[static_cast<std::size_t>(row)];
    while (line.size() <= column)
        line << QString();
    line[column] = text;
}

QString dateTimeText(const QDateTime& moment) {
    return OleDate::fromDateTime(moment).text();
}

// ---- .xls through FreeXL ----

std::optional<Cells> readXls(const QString& path) {
    const void* handle = nullptr;
    if (freexl_open(QFile::encodeName(path).constData(), &handle) != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        return std::nullopt;
    }
    std::unique_ptr<const void, int (*)(const void*)> closer(handle, freexl_close);
    unsigned int sheets = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0 ||
        freexl_select_active_worksheet(handle, 0) != FREEXL_OK)
        return std::nullopt;
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
        return std::nullopt;
    Cells cells;
    const unsigned short readColumns = std::min<unsigned short>(columns, maxColumns);
    for (unsigned int r = 0; r < rows; ++r)
        for (unsigned short c = 0; c < readColumns; ++c) {
            FreeXL_CellValue value{};
            if (freexl_get_cell_value(handle, r, c, &value) != FREEXL_OK)
                continue;
            QString text;
            switch (value.type) {
            case FREEXL_CELL_INT:
                text = QString::number(value.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                text = numberText(value.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_TIME:
                text = QString::fromUtf8(value.value.text_value);
                break;
            case FREEXL_CELL_DATE:
                text = dateText(QDate::fromString(QString::fromLatin1(value.value.text_value),
                                                  QStringLiteral("yyyy-MM-dd")));
                break;
            case FREEXL_CELL_DATETIME:
                text =
                    dateTimeText(QDateTime::fromString(QString::fromLatin1(value.value.text_value),
                                                       QStringLiteral("yyyy-MM-dd HH:mm:ss")));
                break;
            default:
                break;
            }
            putCell(cells, static_cast<int>(r), c, text);
        }
    return cells;
}

// ---- .xlsx through libgsf's zip reader ----

class Package {
public:
    explicit Package(const QString& path) {
        gsf_init();
        GError* error = nullptr;
        input_ = gsf_input_stdio_new(QFile::encodeName(path).constData(), &error);
        if (error)
            g_error_free(error);
        if (!input_)
            return;
        zip_ = gsf_infile_zip_new(input_, &error);
        if (error)
            g_error_free(error);
    }
    ~Package() {
        if (zip_)
            g_object_unref(zip_);
        if (input_)
            g_object_unref(input_);
    }
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    bool isOpen() const { return zip_ != nullptr; }

    // A member by its path inside the package ("xl/workbook.xml"); empty when missing.
    QByteArray member(const QString& path) const {
        if (!zip_)
            return {};
        GsfInput* current = GSF_INPUT(g_object_ref(zip_));
        for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
            GsfInput* child =
                GSF_IS_INFILE(current)
                    ? gsf_infile_child_by_name(GSF_INFILE(current), part.toUtf8().constData())
                    : nullptr;
            g_object_unref(current);
            if (!child)
                return {};
            current = child;
        }
        QByteArray bytes;
        const gsf_off_t size = gsf_input_size(current);
        // Far beyond any name list: a file that claims more is not read.
        if (size > 0 && size <= (gsf_off_t(1) << 28)) {
            bytes.resize(static_cast<qsizetype>(size));
            if (!gsf_input_read(current, static_cast<size_t>(size),
                                reinterpret_cast<guint8*>(bytes.data())))
                bytes.clear();
        }
        g_object_unref(current);
        return bytes;
    }

private:
    GsfInput* input_ = nullptr;
    GsfInfile* zip_ = nullptr;
};

// The text of an <si> or <is> element: its runs' <t>, phonetic guides left out.
QString richText(QXmlStreamReader& xml) {
    QString text;
    const QString end = xml.name().toString();
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"rPh")
                ++phonetic;
            else if (xml.name() == u"t" && phonetic == 0)
                text += xml.readElementText();
        } else if (xml.isEndElement()) {
            if (xml.name() == u"rPh")
                --phonetic;
            else if (xml.name() == end)
                break;
        }
    }
    return text;
}

QStringList sharedStrings(const QByteArray& bytes) {
    QStringList strings;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"si")
            strings << richText(xml);
    }
    return strings;
}

// Whether a number format shows a date or time: the built-in ones, or a code with date or time
// letters outside quotes and brackets.
bool isDateFormat(int id, const QString& code) {
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
        (id >= 50 && id <= 58))
        return true;
    if (code.isEmpty())
        return false;
    static const QRegularExpression literal(QStringLiteral("\"[^\"]*\"|\\[[^\\]]*\\]|\\\\."));
    QString bare = code;
    bare.remove(literal);
    return bare.contains(QRegularExpression(QStringLiteral("[yYdDhHsS]|(?<![0#])[mM]")));
}

// The cell styles (by index) whose number format is a date or time.
QList<bool> dateStyles(const QByteArray& bytes) {
    QHash<int, QString> codes;
    QList<bool> styles;
    QXmlStreamReader xml(bytes);
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"numFmt")
                codes.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                             xml.attributes().value(QLatin1String("formatCode")).toString());
            else if (xml.name() == u"cellXfs")
                inCellXfs = true;
            else if (inCellXfs && xml.name() == u"xf") {
                const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
                styles << isDateFormat(id, codes.value(id));
            }
        } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
            inCellXfs = false;
        }
    }
    return styles;
}

// The first sheet's member path, by the workbook and its relationships.
QString firstSheetPath(const Package& package, bool& date1904) {
    QString firstId;
    QXmlStreamReader workbook(package.member(QStringLiteral("xl/workbook.xml")));
    while (!workbook.atEnd()) {
        workbook.readNext();
        if (!workbook.isStartElement())
            continue;
        if (workbook.name() == u"workbookPr") {
            const QStringView v = workbook.attributes().value(QLatin1String("date1904"));
            date1904 = v == u"1" || v == u"true";
        } else if (workbook.name() == u"sheet" && firstId.isEmpty()) {
            for (const QXmlStreamAttribute& a : workbook.attributes())
                if (a.name() == u"id")
                    firstId = a.value().toString();
        }
    }
    QXmlStreamReader rels(package.member(QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!rels.atEnd()) {
        rels.readNext();
        if (rels.isStartElement() && rels.name() == u"Relationship" &&
            rels.attributes().value(QLatin1String("Id")) == firstId) {
            const QString target = rels.attributes().value(QLatin1String("Target")).toString();
            return target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
        }
    }
    return {};
}

// "BC12" → column 54 - 1 (0-based) and row 11; -1 for a reference it cannot read.
std::pair<int, int> cellPosition(QStringView reference) {
    // A sheet has at most 16,384 columns and 1,048,576 rows; anything beyond is no cell of it.
    constexpr int tooLarge = 1 << 21;
    int column = 0, row = 0;
    qsizetype i = 0;
    for (; i < reference.size(); ++i) {
        const char16_t c = QChar::toUpper(reference[i].unicode());
        if (c < u'A' || c > u'Z')
            break;
        column = std::min(tooLarge, column * 26 + (c - u'A' + 1));
    }
    for (; i < reference.size(); ++i) {
        const char16_t c = reference[i].unicode();
        if (c < u'0' || c > u'9')
            break;
        row = std::min(tooLarge, row * 10 + (c - u'0'));
    }
    return {column - 1, row - 1};
}

std::optional<Cells> readXlsx(const QString& path) {
    const Package package(path);
    if (!package.isOpen())
        return std::nullopt;
    bool date1904 = false;
    const QString sheetPath = firstSheetPath(package, date1904);
    const QByteArray sheet = sheetPath.isEmpty() ? QByteArray() : package.member(sheetPath);
    if (sheet.isEmpty())
        return std::nullopt;
    const QStringList strings =
        sharedStrings(package.member(QStringLiteral("xl/sharedStrings.xml")));
    const QList<bool> dates = dateStyles(package.member(QStringLiteral("xl/styles.xml")));
    const QDate epoch = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);

    Cells cells;
    QXmlStreamReader xml(sheet);
    int rowNumber = -1, nextColumn = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"row") {
            const QStringView r = xml.attributes().value(QLatin1String("r"));
            rowNumber = r.isEmpty() ? rowNumber + 1 : r.toInt() - 1;
            nextColumn = 0;
            continue;
        }
        if (xml.name() != u"c")
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        int column = nextColumn, row = rowNumber;
        if (a.hasAttribute(QLatin1String("r")))
            std::tie(column, row) = cellPosition(a.value(QLatin1String("r")));
        nextColumn = column + 1;
        const QString type = a.value(QLatin1String("t")).toString();
        const int style = a.value(QLatin1String("s")).toInt();
        QString value, inlineText;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"v")
                value = xml.readElementText();
            else if (xml.isStartElement() && xml.name() == u"is")
                inlineText = richText(xml);
            else if (xml.isEndElement() && xml.name() == u"c")
                break;
        }
        QString text;
        if (type == u"s")
            text = strings.value(value.toInt());
        else if (type == u"inlineStr")
            text = inlineText;
        else if (type == u"str" || type == u"e")
            text = value;
        else if (type == u"b")
            text = value == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        else if (!value.isEmpty()) {
            bool ok = false;
            const double number = value.toDouble(&ok);
            if (ok && dates.value(style) && number >= 0) {
                const qint64 days = static_cast<qint64>(number);
                const int seconds = static_cast<int>(qRound((number - days) * 86400.0));
                QDateTime moment(epoch.addDays(days), QTime(0, 0));
                text = dateTimeText(moment.addSecs(seconds));
            } else {
                text = ok ? numberText(number) : value;
            }
        }
        putCell(cells, row, column, text);
    }
    if (xml.hasError())
        return std::nullopt;
    return cells;
}

} // namespace

QString numberText(double value) {
    if (value == static_cast<double>(static_cast<qint64>(value)) && std::abs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 15);
}

std::optional<Cells> readFirstSheet(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray magic = file.read(4);
    file.close();
    // By content, not by name: a workbook saved under the other extension still opens.
    if (magic.startsWith("PK"))
        return readXlsx(path);
    return readXls(path);
}

ReadResult readWorkbook(const QString& path,
                        const std::function<void(qint64 done, qint64 total)>&) {
    std::optional<Cells> first = readFirstSheet(path);
    if (!first)
        return {std::nullopt, QStringLiteral("无法读取Excel文件：") + path};
    return {Workbook{{*first}}, {}};
}

} // namespace sheetreader
