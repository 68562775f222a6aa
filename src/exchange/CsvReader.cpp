// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/CsvReader.h"

#include "exchange/CsvFormat.h"
#include "platform/TextCodec.h"

namespace {

constexpr qint64 chunkBytes = 1 << 20;
// What the choice between UTF-8 and GB18030 looks at: lines with non-ASCII bytes, this much.
constexpr qsizetype sampleBytes = 256 * 1024;

// Whether a file without a byte-order mark is GBK: the whole file must be valid UTF-8 for
// UTF-8, and its lines with other than ASCII then tell whether it is rather GBK that happens to
// be valid UTF-8.
bool isGbk(QFile& file) {
    QStringDecoder utf8(QStringConverter::Utf8);
    QByteArray sample, carry;
    bool inLongLine = false;
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(chunkBytes);
        if (chunk.isEmpty())
            return false;                           // a read error, told by the caller
        const QString decoded = utf8.decode(chunk); // decoding is lazy until converted
        if (utf8.hasError())
            return true;
        if (sample.size() >= sampleBytes) {
            carry.clear();
            continue;
        }
        QByteArray text = carry + chunk;
        if (inLongLine) {
            // The rest of a line too long to sample: its characters may be cut at our start.
            const qsizetype end = text.indexOf('\n');
            text.remove(0, end < 0 ? text.size() : end + 1);
            inLongLine = end < 0;
        }
        const qsizetype lastBreak = text.lastIndexOf('\n');
        carry = text.sliced(lastBreak + 1);
        text.truncate(lastBreak + 1);
        if (carry.size() > sampleBytes) {
            carry.clear(); // a line this long is no sample, and must not grow on
            inLongLine = true;
        }
        for (const QByteArray& line : text.split('\n'))
            for (char c : line)
                if (static_cast<unsigned char>(c) >= 0x80) {
                    sample += line + '\n';
                    break;
                }
    }
    sample += carry; // the last line, when the file does not end in a line break
    return textcodec::readsAsGbk(sample);
}

} // namespace

CsvReader::CsvReader(const QString& path) : file_(path) {}

bool CsvReader::open() {
    if (!file_.open(QIODevice::ReadOnly)) {
        failure_ =
            QStringLiteral("无法读取文件：%1（%2）").arg(file_.fileName(), file_.errorString());
        return false;
    }
    const QByteArray head = file_.peek(3);
    if (head.startsWith("\xEF\xBB\xBF")) {
        textStart_ = 3;
    } else if (head.startsWith("\xFF\xFE")) {
        encoding_ = QStringConverter::Utf16LE;
        textStart_ = 2;
    } else if (head.startsWith("\xFE\xFF")) {
        encoding_ = QStringConverter::Utf16BE;
        textStart_ = 2;
    } else {
        gb18030_ = isGbk(file_);
        if (file_.error() != QFileDevice::NoError) {
            failure_ =
                QStringLiteral("无法读取文件：%1（%2）").arg(file_.fileName(), file_.errorString());
            return false;
        }
    }
    return rewind(separator_);
}

bool CsvReader::rewind(QChar separator, qsizetype expectedFields) {
    separator_ = separator;
    expected_ = expectedFields;
    decoder_ = gb18030_ ? QStringDecoder("GB18030") : QStringDecoder(encoding_);
    buffer_.clear();
    pos_ = 0;
    atEnd_ = false;
    line_ = 1;
    looseLines_ = 0;
    failure_.clear();
    if (!file_.seek(textStart_)) {
        failure_ =
            QStringLiteral("无法读取文件：%1（%2）").arg(file_.fileName(), file_.errorString());
        return false;
    }
    return true;
}

bool CsvReader::fill() {
    // What was read already leaves the buffer before it grows.
    if (pos_ > 0) {
        buffer_.remove(0, pos_);
        pos_ = 0;
    }
    const QByteArray chunk = file_.read(chunkBytes);
    if (chunk.isEmpty() && file_.error() != QFileDevice::NoError) {
        failure_ =
            QStringLiteral("无法读取文件：%1（%2）").arg(file_.fileName(), file_.errorString());
        return false;
    }
    buffer_ += decoder_.decode(chunk);
    atEnd_ = file_.atEnd();
    return true;
}

bool CsvReader::next(QStringList& fields) {
    if (!failure_.isEmpty())
        return false;
    for (;;) {
        if (pos_ >= buffer_.size() && atEnd_)
            return false;
        csv::Record r = csv::readRecord(buffer_, pos_, atEnd_, separator_, expected_);
        if (r.status == csv::Record::Status::NeedMore && !atEnd_) {
            if (!fill())
                return false;
            continue;
        }
        if (r.status == csv::Record::Status::TooLong) {
            failure_ =
                QStringLiteral("第%1行有一个值超过 64 KB，这不像是通讯簿，没有导入。").arg(line_);
            return false;
        }
        if (r.status == csv::Record::Status::TooManyFields) {
            failure_ = QStringLiteral("第%1行有超过 %2 列，这不像是通讯簿，没有导入。")
                           .arg(line_)
                           .arg(csv::maxFields);
            return false;
        }
        fields = std::move(r.fields);
        pos_ = r.end;
        line_ += r.lineBreaks;
        looseLines_ += r.loose ? 1 : 0;
        return true;
    }
}
