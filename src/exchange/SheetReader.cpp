// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/SheetReader.h"

#include "exchange/BiffReader.h"
#include "exchange/NumberFormat.h"
#include "exchange/SheetCells.h"
#include "store/OleDate.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QXmlStreamReader>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile-zip.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>

namespace sheetreader {

namespace {

QString damagedReason() {
    return QStringLiteral("文件已损坏。");
}

QString encryptedReason() {
    return QStringLiteral("文件设有打开密码，请先在Excel中取消密码后再导入。");
}

QString noSheetReason() {
    return QStringLiteral("工作簿中没有工作表。");
}

// Owns one reference to a GObject of libgsf.
template <typename T> class Ref {
public:
    explicit Ref(T* object = nullptr) : object_(object) {}
    ~Ref() {
        if (object_)
            g_object_unref(object_);
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_;
};

GsfInput* openInput(const QString& path) {
    gsf_init();
    GError* error = nullptr;
    GsfInput* input = gsf_input_stdio_new(QFile::encodeName(path).constData(), &error);
    if (error)
        g_error_free(error);
    return input;
}

// ---- .xls: the workbook stream of an OLE2 compound file ----

// A child of a compound file by name, in any letter case as Excel itself finds it.
GsfInput* childNamed(GsfInfile* folder, const char* name) {
    for (int i = 0; i < gsf_infile_num_children(folder); ++i) {
        const char* childName = gsf_infile_name_by_index(folder, i);
        if (childName && g_ascii_strcasecmp(childName, name) == 0)
            return gsf_infile_child_by_index(folder, i);
    }
    return nullptr;
}

ReadResult readXls(GsfInput* input, const Progress& progress) {
    GError* error = nullptr;
    const Ref<GsfInfile> ole(gsf_infile_msole_new(input, &error));
    if (error)
        g_error_free(error);
    if (!ole)
        return failure(damagedReason());
    // A password-protected .xlsx is a compound file holding the encrypted package.
    if (const Ref<GsfInput> encrypted(childNamed(ole.get(), "EncryptedPackage")); encrypted)
        return failure(encryptedReason());
    Ref<GsfInput> stream(childNamed(ole.get(), "Workbook"));
    if (!stream) {
        // Excel 5.0/95 named it Book; the BOF record tells the version to refuse.
        const Ref<GsfInput> book(childNamed(ole.get(), "Book"));
        if (!book)
            return failure(QStringLiteral("不是Excel工作簿（文件中没有工作簿数据）。"));
        // Its BOF record: four bytes of header, eight of data (sixteen in later versions).
        guint8 bof[20] = {};
        const auto length =
            static_cast<size_t>(std::min<gsf_off_t>(gsf_input_size(book.get()), 20));
        if (!gsf_input_read(book.get(), length, bof))
            return failure(damagedReason());
        return biffreader::readStream(
            QByteArrayView(reinterpret_cast<const char*>(bof), static_cast<qsizetype>(length)));
    }
    // A stream is stored whole in the file: one longer than the file is damaged, never read.
    const gsf_off_t size = gsf_input_size(stream.get());
    if (size < 0 || size > gsf_input_size(input))
        return failure(damagedReason());
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (size > 0 && !gsf_input_read(stream.get(), static_cast<size_t>(size),
                                    reinterpret_cast<guint8*>(bytes.data())))
        return failure(damagedReason());
    return biffreader::readStream(bytes, progress);
}

// ---- .xlsx: a zip package of XML parts ----

// What one part of a package may inflate to: a sheet of a million rows of short cells. A
// package is refused beyond it, beyond 1 GiB in all, and beyond 200 times its own size (real
// sheets pack 5 to 50 times; a zip bomb a thousand).
constexpr qint64 maxPartSize = qint64(512) << 20;
constexpr qint64 maxTotalSize = qint64(1) << 30;
constexpr qint64 maxRatio = 200;
// Below this much, the ratio does not matter.
constexpr qint64 ratioFreeSize = qint64(16) << 20;
// The memory the shared strings may take, each counted with what a string costs beside its text.
constexpr qint64 maxStringBytes = qint64(512) << 20;
constexpr qint64 stringOverhead = 48;

// A part of the package read as a device, inflated piece by piece as the XML reader asks.
class PartDevice : public QIODevice {
public:
    PartDevice(GsfInput* part, const std::function<void(qint64)>& read) : part_(part), read_(read) {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    bool failed() const { return failed_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 n = std::min<qint64>(maxSize, gsf_input_remaining(part_));
        if (n <= 0)
            return 0;
        if (!gsf_input_read(part_, static_cast<size_t>(n), reinterpret_cast<guint8*>(data))) {
            failed_ = true;
            return -1;
        }
        if (read_)
            read_(n);
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    GsfInput* part_;
    const std::function<void(qint64)>& read_;
    bool failed_ = false;
};

class Package {
public:
    Package(GsfInput* input, const Progress& progress) : progress_(progress) {
        GError* error = nullptr;
        zip_ = GSF_INFILE(gsf_infile_zip_new(input, &error));
        if (error)
            g_error_free(error);
        fileSize_ = gsf_input_size(input);
    }
    ~Package() {
        if (zip_)
            g_object_unref(zip_);
    }
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    bool isOpen() const { return zip_ != nullptr; }
    // Set once a part was refused for its size.
    const QString& refusal() const { return refusal_; }

    // A part by its path ("xl/workbook.xml"); null when missing.
    GsfInput* part(const QString& path) const {
        GsfInput* current = GSF_INPUT(g_object_ref(zip_));
        for (const QString& name : path.split(u'/', Qt::SkipEmptyParts)) {
            GsfInput* child =
                GSF_IS_INFILE(current)
                    ? gsf_infile_child_by_name(GSF_INFILE(current), name.toUtf8().constData())
                    : nullptr;
            g_object_unref(current);
            if (!child)
                return nullptr;
            current = child;
        }
        if (GSF_IS_INFILE(current) && gsf_infile_num_children(GSF_INFILE(current)) > 0) {
            g_object_unref(current);
            return nullptr; // a folder
        }
        return current;
    }

    bool has(const QString& path) const { return Ref<GsfInput>(part(path)).get() != nullptr; }

    qint64 partSize(const QString& path) const {
        const Ref<GsfInput> input(part(path));
        return input ? gsf_input_size(input.get()) : 0;
    }

    // The progress total: the parts that read() will count.
    void expect(qint64 bytes) { total_ += bytes; }

    // Streams a part through `handle(QXmlStreamReader&)`; false when the part is missing, too
    // large (refusal()) or not well-formed XML.
    template <typename Handler> bool read(const QString& path, Handler handle) {
        const Ref<GsfInput> input(part(path));
        if (!input)
            return false;
        const qint64 size = gsf_input_size(input.get());
        inflated_ += size;
        if (size > maxPartSize || inflated_ > maxTotalSize ||
            (inflated_ > ratioFreeSize && inflated_ > maxRatio * fileSize_)) {
            refusal_ = QStringLiteral("文件解压后过大（%1 MB），可能不是正常的工作簿。")
                           .arg(inflated_ >> 20);
            return false;
        }
        const std::function<void(qint64)> counted = [this](qint64 n) {
            done_ += n;
            if (progress_ && done_ - told_ >= (qint64(1) << 20)) {
                told_ = done_;
                progress_(std::min(done_, total_), total_);
            }
        };
        PartDevice device(input.get(), counted);
        QXmlStreamReader xml(&device);
        handle(xml);
        return !xml.hasError() && !device.failed();
    }

    void finished() {
        if (progress_)
            progress_(total_, total_);
    }

private:
    GsfInfile* zip_ = nullptr;
    const Progress& progress_;
    gsf_off_t fileSize_ = 0;
    qint64 inflated_ = 0, total_ = 0, done_ = 0, told_ = 0;
    QString refusal_;
};

// Cell texts escape what XML cannot hold (a carriage return, other controls) as "_xHHHH_", and
// a literal "_x" as "_x005F_x".
QString unescaped(const QString& text) {
    if (!text.contains(u"_x"))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        bool ok = false;
        const ushort code =
            i + 6 < text.size() && text[i] == u'_' && text[i + 1] == u'x' && text[i + 6] == u'_'
                ? QStringView(text).sliced(i + 2, 4).toUShort(&ok, 16)
                : 0;
        if (ok) {
            out += QChar(code);
            i += 6;
        } else {
            out += text[i];
        }
    }
    return out;
}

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
    return unescaped(text);
}

// A relationship target as a path inside the package, relative to the part's folder.
QString resolve(const QString& folder, const QString& target) {
    if (target.startsWith(u'/'))
        return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(folder.isEmpty() ? target : folder + u'/' + target);
}

struct Relationship {
    QString type, target;
};

// The relationships of a part, by id, targets resolved.
QHash<QString, Relationship> relationships(Package& package, const QString& partPath) {
    const qsizetype slash = partPath.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QString() : partPath.left(slash);
    const QString rels = (folder.isEmpty() ? QString() : folder + u'/') + QStringLiteral("_rels/") +
                         partPath.mid(slash + 1) + QStringLiteral(".rels");
    QHash<QString, Relationship> found;
    package.read(rels, [&](QXmlStreamReader& xml) {
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"Relationship") {
                const QXmlStreamAttributes a = xml.attributes();
                found.insert(a.value(QLatin1String("Id")).toString(),
                             {a.value(QLatin1String("Type")).toString(),
                              resolve(folder, a.value(QLatin1String("Target")).toString())});
            }
        }
    });
    return found;
}

// The target of the first relationship of a type ("…/officeDocument"), or `fallback`.
QString targetOfType(const QHash<QString, Relationship>& rels, QStringView type,
                     const QString& fallback) {
    for (const Relationship& r : rels)
        if (r.type.endsWith(type))
            return r.target;
    return fallback;
}

// The number format of each cell style, by style index.
std::vector<numberformat::Format> cellFormats(Package& package, const QString& path) {
    QHash<int, QString> codes;
    std::vector<int> ids;
    package.read(path, [&](QXmlStreamReader& xml) {
        bool inCellXfs = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                if (xml.name() == u"numFmt")
                    codes.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                                 xml.attributes().value(QLatin1String("formatCode")).toString());
                else if (xml.name() == u"cellXfs")
                    inCellXfs = true;
                else if (inCellXfs && xml.name() == u"xf")
                    ids.push_back(xml.attributes().value(QLatin1String("numFmtId")).toInt());
            } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
                inCellXfs = false;
            }
        }
    });
    QHash<int, numberformat::Format> byId;
    std::vector<numberformat::Format> formats;
    for (int id : ids) {
        auto found = byId.constFind(id);
        if (found == byId.constEnd())
            found = byId.insert(
                id, numberformat::Format(codes.value(id, numberformat::builtinCode(id))));
        formats.push_back(*found);
    }
    return formats;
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

