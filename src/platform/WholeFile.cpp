// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wholefile {

namespace {

// Replaces a file as a whole by way of a part file in the target's folder. write() asks refusal(),
// creates and fills the part, flushes it and reads it back, then hands it to finish(), which sets
// owner and mode, runs the caller's check and renames. replaceWith() joins at finish() with a part
// someone else wrote. Reasons travel as strings in which empty means success, and errno becomes
// such a string through reasonOf(). Both callers of finish() unlink the part when a reason comes
// back.
QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// Where a symbolic link points: the file the user means is written, the link stays.
QString resolved(const QString& path) {
    const QFileInfo info(path);
    // exists() follows the link, so a link whose target is missing falls through to its own
    // absolute path; canonicalFilePath() would be empty for it.
    if (info.isSymLink() && info.exists())
        return info.canonicalFilePath();
    return QFileInfo(path).absoluteFilePath();
}

// Sole owner of a descriptor: copying is forbidden because two owners would close the same number
// twice.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes and says whether the close itself failed (some file systems report there).
    int close() {
        if (fd_ < 0)
            return 0;
        const int result = ::close(fd_);
        // Forgotten even when close() failed, so the destructor cannot close a number that may
        // since belong to another file.
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

// A new private part file (0600) in `folder`; -1 with errno set when none can be made.
int createPart(const QString& folder, const QString& name, QString* part) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        // For the name a.txt and the number 0x1f this gives .a.txt.0000001f.part, in the target's
        // own folder so that the later rename stays on one file system.
        const QString candidate = QDir(folder).filePath(
            QStringLiteral(".%1.%2.part")
                .arg(name)
                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        const int fd = ::open(native(candidate).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
        // Only a name already taken is worth another try; O_EXCL makes that an error instead of
        // opening the existing file.
        if (fd >= 0 || errno != EEXIST) {
            *part = candidate;
            return fd;
        }
    }
    return -1;
}

// Every byte written, short writes continued; the errno of the first failure otherwise.
int writeAll(int fd, const char* data, qint64 size) {
    while (size > 0) {
        // At most 1 MiB a call, so 2.5 MiB takes at least three rounds.
        const ssize_t n = ::write(fd, data, static_cast<size_t>(std::min<qint64>(size, 1 << 20)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // Without this a write that makes no progress would loop forever.
        if (n == 0)
            return EIO;
        data += n;
        size -= n;
    }
    return 0;
}

// Whether the file holds exactly `bytes`, read back from the disk's view of it.
bool holds(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != bytes.size())
        return false;
    return file.readAll() == bytes;
}

// The mode (and owner) the finished file gets, the flush and close, the last check, then the
// rename and the folder's own flush. Returns the reason on failure, empty on success.
QString finish(Fd& fd, const QString& part, const QString& target, const Check& check) {
    struct stat old {};
    const bool existed = ::stat(native(target).constData(), &old) == 0;
    // The owner is set before the mode because changing it can clear the set-uid and set-gid bits,
    // which fchmod() then puts back.
    if (existed) {
        // An owner we may not give (not root) is simply kept as ours.
        if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
            ::fchown(fd.get(), old.st_uid, old.st_gid) != 0) {
        }
    }
    // A new file holds private records: its owner's alone, whatever the umask.
    const mode_t mode = existed ? (old.st_mode & 07777) : mode_t(0600);
    // The first failure ends the chain with its errno. The flush follows the mode change so that
    // it covers it, and the explicit close lets a late write error still stop the rename.
    if (::fchmod(fd.get(), mode) != 0 || ::fsync(fd.get()) != 0 || fd.close() != 0)
        return reasonOf(errno);
    // The check sees the part closed and flushed, while the target is still the old file.
    if (check) {
        const QString problem = check(part);
        if (!problem.isEmpty())
            return problem;
    }
    // Up to here the target is untouched; the rename swaps it in one step, so readers find the old
    // file or the new one.
    if (::rename(native(part).constData(), native(target).constData()) != 0)
        return reasonOf(errno);
    // The new name lasts a crash too; a folder that cannot be flushed changes nothing now.
    const Fd folder(::open(native(QFileInfo(target).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0)
        ::fsync(folder.get());
    return {};
}

// Returns false so that callers can report and leave in one statement; `error` may be null.
bool failed(const QString& path, const QString& reason, QString* error) {
    if (error)
        *error = failure(path, reason);
    return false;
}

} // namespace

// The texts are fragments without a full stop, since failure() sets them into its own sentence.
QString reasonOf(int errnum) {
    switch (errnum) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("磁盘空间不足");
    case EFBIG:
        return QStringLiteral("文件超出了允许的最大大小");
    case EACCES:
        return QStringLiteral("没有写入权限");
    case EPERM:
        return QStringLiteral("不允许写入（文件或文件夹已被锁定）");
    case EROFS:
        return QStringLiteral("磁盘是只读的");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("文件夹不存在");
    case EISDIR:
        return QStringLiteral("已有同名的文件夹");
    case ENAMETOOLONG:
        return QStringLiteral("文件名太长");
    case EIO:
        return QStringLiteral("磁盘读写出错");
    default:
        return QStringLiteral("系统错误：") + QString::fromLocal8Bit(std::strerror(errnum));
    }
}

QString failure(const QString& path, const QString& reason) {
    // The two-argument arg() substitutes in one pass, so a %2 inside the path stays as it is.
    QString text =
        QStringLiteral("无法写入文件“%1”：%2。").arg(QDir::toNativeSeparators(path), reason);
    if (QFileInfo::exists(path))
        text += QStringLiteral("原有文件保持不变。");
    return text;
}

QString refusal(const QString& path) {
    const QFileInfo info(path);
    // A path ending in a slash has an empty file name and is refused here.
    if (path.isEmpty() || info.fileName().isEmpty())
        return QStringLiteral("没有文件名");
    struct stat folder {};
    if (::stat(native(info.absolutePath()).constData(), &folder) != 0)
        return reasonOf(errno);
    if (!S_ISDIR(folder.st_mode))
        return reasonOf(ENOTDIR);
    struct stat target {};
    const QString file = resolved(path);
    if (::stat(native(file).constData(), &target) == 0) {
        if (S_ISDIR(target.st_mode))
            return reasonOf(EISDIR);
        // Tests the write bits of owner, group and others together: 0444 leaves 0 and is refused,
        // 0644 leaves 0200 and passes.
        if ((target.st_mode & 0222) == 0)
            return QStringLiteral("文件是只读的（已写保护）");
        if (::access(native(file).constData(), W_OK) != 0)
            return reasonOf(errno);
    }
    // Creating the part and renaming it need rights on the folder, and for a link that is the
    // folder of the file it points to.
    if (::access(native(QFileInfo(file).absolutePath()).constData(), W_OK | X_OK) != 0)
        return reasonOf(errno);
    return {};
}

bool write(const QString& path, const QByteArray& bytes, QString* error, const Check& check) {
    if (const QString reason = refusal(path); !reason.isEmpty())
        return failed(path, reason, error);
    const QString target = resolved(path);
    QString part;
    Fd fd(createPart(QFileInfo(target).absolutePath(), QFileInfo(target).fileName(), &part));
    if (fd.get() < 0)
        return failed(path, reasonOf(errno), error);
    QString reason;
    // Each step runs only if the one before succeeded, and the first reason found is the one
    // reported.
    if (const int e = writeAll(fd.get(), bytes.constData(), bytes.size()))
        reason = reasonOf(e);
    else if (::fsync(fd.get()) != 0)
        reason = reasonOf(errno);
    else if (!holds(part, bytes))
        reason = QStringLiteral("写入后读回的内容与应写的不同");
    else
        reason = finish(fd, part, target, check);
    if (!reason.isEmpty()) {
        ::unlink(native(part).constData());
        return failed(path, reason, error);
    }
    return true;
}

bool replaceWith(const QString& part, const QString& path, QString* error, const Check& check) {
    QString reason = refusal(path);
    if (reason.isEmpty()) {
        // Nothing is written through this descriptor; finish() needs it for owner, mode and flush.
        Fd fd(::open(native(part).constData(), O_RDWR | O_CLOEXEC));
        reason = fd.get() < 0 ? reasonOf(errno) : finish(fd, part, resolved(path), check);
    }
    // A refusal removes the part too, so the caller cannot try again with the same one.
    if (!reason.isEmpty()) {
        ::unlink(native(part).constData());
        return failed(path, reason, error);
    }
    return true;
}

PrivateFolder::PrivateFolder(const QString& path) {
    if (const QString refused = refusal(path); !refused.isEmpty()) {
        reason_ = refused;
        return;
    }
    // mkdtemp() overwrites the six X in this buffer with the name it chose, so the buffer must be
    // writable and is read back afterwards.
    QByteArray pattern = native(
        QDir(QFileInfo(resolved(path)).absolutePath()).filePath(QStringLiteral(".导出-XXXXXX")));
    if (::mkdtemp(pattern.data()))
        path_ = QFile::decodeName(pattern);
    else
        reason_ = reasonOf(errno);
}

// Whatever is to be kept must have been moved out before this, for instance by replaceWith().
PrivateFolder::~PrivateFolder() {
    if (made())
        QDir(path_).removeRecursively();
}

// Ask made() first: with an empty path_ the result is relative to the current folder.
QString PrivateFolder::filePath(const QString& name) const {
    return QDir(path_).filePath(name);
}

QString probeReason(const QString& folder, qint64 bytes) {
    QString part;
    Fd fd(createPart(folder, QStringLiteral("probe"), &part));
    if (fd.get() < 0)
        return reasonOf(errno);
    const QByteArray block(64 * 1024, '\0');
    int e = 0;
    // The last block is cut to what remains: 100000 bytes go out as 65536 and 34464.
    for (qint64 done = 0; done < bytes && e == 0; done += block.size())
        e = writeAll(fd.get(), block.constData(), std::min<qint64>(block.size(), bytes - done));
    // Some file systems assign space late, so a full disk may show only at the flush.
    if (e == 0 && ::fsync(fd.get()) != 0)
        e = errno;
    ::unlink(native(part).constData());
    return e == 0 ? QString() : reasonOf(e);
}

} // namespace wholefile
