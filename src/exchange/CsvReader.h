// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

// A CSV file read as a stream, a record at a time: its encoding found first (a byte-order mark
// for UTF-8 or UTF-16, else UTF-8 or GB18030 by the whole file's bytes), then the text decoded
// in chunks, so that memory stays a few megabytes whatever the file's size.
class CsvReader {
public:
    explicit CsvReader(const QString& path);

    // Opens the file and finds its encoding; false, with failure(), when it cannot be read.
    bool open();
    // Back to the first record, with this separator and number of fields expected per record.
    bool rewind(QChar separator, qsizetype expectedFields = 0);

    // From now on, the number of fields a record should have.
    void expect(qsizetype fields) { expected_ = fields; }

    // The next record; false at the end of the file or on a failure.
    bool next(QStringList& fields);

    // Why reading stopped before the end, empty when it did not.
    QString failure() const { return failure_; }
    // How many lines were read bare because their quotes did not pair up.
    int looseLines() const { return looseLines_; }
    qint64 bytesRead() const { return file_.pos(); }
    qint64 size() const { return file_.size(); }

private:
    bool fill();

    QFile file_;
    QStringConverter::Encoding encoding_ = QStringConverter::Utf8;
    bool gb18030_ = false;
    qint64 textStart_ = 0; // after a byte-order mark
    QStringDecoder decoder_;
    QString buffer_;
    qsizetype pos_ = 0;
    bool atEnd_ = false;
    QChar separator_ = u',';
    qsizetype expected_ = 0;
    qint64 line_ = 1; // of the next record
    int looseLines_ = 0;
    QString failure_;
};