struct SheetContext {
    const QStringList& strings;
    const std::vector<numberformat::Format>& formats;
    bool date1904;
};

// A worksheet's cells; false when the cell budget is spent.
bool readSheetXml(QXmlStreamReader& xml, const SheetContext& context, CellSink& sink) {
    const numberformat::Format general;
    int rowNumber = -1, nextColumn = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"row") {
            const QStringView r = xml.attributes().value(QLatin1String("r"));
            rowNumber = r.isEmpty() ? rowNumber + 1 : std::min(r.toInt(), maxRows + 1) - 1;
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
        if (type == u"s") {
            bool ok = false;
            const qsizetype index = value.toLongLong(&ok);
            text = ok ? context.strings.value(index) : QString();
        } else if (type == u"inlineStr") {
            text = inlineText;
        } else if (type == u"str" || type == u"e") {
            text = unescaped(value);
        } else if (type == u"b") {
            text = value == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (type == u"d") {
            const QDateTime moment = QDateTime::fromString(value, Qt::ISODate);
            text = moment.isValid() ? OleDate::fromDateTime(moment).text() : value;
        } else if (!value.isEmpty()) {
            bool ok = false;
            const double number = value.toDouble(&ok);
            const numberformat::Format& format =
                style >= 0 && static_cast<std::size_t>(style) < context.formats.size()
                    ? context.formats[static_cast<std::size_t>(style)]
                    : general;
            text = ok ? format.text(number, context.date1904) : value;
        }
        if (!sink.put(row, column, text))
            return false;
    }
    return true;
}

