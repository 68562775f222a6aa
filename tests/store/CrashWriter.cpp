// SPDX-License-Identifier: GPL-3.0-or-later
// Rewrites every record of a table again and again, each round as one action over both files,
// until it is killed.
#include "store/RecordStore.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    RecordStore store;
    if (argc < 2 || !store.openTable(QString::fromLocal8Bit(argv[1]), QStringLiteral("c")))
        return 1;
    std::puts("ready");
    std::fflush(stdout);
    for (int round = store.readInt(QStringLiteral("数量")) + 1;; ++round) {
        RecordStore::Action action(store);
        for (store.goToFirst(); !store.atEnd(); store.skipRecord())
            if (!store.writeFields({{QStringLiteral("数量"), round},
                                    {QStringLiteral("备注"), QStringLiteral("第%1轮").arg(round)}}))
                return 1;
        if (!action.commit())
            return 1;
    }
}
