#include "cli/OpenAsProgram.h"

#include "cli/CliSupport.h"
#include "platform/ProgramDirectory.h"
#include "store/ContactDatabase.h"
#include "store/SettingsStore.h"
#include "tree/TreeEditing.h"
#include "tree/TreeTable.h"

namespace cli {

int openAsProgram(ContactDatabase& db, QStringList& args, int argumentCount, const QString& usage,
                  QString* password) {
    const std::optional<QString> given = takePassword(args);
    if (!given)
        return 2;
    if (args.size() != argumentCount) {
        err(QStringLiteral("用法: quelmora-cli ") + usage);
        return 2;
    }
    const QStringList groups =
        treetable::defaultGroupList(SettingsStore(programDirectory()).groups());
    if (!treeedit::openDatabase(db, args.first(), *given, groups)) {
        err(db.openFailureMessage(args.first()));
        return 1;
    }
    if (password)
        *password = *given;
    return 0;
}

} // namespace cli