ReadResult readXlsx(GsfInput* input, const Progress& progress) {
    Package package(input, progress);
    if (!package.isOpen())
        return failure(damagedReason());
    const QString workbookPath = targetOfType(relationships(package, QString()), u"/officeDocument",
                                              QStringLiteral("xl/workbook.xml"));
    bool date1904 = false;
    QStringList sheetIds;
    const bool workbookRead = package.read(workbookPath, [&](QXmlStreamReader& xml) {
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == u"workbookPr") {
                const QStringView v = xml.attributes().value(QLatin1String("date1904"));
                date1904 = v == u"1" || v == u"true";
            } else if (xml.name() == u"sheet") {
                for (const QXmlStreamAttribute& a : xml.attributes())
                    if (a.name() == u"id")
                        sheetIds << a.value().toString();
            }
        }
    });
    if (!workbookRead) {
        if (!package.refusal().isEmpty())
            return failure(package.refusal());
        // A zip file without a workbook part is some other package (a .docx, a plain zip).
        return failure(package.has(workbookPath) ? damagedReason()
                                                 : QStringLiteral("不是Excel工作簿。"));
    }
    const QHash<QString, Relationship> rels = relationships(package, workbookPath);
    const QString folder = workbookPath.section(u'/', 0, -2);
    const QString stringsPath =
        targetOfType(rels, u"/sharedStrings", resolve(folder, QStringLiteral("sharedStrings.xml")));
    const QString stylesPath =
        targetOfType(rels, u"/styles", resolve(folder, QStringLiteral("styles.xml")));
    // Worksheets only: chart sheets, dialog and macro sheets hold no list.
    QStringList sheetPaths;
    for (const QString& id : sheetIds) {
        const Relationship r = rels.value(id);
        if (r.type.endsWith(u"/worksheet"))
            sheetPaths << r.target;
    }
    if (sheetPaths.isEmpty())
        return failure(noSheetReason());

    package.expect(package.partSize(stringsPath));
    for (const QString& path : sheetPaths)
        package.expect(package.partSize(path));
    QStringList strings;
    // Millions of tiny strings cost far more held than packed: their memory has a bound too.
    qint64 stringBytes = 0;
    const bool stringsRead = package.read(stringsPath, [&](QXmlStreamReader& xml) {
        while (!xml.atEnd() && stringBytes <= maxStringBytes) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"si") {
                strings << richText(xml);
                stringBytes += stringOverhead + 2 * strings.back().size();
            }
        }
    });
    if (!package.refusal().isEmpty())
        return failure(package.refusal());
    if (stringBytes > maxStringBytes)
        return failure(tooManyCellsReason());
    if (!stringsRead && package.has(stringsPath))
        return failure(damagedReason());
    const std::vector<numberformat::Format> formats = cellFormats(package, stylesPath);
    if (!package.refusal().isEmpty())
        return failure(package.refusal());

    const SheetContext context{strings, formats, date1904};
    Workbook workbook;
    CellBudget budget;
    for (const QString& path : sheetPaths) {
        Cells cells;
        CellSink sink(cells, budget);
        bool fits = true;
        const bool read = package.read(
            path, [&](QXmlStreamReader& xml) { fits = readSheetXml(xml, context, sink); });
        if (!package.refusal().isEmpty())
            return failure(package.refusal());
        if (!fits)
            return failure(tooManyCellsReason());
        if (!read)
            return failure(damagedReason());
        workbook.sheets.push_back(std::move(cells));
    }
    package.finished();
    return {std::move(workbook), {}};
}

} // namespace

