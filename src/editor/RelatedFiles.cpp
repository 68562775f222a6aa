// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/RelatedFiles.h"

#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/ListText.h"
#include "store/RecordStore.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <algorithm>

namespace relatedfiles {

namespace {

// Gives each kind of related file its field, dialog title and file filter, and keeps a kind's
// paths as one joined text in that field of the person's record. Reading splits the text of a
// given record, or of the record found by item number; writing joins the list again. The remaining
// functions work on lists and paths alone and touch no record.
struct KindTexts {
    const char16_t* field;
    const char16_t* title;
    const char16_t* filter;
};

// The row number is the Kind value, so the rows must keep the order of that enum.
const KindTexts kinds[4] = {
    {u"图片资料", u"添加图片资料：",
     u"所有图片文件|*.JFIF;*.JPG;*.JPEG;*.JPE;*.BMP;*.GIF;*.ICO|JPEG "
     u"图像文件|*.JFIF;*.JPG;*.JPEG;*.JPE|"
     u"MBP  位图文件 |*.BMP|GIF  动画文件|*.GIF|ICO  图标文件|*.ICO|所有文件|*.*"},
    {u"声音资料", u"添加音频资料：",
     u"所有音频文件|*.mp3;*.wav;*.wma;*.mid;*.rmi|MP3文件|*.mp3|WAV文件|*.wav|WMA文件|*.wma|"
     u"MID文件|*.mid|"
     u"RMI文件|*.rmi|所有文件|*.*"},
    {u"视频资料", u"添加视频资料：",
     u"所有视频文件|*.avi;*.wmv;*.rm;*.rmvb;*.mov;*.asf;*.asx;*.swf|AVI文件|*.avi|WMV文件|*.wmv|"
     u"RM文件|*.wma;*.rmvb|MOV文件|*.mov|ASF文件|*.asf|ASX文件|*.asx|FLASH文件|*.swf|所有文件|*.*"},
    {u"其它资料", u"添加其他资料：", u"所有文件|*.*"},
};

// A kind out of range is clamped: −1 gives the pictures, 7 the other files.
const KindTexts& texts(int kind) {
    return kinds[qBound(0, kind, 3)];
}

} // namespace

QString fieldFor(int kind) {
    return QString::fromUtf16(texts(kind).field);
}
QString dialogTitle(int kind) {
    return QString::fromUtf16(texts(kind).title);
}
QString dialogFilter(int kind) {
    return QString::fromUtf16(texts(kind).filter);
}

QStringList paths(const RecordView& record, int kind) {
    return listtext::split(record.text(fieldFor(kind)), listtext::pathMark);
}

QStringList pathsOf(ContactDatabase& database, int itemNumber, int kind) {
    // The move comes first because currentRecord() below takes no number and relies on it.
    if (!database.isOpen() || !database.goToPerson(itemNumber))
        return {};
    return paths(database.store().currentRecord(), kind);
}

bool writePaths(ContactDatabase& database, int itemNumber, int kind, const QStringList& list) {
    return database.writeItem(
        itemNumber, {Assignment(fieldFor(kind), QVariant(list.join(listtext::pathMark)))});
}

QStringList withoutRows(const QStringList& list, QList<int> rows) {
    // Highest row first, each once: from a, b, c, d the rows {1, 3, 1} become {3, 1} and leave a,
    // c. In rising order a removal would shift the rows after it, and a repeated row would take a
    // neighbour too.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QStringList result = list;
    for (int row : rows)
        if (row >= 0 && row < result.size())
            result.removeAt(row);
    return result;
}

QString displayName(const QString& path) {
    // Without a separator both searches give −1 and the whole path is kept.
    const qsizetype cut =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

QString fileType(const QString& path) {
    if (QFileInfo(path).isDir())
        return QStringLiteral("inode/directory");
    const QString name = displayName(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QStringLiteral("application/octet-stream");
    // Only the extension decides, as for a file that is missing or not yet readable.
    static const QMimeDatabase mimes;
    // "Photo.JPG" is looked up as "x.jpg", so the rest of the name has no say.
    return mimes
        .mimeTypeForFile(QStringLiteral("x") + name.mid(dot).toLower(),
                         QMimeDatabase::MatchExtension)
        .name();
}

} // namespace relatedfiles
