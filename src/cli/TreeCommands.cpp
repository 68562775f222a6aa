#include "cli/CliSupport.h"
#include "platform/ProgramDirectory.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "store/SettingsStore.h"
#include "tree/SubtreeClipboard.h"
#include "tree/TreeEditing.h"
#include "tree/TreeTable.h"

#include <QMap>
#include <QTemporaryDir>

namespace {

QStringList configuredGroups() {
    return treetable::defaultGroupList(SettingsStore(programDirectory()).groups());
}

// Opens FILE (first argument) the way the program does, with its clipboard work table in a
// folder of its own so that a running program's clipboard is never touched.
class EditSession {
public:
    bool open(QStringList& args, int argumentCount, const QString& usage) {
        const std::optional<QString> password = cli::takePassword(args);
        if (!password)
            return false;
        if (args.size() != argumentCount) {
            cli::err(QStringLiteral("用法: quelmora-cli ") + usage);
            return false;
        }
        if (!treeedit::openDatabase(db, args.first(), *password, configuredGroups()) ||
            !db.createWorkTables()) {
            cli::err(QStringLiteral("无法打开数据库：") + args.first());
            return false;
        }
        return true;
    }
    bool validIndex(const QString& text, int& index, int lowest = 0) {
        bool ok = false;
        index = text.toInt(&ok);
        store.selectTable(ContactDatabase::alias());
        if (!ok || index < lowest || index >= store.recordCount()) {
            cli::err(QStringLiteral("没有这个项目索引：") + text);
            return false;
        }
        return true;
    }

    QTemporaryDir work;
    RecordStore store;
    ContactDatabase db{store, work.path()};
};

int pasteCommand(QStringList args, bool cut) {
    EditSession s;
    const QString usage =
        QStringLiteral("%1 FILE FROM-INDEX TO-INDEX before|after|child")
            .arg(cut ? QStringLiteral("cut-paste") : QStringLiteral("copy-paste"));
    int from = 0, to = 0;
    if (!s.open(args, 4, usage) || !s.validIndex(args[1], from))
        return 2;
    const QMap<QString, SubtreeClipboard::Mode> modes = {
        {QStringLiteral("before"), SubtreeClipboard::Mode::Before},
        {QStringLiteral("after"), SubtreeClipboard::Mode::After},
        {QStringLiteral("child"), SubtreeClipboard::Mode::Child}};
    if (!modes.contains(args[3])) {
        cli::err(QStringLiteral("用法: quelmora-cli ") + usage);
        return 2;
    }
    SubtreeClipboard clipboard(s.db);
    if (cut) {
        if (!clipboard.cutBranch(from).has_value()) {
            cli::err(QStringLiteral("唯一的顶级项目不能剪切。"));
            return 1;
        }
    } else {
        clipboard.copyBranch(from);
    }
    // For a cut the target counts in the tree as it stands after the cut.
    if (!s.validIndex(args[2], to))
        return 2;
    clipboard.pasteBranch(modes.value(args[3]), to);
    return 0;
}

} // namespace

namespace cli {

// Adds an item as the last child of PARENT-INDEX (-1: a new top-level item).
int addItem(QStringList args) {
    EditSession s;
    int parent = 0;
    const QMap<QString, int> kinds = {{QStringLiteral("male"), contact::MaleIcon},
                                      {QStringLiteral("female"), contact::FemaleIcon},
                                      {QStringLiteral("group"), contact::GroupIcon}};
    if (!s.open(args, 4, QStringLiteral("add FILE PARENT-INDEX male|female|group NAME")))
        return 2;
    if (args[1] != QStringLiteral("-1") && !s.validIndex(args[1], parent))
        return 2;
    if (args[1] == QStringLiteral("-1"))
        parent = -1;
    if (!kinds.contains(args[2])) {
        err(QStringLiteral("种类只能是 male、female 或 group：") + args[2]);
        return 2;
    }
    // As a name typed for a new item: blanks removed, nothing left means "未命名".
    QString name = args[3];
    name.remove(u' ');
    if (name.isEmpty())
        name = QStringLiteral("未命名");
    const treeedit::Placement place = treeedit::lastChildOf(s.db, parent);
    const int number =
        treeedit::insertItemRecord(s.db, name, place.position, place.parent, kinds.value(args[2]));
    if (parent >= 0) { // as the tree's expand handler records the opened parent
        s.store.selectTable(ContactDatabase::alias());
        treetable::recordExpansion(s.store, parent, true);
    }
    out(QStringLiteral("项目索引=%1 项目编号=%2").arg(place.position).arg(number));
    return 0;
}

int renameItem(QStringList args) {
    EditSession s;
    int index = 0;
    if (!s.open(args, 3, QStringLiteral("rename FILE INDEX NAME")) || !s.validIndex(args[1], index))
        return 2;
    treeedit::renameItem(s.db, index, args[2]);
    return 0;
}

int deleteItem(QStringList args) {
    EditSession s;
    int index = 0;
    if (!s.open(args, 2, QStringLiteral("delete FILE INDEX")) || !s.validIndex(args[1], index))
        return 2;
    treeedit::deleteSubtree(s.db, index);
    return 0;
}

int copyPaste(QStringList args) {
    return pasteCommand(args, false);
}
int cutPaste(QStringList args) {
    return pasteCommand(args, true);
}

// A new database as the program creates one: "我" and the default groups of the settings.
int newDatabase(QStringList args) {
    const std::optional<QString> password = takePassword(args, false);
    if (!password)
        return 2;
    if (args.size() != 1) {
        err(QStringLiteral("用法: quelmora-cli new FILE.edb [--password-file F|-]"));
        return 2;
    }
    RecordStore store;
    ContactDatabase db(store, programDirectory());
    if (!treeedit::createDatabase(db, args.first(), configuredGroups()) ||
        !db.setPassword(*password)) {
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
    if (!treeedit::openDatabase(db, args.first(), *password, configuredGroups())) {
        err(QStringLiteral("无法打开数据库：") + args.first());
        return 1;
    }
    for (const QString& line : treetable::describeTree(store))
        out(line);
    db.close();
    return 0;
}

} // namespace cli
