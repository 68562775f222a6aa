// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileLock.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

struct FileLock::Held {
    QString lockFile;
    int fd = -1;
    ~Held();
};

namespace {

// The locks this process holds, by lock file: flock locks belong to one open file, so a second
// open of the same file in this process would refuse itself.
QHash<QString, std::weak_ptr<FileLock::Held>>& heldLocks() {
    static QHash<QString, std::weak_ptr<FileLock::Held>> locks;
    return locks;
}

QMutex& heldLocksMutex() {
    static QMutex mutex;
    return mutex;
}

} // namespace

FileLock::Held::~Held() {
    // Unlinked while still locked: a process that opened the old file finds it gone and
    // tries again, so no two holders ever stand on two different files.
    QFile::remove(lockFile);
    ::close(fd);
}

FileLock FileLock::acquire(const QString& path, Failure* failure) {
    const QString lockFile = lockFileOf(path);
    QMutexLocker guard(&heldLocksMutex());
    FileLock lock;
    auto fail = [&](Failure why) {
        if (failure)
            *failure = why;
        return FileLock();
    };
    if (failure)
        *failure = Failure::None;
    if (std::shared_ptr<Held> shared = heldLocks().value(lockFile).lock()) {
        lock.held_ = shared;
        return lock;
    }
    const QByteArray name = QFile::encodeName(lockFile);
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int fd =
            ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
        if (fd < 0) {
            // A link (O_NOFOLLOW) or a folder in the lock file's place, or a folder that takes
            // no new file.
            if (errno == ELOOP || errno == EISDIR || errno == ENXIO)
                return fail(Failure::NotAFile);
            return fail(Failure::CannotCreate);
        }
        struct stat kind {};
        if (::fstat(fd, &kind) != 0 || !S_ISREG(kind.st_mode)) {
            ::close(fd);
            return fail(Failure::NotAFile); // something else stands in the lock file's place
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return fail(Failure::HeldElsewhere);
        }
        // The file may have been removed by its last holder between our open and our lock.
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) == 0 && ::stat(name.constData(), &named) == 0 &&
            opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
            auto held = std::make_shared<Held>();
            held->lockFile = lockFile;
            held->fd = fd;
            heldLocks().insert(lockFile, held);
            lock.held_ = std::move(held);
            return lock;
        }
        ::close(fd);
    }
    return fail(Failure::HeldElsewhere);
}

FileLock::~FileLock() {
    release();
}

void FileLock::release() {
    if (!held_)
        return; // an empty lock: also destroyed inside acquire, under the mutex
    QMutexLocker guard(&heldLocksMutex());
    held_.reset();
}
