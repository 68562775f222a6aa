// SPDX-License-Identifier: GPL-3.0-or-later
// GMime's GLib headers come before any Qt header: Qt's keyword macros would rewrite them.
#include <gmime/gmime.h>

#include "mail/MailMessage.h"

#include "mail/AddressCheck.h"
#include "mail/HeaderText.h"

#include <QMimeDatabase>
#include <QUuid>
#include <mutex>

namespace mail {

namespace {

// Turns one Message into the bytes of a mail. formatMessage fills a GMime message with addresses,
// subject, date and id, then gives it either the text part alone or a multipart/mixed with the
// text first and one part from attachmentPart per attachment. Once that tree stands, setRaw swaps
// in header values built by the header helpers, and the whole is written to a memory stream. GMime
// must be initialised before any of its objects is made, so formatMessage starts here.
void initialiseGMime() {
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

// Releases a GObject at the end of the scope.
template <typename T> struct Owned {
    // Holds one reference, which the destructor gives back; null is allowed and then nothing is
    // released.
    T* p;
    explicit Owned(T* object) : p(object) {}
    ~Owned() {
        if (p)
            g_object_unref(p);
    }
    // A copy would release the same reference twice.
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
};

// A pointer taken with constData() from this result lives only to the end of the full expression,
// which is long enough for an argument but not for a stored variable.
QByteArray utf8(const QString& text) {
    return text.toUtf8();
}

// GMime writes a header from its raw value as given: ours keeps encoded words and lines short
// and never cuts a character in two.
void setRaw(GMimeObject* object, const char* name, const QByteArray& raw) {
    GMimeHeaderList* headers = g_mime_object_get_header_list(object);
    // A header that does not exist yet is left out, not added, so GMime must have created it
    // before.
    if (GMimeHeader* header = g_mime_header_list_get_header(headers, name))
        g_mime_header_set_raw_value(header, raw.constData());
}

// Text parts are sent with CRLF line ends, whatever the edit box gave.
QString crlf(const QString& text) {
    QString lines = text;
    // CRLF is folded first; otherwise its CR would become a second line break. "a\r\nb\rc" becomes
    // "a\nb\nc", and then each break is widened to CRLF.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    return lines.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

GMimePart* attachmentPart(const Attachment& a) {
    const QMimeType type = QMimeDatabase().mimeTypeForFileNameAndData(a.fileName, a.content);
    // "image/png" gives "image" and "png"; a half that is absent falls back to application or
    // octet-stream.
    const QStringList parts = type.name().split(u'/');
    GMimePart* part = g_mime_part_new_with_type(utf8(parts.value(0, "application")).constData(),
                                                utf8(parts.value(1, "octet-stream")).constData());
    Owned<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(
        a.content.constData(), static_cast<size_t>(a.content.size())));
    // DEFAULT marks the stream's bytes as not encoded; base64 is applied when the message is
    // written. Wrapper and part take references of their own, so the local ones can end with this
    // function.
    Owned<GMimeDataWrapper> wrapper(
        g_mime_data_wrapper_new_with_stream(stream.p, GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, wrapper.p);
    g_mime_part_set_filename(part, utf8(a.fileName).constData());
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
    // set_filename has already created both headers with GMime's own formatting. These raw values
    // replace it, so they must come after.
    setRaw(GMIME_OBJECT(part), "Content-Type",
           mail::header::withParameter(utf8(type.name()), "name", a.fileName));
    setRaw(GMIME_OBJECT(part), "Content-Disposition",
           mail::header::withParameter("attachment", "filename", a.fileName));
    // The caller owns the returned reference and must release it.
    return part;
}

} // namespace

QByteArray formatMessage(const Message& m) {
    initialiseGMime();
    Owned<GMimeMessage> message(g_mime_message_new(TRUE));
    // A line break in a name or the subject would end the header and start one of its own.
    g_mime_message_add_mailbox(message.p, GMIME_ADDRESS_TYPE_FROM,
                               utf8(withoutControls(m.from.name)).constData(),
                               utf8(m.from.address).constData());
    g_mime_message_add_mailbox(message.p, GMIME_ADDRESS_TYPE_TO,
                               utf8(withoutControls(m.to.name)).constData(),
                               utf8(m.to.address).constData());
    g_mime_message_set_subject(message.p, utf8(withoutControls(m.subject)).constData(), "utf-8");
    // Whole seconds in UTC, so the Date header does not carry the sender's time zone.
    GDateTime* date = g_date_time_new_from_unix_utc(m.date.toSecsSinceEpoch());
    g_mime_message_set_date(message.p, date);
    g_date_time_unref(date);
    // "a@b" gives "b". Without an "@", indexOf is -1 and mid(0) takes the whole text; only an
    // empty result falls back to localhost.
    const QString domain = m.from.address.mid(m.from.address.indexOf(u'@') + 1);
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces) + u'@' +
                       (domain.isEmpty() ? QStringLiteral("localhost") : domain);
    g_mime_message_set_message_id(message.p, utf8(id).constData());

    GMimeTextPart* text = g_mime_text_part_new_with_subtype("plain");
    g_mime_text_part_set_text(text, utf8(crlf(m.body)).constData());
    g_mime_text_part_set_charset(text, "utf-8");
    // Base64 keeps the transmitted lines short and in ASCII, however long a paragraph is.
    g_mime_part_set_content_encoding(GMIME_PART(text), GMIME_CONTENT_ENCODING_BASE64);
    if (m.attachments.isEmpty()) {
        g_mime_message_set_mime_part(message.p, GMIME_OBJECT(text));
        // The message holds its own reference now; this drops the one from creation.
        g_object_unref(text);
    } else {
        Owned<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
        g_mime_multipart_add(mixed.p, GMIME_OBJECT(text));
        g_object_unref(text);
        for (const Attachment& a : m.attachments) {
            GMimePart* part = attachmentPart(a);
            g_mime_multipart_add(mixed.p, GMIME_OBJECT(part));
            g_object_unref(part);
        }
        g_mime_message_set_mime_part(message.p, GMIME_OBJECT(mixed.p));
    }

    // Set last: a later change of the address lists or the subject would format them anew.
    GMimeObject* top = GMIME_OBJECT(message.p);
    // Controls are removed again because these values come from the Message itself, not from the
    // cleaned copies given to GMime above.
    setRaw(top, "From", header::mailbox("From", withoutControls(m.from.name), m.from.address));
    setRaw(top, "To", header::mailbox("To", withoutControls(m.to.name), m.to.address));
    setRaw(top, "Subject", header::text("Subject", withoutControls(m.subject)));

    Owned<GMimeStream> out(g_mime_stream_mem_new());
    GMimeFormatOptions* options = g_mime_format_options_new();
    g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
    g_mime_object_write_to_stream(GMIME_OBJECT(message.p), options, out.p);
    g_mime_format_options_free(options);
    // The byte array belongs to the stream, so its bytes are copied into the result before the
    // stream is released.
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.p));
    return QByteArray(reinterpret_cast<const char*>(bytes->data),
                      static_cast<qsizetype>(bytes->len));
}

} // namespace mail
