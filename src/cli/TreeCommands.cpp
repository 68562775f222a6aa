#include "app/SettingsStore.h"
#include "cli/CliSupport.h"
#include "platform/ProgramDirectory.h"
#include "store/ContactDatabase.h"
#include "store/RecordStore.h"
#include "tree/TreeTable.h"

namespace {

QStringList configuredGroups() {
    return treetable::defaultGroupList(SettingsStore(programDirectory()).groups());
}

} // namespace

namespace cli {

// A new database as the program creates one: "我" and the default groups of the settings.
int newDatabase(QStringList args) {
    const std::optional<QString> passwordFile = takeOption(args, QStringLiteral("--password-file"));
    if (args.size() != 1) {
        err(QStringLiteral("用法: quelmora-cli new FILE.edb [--password-file F|-]"));
        return 2;
    }
    QString password;
    if (passwordFile) {
        const auto read = readPasswordFile(*passwordFile);
        if (!read) {
            err(QStringLiteral("无法读取密码文件：") + *passwordFile);
            return 2;
        }
        password = *read;
    }
    RecordStore store;
    ContactDatabase db(store, programDirectory());
    if (!db.createNew(args.first(), configuredGroups()) || !db.setPassword(password)) {
        err(QStringLiteral("无法建立数据库：") + args.first());
        return 1;
    }
    db.close();
    return 0;
}

// Opens a database as the program does (upgrade, rewrite in tree order) and prints its tree.
int tree(QStringList args) {
    const std::optional<QString> password = takePassword(args);
    if (!password)
        return 2;
    if (args.size() != 1) {
        err(QStringLiteral("用法: quelmora-cli tree FILE.edb [--password-file F|-]"));
        return 2;
    }
    RecordStore store;
    ContactDatabase db(store, programDirectory());
    if (!db.open(args.first(), *password, configuredGroups())) {
        err(QStringLiteral("无法打开数据库：") + args.first());
        return 1;
    }
    const auto items = treetable::readItems(store);
    const std::vector<int> parents = treetable::parentPositions(items);
    std::vector<int> depth(items.size(), 0);
    for (std::size_t k = 0; k < items.size(); ++k) {
        const int parent = parents[k];
        depth[k] = parent < 0 ? 0 : depth[static_cast<std::size_t>(parent)] + 1;
        out(QString(depth[k] * 2, u' ') + QStringLiteral("%1 %2 %3 %4")
                                              .arg(items[k].index)
                                              .arg(items[k].number)
                                              .arg(items[k].icon)
                                              .arg(items[k].name));
    }
    db.close();
    return 0;
}

} // namespace cli
