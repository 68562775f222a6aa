// SPDX-License-Identifier: GPL-3.0-or-later
// WebDAV answers from any bytes: reading never crashes, refuses with a reason or gives
// responses within the limits. The whole input is the answer, so that real answers serve as
// seeds; its first two bytes also pick small limits for a second reading.
#include "FuzzInput.h"
#include "sync/DavXml.h"

namespace {

using namespace davsync::davxml;

void read(const QByteArray& bytes, const Limits& limits) {
    QString error;
    const std::optional<Multistatus> m = parseMultistatus(bytes, &error, limits);
    if (!m) {
        require(!error.isEmpty());
        return;
    }
    for (const Response& r : m->responses) {
        require(r.data.size() <= limits.textBytes * 3);
        require(r.hasData || r.data.isEmpty());
        require(!(r.tooLarge && r.hasData)); // a response too large is left without data
        require(r.status == 0 || (r.status >= 100 && r.status <= 999));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    FuzzInput input(data, size);
    Limits small;
    small.depth = 1 + input.byte() % 40;
    small.textBytes = 16 + input.byte() * 16; // small, so that the limits are met too
    read(bytes, small);
    read(bytes, Limits{});
    (void)namesPrecondition(bytes, dav, QLatin1String("valid-sync-token"));
    (void)namesPrecondition(bytes, carddav, QLatin1String("max-resource-size"));
    (void)hrefPath(QString::fromUtf8(bytes.left(2048)));
    return 0;
}
