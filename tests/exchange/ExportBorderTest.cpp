// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExchangeFixture.h"

#include "exchange/ContactExport.h"
#include "exchange/ExportPage.h"
#include "exchange/ScopeList.h"
#include "exchange/SheetReader.h"
#include "exchange/XlsWriter.h"
#include "platform/TextCodec.h"
#include "platform/WholeFile.h"
#include "support/ScriptedDialogs.h"

#include <QDir>
#include <QListWidget>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Rows = std::vector<QStringList>;
using Writer = bool (*)(const QString&, const Rows&, QString*);

// A function pointer type carries no default arguments, so writeCsv, which also accepts an
// encoding, cannot stand in the table below as a Writer. This wrapper fixes the three-argument
// call, which leaves the encoding at its default.
bool csvWriter(const QString& path, const Rows& rows, QString* error) {
    return contactexport::writeCsv(path, rows, error);
}

// One export format as the tests loop over it: `suffix` is both the file extension and the label
// in failure traces.
struct Format {
    const char* suffix;
    Writer write;
};
const Format formats[] = {
    {"csv", &csvWriter}, {"xls", &xlswriter::writeXls}, {"xlsx", &xlswriter::writeXlsx}};

// Random Chinese text compresses badly, so every format needs megabytes for it (more than the
// small disk and the file-size limit below allow).
Rows bigRows() {
    // The fixed seed gives the same text in every run. The characters run from U+4E00 to U+9C1F,
    // so no surrogate halves can appear. 2000 rows of 400 characters make 800,000 characters,
    // about 1.6 MB as two-byte GB18030.
    QRandomGenerator random(25);
    Rows rows{{"姓名", "附注"}};
    for (int r = 0; r < 2000; ++r) {
        QString note;
        for (int i = 0; i < 400; ++i)
            note += QChar(static_cast<char16_t>(0x4E00 + random.bounded(20000)));
        rows.push_back({QStringLiteral("人员%1").arg(r), note});
    }
    return rows;
}
// A header and one person: small enough to be written before an obstacle is set up, and then to
// serve as the old file.
const Rows smallRows{{"姓名"}, {"王芳"}};

// A tmpfs of 1 MB mounted over a fresh folder for the test's lifetime.
class SmallDisk {
public:
    // Mounting needs privileges that a test run may lack. A refusal is only recorded, and callers
    // must ask mounted() before relying on the size limit.
    SmallDisk() {
        mounted_ = ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0,
                           "size=1m") == 0;
    }
    ~SmallDisk() {
        // The body of the destructor runs before dir_ is destroyed, so the folder is no longer a
        // mount point when QTemporaryDir removes it. MNT_DETACH takes it out of the tree even if
        // something inside is still open.
        if (mounted_)
            ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};

