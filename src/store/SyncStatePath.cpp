// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/SyncStatePath.h"

#include "store/CipherKey.h"
#include "store/RecordStore.h"
#include "store/TableFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace syncstate {

// Derives the state pair's path from the database's and puts that pair under a random key kept in
// the database's info values. keyState opens an older pair through openOlderForm, marks it,
// commits identity and key to the database, then re-keys the pair. Both tables share one store, so
// info calls act on whichever was selected last.
QString pathOf(const QString& databasePath) {
    const QFileInfo info(databasePath);
    QString name = info.fileName();
    // People.EDB gives People-同步.edb; a name without the ending is kept whole.
    if (name.endsWith(QStringLiteral(".edb"), Qt::CaseInsensitive))
        name.chop(4);
    return info.dir().filePath(name + QStringLiteral("-同步.edb"));
}

bool openOlderForm(RecordStore& store, const QString& path, const QString& password) {
    return store.openTable(path, alias(), password) ||
           (!password.isEmpty() && store.openTable(path, alias()));
}

bool keyState(RecordStore& store, const QString& databaseAlias, const QString& databasePath,
              const QString& password) {
    if (!store.selectTable(databaseAlias))
        return false;
    // A stored key ends the work even if an earlier run stopped before re-keying; that pair still
    // has its older form.
    if (!store.tableInfo(info::stateKey).isEmpty())
        return true;
    const QString path = pathOf(databasePath);
    QString identity = store.tableInfo(info::identity);
    if (identity.isEmpty())
        identity = QUuid::createUuid().toString(QUuid::WithoutBraces);
    store.closeTable(alias());
    const bool older =
        tablefiles::exists(TablePaths::of(path)) && openOlderForm(store, path, password);
    if (older) {
        // The pair is marked as this database's before the database names its key: an older
        // pair found beside a keyed database is taken only with this mark.
        const QString marked = store.tableInfo(info::identity);
        store.selectTable(databaseAlias);
        // With the pair marked A and no identity in the database, the fresh B is dropped for A,
        // and the mark needs no rewriting.
        if (!marked.isEmpty() && store.tableInfo(info::identity).isEmpty())
            identity = marked; // marked by a carry-over cut short
        store.selectTable(alias());
        if (marked != identity && !store.writeTableInfo(info::identity, identity)) {
            store.closeTable(alias());
            store.selectTable(databaseAlias);
            return false;
        }
    }
    const QByteArray key = cipherkey::newRawKey();
    store.selectTable(databaseAlias);
    bool ok;
    {
        RecordStore::Action action(store);
        ok = (!store.tableInfo(info::identity).isEmpty() ||
              store.writeTableInfo(info::identity, identity)) &&
             store.writeTableInfo(info::stateKey, QString::fromLatin1(key)) && action.commit();
    }
    // Re-keyed only after the commit: the key exists nowhere else, so a pair re-keyed earlier
    // could become unopenable if the commit failed.
    if (ok && older)
        ok = store.selectTable(alias()) && store.setRawKey(key);
    store.closeTable(alias());
    store.selectTable(databaseAlias);
    return ok;
}

} // namespace syncstate
