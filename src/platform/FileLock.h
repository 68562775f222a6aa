// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <memory>

// An exclusive lock between processes on a file path, held by an OS file lock on a small lock
// file (`path` + ".lock", 0600) for as long as the object lives. The OS drops the lock with
// its process, so a killed holder never blocks the next one. Inside one process the same path
// may be locked again: the holders share the lock.
class FileLock {
public:
    // Why a lock could not be had.
    enum class Failure {
        None,
        HeldElsewhere, // another process holds it
        CannotCreate,  // the folder takes no new file (read-only media or mount, no permission)
        NotAFile,      // a pipe, a folder or a link stands where the lock file belongs
    };
    // The lock of `path`; an empty lock when another process holds it or the lock file cannot
    // be made, `failure` saying which.
    static FileLock acquire(const QString& path, Failure* failure = nullptr);

    FileLock() = default;
    FileLock(FileLock&&) noexcept = default;
    FileLock& operator=(FileLock&&) noexcept = default;
    ~FileLock();

    bool isHeld() const { return held_ != nullptr; }
    void release();

    static QString lockFileOf(const QString& path) { return path + QStringLiteral(".lock"); }

    struct Held; // the open, locked lock file, shared by this process's holders

private:
    std::shared_ptr<Held> held_;
};