// chattr +i / -i through the ioctl; false where the file system refuses.
bool setImmutable(const QString& path, bool on) {
    // Opening for reading is enough for the flag ioctls and works for folders as well as files.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        // The flags are read first and only the immutable bit is changed, so the others set on the
        // file stay as they were.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// Locked for the guard's lifetime, so that the temporary folders can be removed afterwards.
class Locked {
public:
    // Members are initialised in the order of their declaration. path_ must stay declared before
    // locked_, because setImmutable reads path_ after the argument has been moved into it.
    explicit Locked(QString path) : path_(std::move(path)), locked_(setImmutable(path_, true)) {}
    ~Locked() {
        // Only a lock that this guard managed to set is taken off again.
        if (locked_)
            setImmutable(path_, false);
    }
    bool locked() const { return locked_; }

private:
    QString path_;
    bool locked_;
};

struct Outcome {
    bool written;
    QString error;
};

// The writer in a child process whose files may not grow beyond `limit` bytes, SIGXFSZ ignored
// as the program does, so that the write fails with EFBIG instead of killing the process.
Outcome writeLimited(Writer write, const QString& path, const Rows& rows, rlim_t limit) {
    // The pipe carries the child's result back, since variables changed after fork() are not seen
    // by the parent. If no pipe can be made, the result is `true`, which fails the caller's
    // expectation that nothing was written.
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return {true, "pipe"};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        // The limit is set in the child alone, so the test process can go on writing files of any
        // size. It applies to regular files, not to the pipe used for the answer.
        const rlimit small{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &small);
        QString error;
        const bool written = write(path, rows, &error);
        // The answer is one digit followed by the error text: a failed write sends "0" and its
        // reason, a successful one "1" and whatever error text there is.
        const QByteArray said = (written ? "1" : "0") + error.toUtf8();
        // The `::` is needed because the parameter `write` hides the system call. _exit then ends
        // the child without running destructors or exit handlers, which would otherwise remove the
        // parent's temporary folders.
        const ssize_t sent = ::write(pipeEnds[1], said.constData(), said.size());
        ::_exit(sent == said.size() ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    // The parent has closed its own writing end by now; otherwise read() would never report the
    // end of the data. Reading comes before waitpid, so a child with a long message cannot block
    // on a full pipe.
    QByteArray said;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, n);
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that was killed, or that could not send its whole answer, fails the test here
    // instead of passing as an ordinary refusal.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return {said.startsWith('1'), QString::fromUtf8(said.mid(1))};
}

// Permission bits without the file type; 0 if the file cannot be examined.
mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Hidden names are included, so a leftover part file whose name begins with a dot is counted too.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

enum class Obstacle { FullDisk, FileSizeLimit, ReadOnlyTarget, LockedTarget, LockedFolder };

// Every export that cannot be written says why and leaves the old file exactly as it was, with
// no part file left behind.
TEST(ExportBorder, FailuresKeepTheOldFile) {
    const Rows big = bigRows();
    const struct {
        Obstacle obstacle;
        const char* name;
        const char* reason;
    } cases[] = {
        {Obstacle::FullDisk, "full disk", "磁盘空间不足"},
        {Obstacle::FileSizeLimit, "file-size limit", "文件超出了允许的最大大小"},
        {Obstacle::ReadOnlyTarget, "0444 target", "文件是只读的"},
        {Obstacle::LockedTarget, "chattr +i target", "不允许写入"},
        {Obstacle::LockedFolder, "chattr +i folder", "不允许写入"},
    };
    // Five obstacles times three formats give fifteen runs. Each has its own folder, and a
    // `continue` skips just the one combination that this system cannot set up.
    for (const auto& c : cases) {
        for (const Format& format : formats) {
            SCOPED_TRACE(std::string(c.name) + " / " + format.suffix);
            std::unique_ptr<SmallDisk> disk;
            QTemporaryDir plain;
            QString folder = plain.path();
            if (c.obstacle == Obstacle::FullDisk) {
                disk = std::make_unique<SmallDisk>();
                if (!disk->mounted()) {
                    std::cerr << "skipped: this system refuses to mount a tmpfs\n";
                    continue;
                }
                folder = disk->path();
            }
            const QString path = QDir(folder).filePath(QStringLiteral("导出.") + format.suffix);
            ASSERT_TRUE(format.write(path, smallRows, nullptr));
            // Content and mode are taken before the obstacle is set up. For the read-only case the
            // mode changes afterwards, which is why 0444 is expected there at the end.
            const QByteArray before = testfiles::digest(path);
            const mode_t mode = modeOf(path);

            // Declared after the folders, so that it is destroyed first: an immutable file or
            // folder could not be removed by QTemporaryDir.
            std::unique_ptr<Locked> lock;
            if (c.obstacle == Obstacle::ReadOnlyTarget) {
                // Mode bits do not hold back a process with root's rights, yet the writer is
                // expected to refuse a read-only target in that case too.
                ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
            }
            // An immutable file can be neither changed nor replaced. An immutable folder accepts
            // no new, renamed or removed entries, though the files in it could still be
            // overwritten in place.
            if (c.obstacle == Obstacle::LockedTarget || c.obstacle == Obstacle::LockedFolder) {
                lock =
                    std::make_unique<Locked>(c.obstacle == Obstacle::LockedTarget ? path : folder);
                if (!lock->locked()) {
                    std::cerr << "skipped: the file system refuses chattr +i\n";
                    continue;
                }
            }
            Outcome outcome{false, {}};
            if (c.obstacle == Obstacle::FileSizeLimit) {
                // 512 * 1024 is 524,288 bytes, about a third of what the CSV needs, so the limit
                // is hit in the middle of the write.
                outcome = writeLimited(format.write, path, big, 512 * 1024);
            } else {
                outcome.written = format.write(path, big, &outcome.error);
            }
            lock.reset();
            EXPECT_FALSE(outcome.written);
            EXPECT_TRUE(outcome.error.contains(c.reason)) << outcome.error.toStdString();
            EXPECT_TRUE(outcome.error.contains("原有文件保持不变")) << outcome.error.toStdString();
            EXPECT_EQ(testfiles::digest(path), before);
            EXPECT_EQ(modeOf(path), c.obstacle == Obstacle::ReadOnlyTarget ? 0444 : mode);
            EXPECT_EQ(entries(folder), QStringList{QFileInfo(path).fileName()});
        }
    }
}

// A replaced file keeps its mode, a new one is its owner's alone whatever the umask, in every
// format; the written file is whole.
TEST(ExportBorder, ModesAndContentOfWrittenFiles) {
    const Rows rows{{"姓名", "附注"}, {"李明", "杭州, 西湖区"}, {"王芳", ""}};
    for (const Format& format : formats) {
        SCOPED_TRACE(format.suffix);
        QTemporaryDir dir;
        const QString kept = QDir(dir.path()).filePath(QStringLiteral("旧.") + format.suffix);
        // These three bytes are no workbook, so the writers must replace the file without needing
        // to understand what it held.
        testfiles::writeAll(kept, "old");
        // 0604 differs from the 0600 of a new file and from the 0644 or 0640 that the usual umasks
        // would give, so finding it again shows that the old mode was carried over.
        ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), 0604), 0);
        ASSERT_TRUE(format.write(kept, rows, nullptr));
        EXPECT_EQ(modeOf(kept), 0604u);

        // A file created with 0666 would end as 0644 under the first mask and 0640 under the
        // second; both must give 0600. The mask is printed in octal, so the names are 新22 and 新27.
        for (const mode_t mask : {mode_t(022), mode_t(027)}) {
            const QString fresh =
                QDir(dir.path()).filePath(QStringLiteral("新%1.").arg(mask, 0, 8) + format.suffix);
            // The umask belongs to the whole process. It is put back before the assertion, which
            // may leave the function.
            const mode_t old = ::umask(mask);
            const bool written = format.write(fresh, rows, nullptr);
            ::umask(old);
            ASSERT_TRUE(written);
            EXPECT_EQ(modeOf(fresh), 0600u);
            // CSV is compared byte for byte: the cell with a comma is quoted, an empty last cell
            // leaves its comma, and no line break follows the last row.
            if (QByteArray(format.suffix) == "csv") {
                EXPECT_EQ(testfiles::readAll(fresh),
                          textcodec::encodeGbk(u"姓名,附注\r\n李明,\"杭州, 西湖区\"\r\n王芳,"));
            } else {
                const auto cells = sheetreader::readFirstSheet(fresh);
                ASSERT_TRUE(cells && cells->size() == 3);
                EXPECT_EQ(cells->at(1), QStringList({"李明", "杭州, 西湖区"}));
            }
        }
        // The replaced file and the two new ones; a forgotten part file would be a fourth.
        EXPECT_EQ(entries(dir.path()).size(), 3) << entries(dir.path()).join(' ').toStdString();
    }
}

