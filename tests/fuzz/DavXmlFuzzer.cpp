// SPDX-License-Identifier: GPL-3.0-or-later
// WebDAV answers from any bytes: reading never crashes, refuses with a reason or gives
// responses within the limits.
#include "FuzzInput.h"
#include "sync/DavXml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    davsync::davxml::Limits limits;
    limits.depth = 1 + input.byte() % 40;
    limits.textBytes = 16 + input.byte() * 16; // small, so that the limits are met too
    const QByteArray bytes = input.bytes(size);
    QString error;
    const std::optional<davsync::davxml::Multistatus> m =
        davsync::davxml::parseMultistatus(bytes, &error, limits);
    if (!m)
        require(!error.isEmpty());
    if (m) {
        for (const davsync::davxml::Response& r : m->responses) {
            require(r.data.size() <= limits.textBytes * 3);
            require(r.hasData || r.data.isEmpty());
            require(!(r.tooLarge && r.hasData)); // a response too large is left without data
            require(r.status == 0 || (r.status >= 100 && r.status <= 999));
        }
    }
    davsync::davxml::namesPrecondition(bytes, davsync::davxml::dav,
                                       QLatin1String("valid-sync-token"));
    return 0;
}
