// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// Files the user asked for (exports) are written whole or not at all: a part file beside the
// target, every write counted, flushed to the disk and read back, then renamed over the target.
// On any failure the old file stays as it was and the reason is said in plain Chinese.
namespace wholefile {

// A last look at the finished part file before it replaces the target: empty when it is good,
// otherwise why not.
using Check = std::function<QString(const QString& part)>;

// Why `path` cannot be written (no folder, a folder of that name, a read-only or locked file,
// a folder the user may not write in); empty when nothing stands in the way. A file without
// any write permission bit is refused even for root, who passes every access check: the user
// made it read-only on purpose.
QString refusal(const QString& path);

// Writes `bytes` as the file at `path`. The new file keeps the old one's mode (and owner, where
// allowed); a new file is 0600. False, with the full message in `error`, when
// the file could not be written; the old file is then untouched.
bool write(const QString& path, const QByteArray& bytes, QString* error, const Check& check = {});

// Puts `part` (a finished file in the same folder or a folder beside `path`, written by someone
// else) in place of `path`, as write() does with its own part file; `part` is removed on failure.
bool replaceWith(const QString& part, const QString& path, QString* error, const Check& check = {});

// A private folder (0700) beside `path` for a library that writes its own temporary files, so
// they land on the target's disk and nowhere shared. Removed with everything in it.
class PrivateFolder {
public:
    explicit PrivateFolder(const QString& path);
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    bool made() const { return !path_.isEmpty(); }
    QString path() const { return path_; }
    QString filePath(const QString& name) const;
    // Why it could not be made.
    QString reason() const { return reason_; }

private:
    QString path_;
    QString reason_;
};

// The reason for a failed write as the user should read it: disk full, file too large, no
// permission, read-only disk, …
QString reasonOf(int errnum);
// Why writing `bytes` more bytes in `folder` fails right now, found by trying (then removed);
// empty when it does not. For libraries that fail without saying why.
QString probeReason(const QString& folder, qint64 bytes);
// "无法写入文件“path”：reason。" and, when the file is there, that it was left unchanged.
QString failure(const QString& path, const QString& reason);

} // namespace wholefile