ReadResult readWorkbook(const QString& path, const Progress& progress) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("无法打开文件 %1。").arg(QDir::toNativeSeparators(path)));
    const QByteArray magic = file.read(8);
    file.close();
    // By content, not by name: a workbook saved under the other extension still opens.
    const bool zip = magic.startsWith("PK\x03\x04");
    const bool ole = magic == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (!zip && !ole) {
        // Excel 2.x to 4.0 wrote a bare BIFF stream: BOF records 0x0009, 0x0209, 0x0409.
        if (magic.size() >= 2 && magic[0] == 0x09 &&
            (magic[1] == 0x00 || magic[1] == 0x02 || magic[1] == 0x04))
            return failure(QStringLiteral("这是Excel 4.0或更早版本的工作簿，请在Excel或WPS中另存为 "
                                          ".xlsx 格式后再导入。"));
        return failure(QStringLiteral("不是Excel工作簿。"));
    }
    const Ref<GsfInput> input(openInput(path));
    if (!input)
        return failure(QStringLiteral("无法打开文件 %1。").arg(QDir::toNativeSeparators(path)));
    return zip ? readXlsx(input.get(), progress) : readXls(input.get(), progress);
}

std::optional<Cells> readFirstSheet(const QString& path) {
    ReadResult result = readWorkbook(path);
    if (!result.workbook || result.workbook->sheets.empty())
        return std::nullopt;
    return std::move(result.workbook->sheets.front());
}

QString numberText(double value) {
    return numberformat::generalText(value);
}

} // namespace sheetreader