// UTF-8 CSV starts with a byte-order mark and reads back as the same text in Python's csv
// module; GB18030 stays the default.
TEST(ExportBorder, Utf8CsvReadByPython) {
    // One cell holds a comma, a line break and quotation marks together, and 𠀀 lies outside the
    // basic plane, so it takes two UTF-16 units and four bytes in UTF-8.
    const Rows rows{
        {"姓名", "家庭住址"}, {"李明", "杭州, 西湖区\n文三路 \"9号\""}, {"𠀀王", "ümlaut ☺"}};
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("utf8.csv");
    ASSERT_TRUE(contactexport::writeCsv(path, rows, nullptr, textcodec::Encoding::Utf8WithBom));
    EXPECT_TRUE(testfiles::readAll(path).startsWith("\xEF\xBB\xBF"));
    QProcess python;
    // utf-8-sig drops the byte-order mark, which would otherwise stick to the first header.
    // newline='' leaves line breaks inside cells alone, and json.dumps prints plain ASCII, so the
    // locale does not matter.
    python.start("/usr/bin/python3",
                 {"-c",
                  "import csv,json,sys;"
                  "print(json.dumps(list(csv.reader(open(sys.argv[1],encoding='utf-8-sig',"
                  "newline='')))))",
                  path});
    ASSERT_TRUE(python.waitForFinished(60000));
    QList<QStringList> back;
    for (const QJsonValue& row : QJsonDocument::fromJson(python.readAllStandardOutput()).array())
        back << row.toVariant().toStringList();
    EXPECT_EQ(back, QList<QStringList>(rows.begin(), rows.end()))
        << python.readAllStandardError().toStdString();

    ASSERT_TRUE(contactexport::writeCsv(path, rows, nullptr));
    EXPECT_EQ(testfiles::readAll(path), contactexport::csvBytes(rows));
    EXPECT_EQ(textcodec::decodeText(testfiles::readAll(path)).encoding,
              textcodec::Encoding::Gb18030);
}

