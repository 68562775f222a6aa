// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/CalendarSync.h"

#include <QCryptographicHash>
#include <QHash>
#include <QUrl>
#include <optional>

namespace davsync {

// Sends events one way to a remote calendar, touching the server only for events that changed or
// vanished. syncCalendar compares the hash of each exported event with the one recorded in the
// state; equal hashes cause no request. Two collections carry the bookkeeping: sent shrinks as
// events are settled, while confirmed grows with what the server accepted. Together they form the
// next state at any moment, so finish can save a usable record after success, failure or
// cancellation alike. A successful run that wrote and removed nothing skips the save.
QString eventHash(const QByteArray& lines) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QByteArray& line : lines.split('\n'))
        if (!line.startsWith("DTSTAMP:"))
            hash.addData(line);
    return QString::fromLatin1(hash.result().toHex());
}

namespace {

const QString calendarType = QStringLiteral("text/calendar; charset=utf-8");

// Only the path of the URL is used, and characters of the UID other than ASCII letters, digits and
// hyphens are dropped: path /cal and UID plan-7@x give /cal/plan-7x.ics.
QString hrefFor(const QString& url, const QString& uid) {
    QString path = QUrl(url).path();
    if (!path.endsWith(u'/'))
        path += u'/';
    QString name;
    for (const QChar c : uid)
        if ((c.isLetterOrNumber() && c.unicode() < 0x80) || c == u'-')
            name += c;
    return path + name + QStringLiteral(".ics");
}

// The server's ETag of a resource that is there already; empty when it is not.
std::optional<QString> currentEtag(RemoteCollection& calendar, const QString& href,
                                   RemoteError& error) {
    const Remote<QList<RemoteItem>> items = calendar.fetch({href});
    if (!items.ok()) {
        error = items.error;
        return std::nullopt;
    }
    for (const RemoteItem& item : *items.value)
        if (item.href == href)
            return item.etag;
    return QString();
}

} // namespace

CalendarOutcome syncCalendar(RecordStore& store, RemoteCollection& calendar, StateTable& table,
                             SyncState& state, const calendarexport::Options& options,
                             const SyncControl& control) {
    CalendarOutcome outcome;
    const std::vector<calendarexport::Event> events = calendarexport::eventsOf(store, options);
    QHash<QString, EventState> sent;
    // An entry leaves this map once its event is replaced or removed, so what is left still holds
    // as recorded.
    for (const EventState& e : std::as_const(state.events))
        sent.insert(e.uid, e);
    QHash<QString, bool> wanted;
    for (const calendarexport::Event& e : events)
        wanted.insert(e.uid, true);

    QList<EventState> confirmed;
    // A null error means success. The caller's state changes only after the save worked; a failed
    // save leaves ok false, and its message takes the place of the request's error.
    const auto finish = [&](const RemoteError* error) {
        // What the server confirmed is kept even when it failed halfway.
        SyncState next = state;
        next.events = confirmed;
        for (auto it = sent.begin(); it != sent.end(); ++it)
            next.events.append(it.value());
        if (!table.save(next)) {
            outcome.failure = QStringLiteral("日历已发送，但同步状态没能保存；下次同步会补上。");
            return outcome;
        }
        state = next;
        if (error && error->kind == RemoteError::Kind::TimedOut)
            outcome.failure =
                error->message + QStringLiteral("：联系人已同步，日历没有更新完，下次同步时补上。");
        else if (error)
            outcome.failure = QStringLiteral("日历同步中断：") + error->message;
        outcome.ok = error == nullptr;
        return outcome;
    };
    const auto cancelled = [&]() {
        return control.cancelled && control.cancelled();
    };
    RemoteError cancel{RemoteError::Kind::Cancelled, 0, QStringLiteral("已取消。")};

    int done = 0;
    const int total = static_cast<int>(events.size());
    for (const calendarexport::Event& event : events) {
        // Reports every 50th event before it is handled: 120 events give calls with 0, 50 and 100.
        if (control.progress && done % 50 == 0)
            control.progress(done, total, QStringLiteral("正在发送日历"));
        ++done;
        const QString hash = eventHash(event.lines);
        const auto old = sent.constFind(event.uid);
        if (old != sent.constEnd() && old->hash == hash)
            continue; // unchanged: stays as recorded
        if (cancelled())
            return finish(&cancel);
        // A known event keeps the href it was stored under; only a new one gets an href derived
        // from its UID.
        const QString href =
            old != sent.constEnd() ? old->href : hrefFor(calendar.url(), event.uid);
        const QByteArray body = calendarexport::calendarOf({event});
        QString ifMatch = old != sent.constEnd() ? old->etag : QString();
        Remote<QString> put = calendar.put(href, body, calendarType, ifMatch);
        if (!put.ok() && put.error.kind == RemoteError::Kind::PreconditionFailed) {
            // The calendar is written from this side only: an event changed there (or left
            // from a sync whose state was lost) is replaced as it now stands.
            RemoteError error;
            const std::optional<QString> etag = currentEtag(calendar, href, error);
            if (!etag)
                return finish(&error);
            // Tried just once more, with the etag fetched now; a second refusal ends the run below
            // like any other error.
            put = calendar.put(href, body, calendarType, *etag);
        }
        if (!put.ok())
            return finish(&put.error);
        // Without this the UID would be saved twice, with its old entry and its new one.
        sent.remove(event.uid);
        confirmed.append({event.uid, href, *put.value, hash});
        ++outcome.written;
    }
    // keys() returns a copy, so removing from sent does not disturb the loop.
    for (const QString& uid : sent.keys()) {
        if (wanted.contains(uid))
            continue;
        if (cancelled())
            return finish(&cancel);
        const EventState e = sent.value(uid);
        Remote<bool> removed = calendar.remove(e.href, e.etag);
        if (!removed.ok() && removed.error.kind == RemoteError::Kind::PreconditionFailed)
            removed = calendar.remove(e.href, QString());
        if (!removed.ok())
            return finish(&removed.error);
        sent.remove(uid);
        ++outcome.removed;
    }
    if (outcome.written == 0 && outcome.removed == 0) {
        outcome.ok = true;
        return outcome;
    }
    return finish(nullptr);
}

} // namespace davsync