// Scope texts: numbers and ranges mixed, any separator; malformed and reversed ranges refused;
// a huge range costs only the numbers there are.
TEST(ExportBorder, ScopeTexts) {
    const struct {
        const char* text;
        std::vector<int> numbers; // when good
        const char* error;        // when refused
    } cases[] = {
        {"3,6-10,12", {3, 6, 7, 8, 9, 10, 12}, nullptr},
        {" 5\n7-8\r\n 2 , 2\t", {5, 7, 8, 2, 2}, nullptr},
        {"", {}, nullptr},
        {"18-2000000000", {18, 19, 20}, nullptr},
        {"25", {25}, nullptr},
        {"10-6", {}, "范围的起点大于终点：10-6"},
        {"5-", {}, "项目编号应为数字或范围（如 3,6-10,12）：5-"},
        {"-5", {}, "：-5"},
        {"3-4-5", {}, "：3-4-5"},
        {"1,x", {}, "：x"},
        {"1-99999999999", {}, "：1-99999999999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QString error;
        const auto ranges = scopelist::parse(QString::fromUtf8(c.text), &error);
        // A null `error` marks a text that must be accepted. For refusals the expected string may
        // be only the tail of the message, which names the offending piece.
        if (c.error) {
            EXPECT_FALSE(ranges.has_value());
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
            continue;
        }
        ASSERT_TRUE(ranges.has_value()) << error.toStdString();
        // With 20 as the last number, 18-2000000000 stops at 20, while the single number 25 is
        // kept. Order and repeats survive: 5, 7-8, 2, 2 gives five numbers.
        EXPECT_EQ(scopelist::expand(*ranges, 20, &error), c.numbers);
    }
    QString error;
    // Repeated ranges are not merged: three times 20 makes 60 numbers. A limit of 59 refuses them,
    // and 60 is still allowed.
    const auto ranges = scopelist::parse("1-20,1-20,1-20", &error);
    EXPECT_FALSE(scopelist::expand(*ranges, 20, &error, 59).has_value());
    EXPECT_TRUE(error.contains("60")) << error.toStdString();
    EXPECT_EQ(scopelist::expand(*ranges, 20, &error, 60)->size(), 60u);
}

// Page 导出: 导出CSV offers GB18030 first and UTF-8 beside it; a full disk and a locked folder
// are said with their real reason, the old files kept.
class ExportPageBorder : public ExchangeFixture {
protected:
    ScriptedDialogs dialogs;
};

TEST_F(ExportPageBorder, SaysTheRealReason) {
    const treeedit::Placement place = treeedit::lastChildOf(db, 2);
    const int number =
        treeedit::insertItemRecord(db, "王芳", place.position, place.parent, contact::FemaleIcon);
    // writeFields takes no record number, so the new person must be made the current record first.
    ASSERT_TRUE(db.goToPerson(number));
    QString note;
    QRandomGenerator random(7);
    for (int i = 0; i < 2000; ++i)
        note += QChar(static_cast<char16_t>(0x4E00 + random.bounded(20000)));
    ASSERT_TRUE(store.writeFields({{"姓名", "王芳"}, {"工作内容", note}}));
    ExportPage page(db);
    // 800,000 characters in the note column take about 2.4 MB in UTF-8 and 1.6 MB in GB18030, so
    // either encoding overflows the 1 MB disk.
    page.setScope(std::vector<int>(400, number)); // 400 rows of 2000 characters
    for (int i = 0; i < page.itemList()->count(); ++i)
        if (QStringList{"姓名", "工作内容"}.contains(page.itemList()->item(i)->text()))
            page.itemList()->item(i)->setCheckState(Qt::Checked);

    QTemporaryDir dir;
    const QString csv = QDir(dir.path()).filePath("名单.csv");
    // The answer has no extension, but the file is looked for as 名单.csv: the page has to add the
    // suffix itself.
    dialogs.fileAnswers.enqueue(QDir(dir.path()).filePath("名单"));
    // Save types count from 0, so 1 picks the second filter, UTF-8.
    dialogs.saveTypeAnswers.enqueue(1);
    page.exportCsv();
    EXPECT_EQ(dialogs.saveFilters.last(),
              "通讯薄 GB18030 编码(*.csv)|*.csv|通讯薄 UTF-8 编码(*.csv)|*.csv");
    const QByteArray written = testfiles::readAll(csv);
    EXPECT_TRUE(written.startsWith("\xEF\xBB\xBF姓名,工作内容\r\n王芳,"))
        << written.left(40).data();
    // The last row ends with the complete note and no line break, so the large file was not cut
    // short.
    EXPECT_TRUE(written.endsWith(note.toUtf8()));

    SmallDisk disk;
    if (disk.mounted()) {
        const QString full = QDir(disk.path()).filePath("名单.csv");
        testfiles::writeAll(full, "old");
        dialogs.fileAnswers.enqueue(full);
        page.exportCsv();
        ASSERT_EQ(dialogs.shown.last().kind, "message");
        EXPECT_EQ(dialogs.shown.last().text,
                  "导出失败：无法写入文件“" + full + "”：磁盘空间不足。原有文件保持不变。");
        EXPECT_EQ(testfiles::readAll(full), "old");
    } else {
        std::cerr << "skipped the full disk: this system refuses to mount a tmpfs\n";
    }

    for (const char* name : {"名单.xls", "名单.xlsx"}) {
        const QString workbook = QDir(dir.path()).filePath(name);
        testfiles::writeAll(workbook, "old");
        // Set after the old file is written, because a locked folder takes no new entries. The
        // guard ends with each pass, which lets the next workbook be created in the same folder.
        const Locked lock(dir.path());
        if (!lock.locked()) {
            std::cerr << "skipped: the file system refuses chattr +i\n";
            // Both workbooks share this folder, so a second attempt to lock it would be refused as
            // well.
            break;
        }
        dialogs.fileAnswers.enqueue(workbook);
        page.exportWorkbook();
        EXPECT_EQ(dialogs.shown.last().text,
                  "导出失败：无法写入文件“" + workbook +
                      "”：不允许写入（文件或文件夹已被锁定）。原有文件保持不变。");
        EXPECT_EQ(testfiles::readAll(workbook), "old");
    }
}

} // namespace
