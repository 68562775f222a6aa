// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliSupport.h"
#include "platform/ProgramDirectory.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMap>
#include <csignal>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace {

// Qt's own diagnostics are for developers; the tool's user gets only its messages on standard
// error (and Qt's critical ones). QUELMORA_QT_MESSAGES=1 lets them all through.
void quietQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // Read once, at the first message; a later change of the variable has no effect in this
    // process.
    static const bool all = qEnvironmentVariableIntValue("QUELMORA_QT_MESSAGES") == 1;
    // Debug, info and warning messages end here. Fatal ones must pass, because Qt ends the program
    // after the handler returns and the text would be lost.
    if (!all && type != QtCriticalMsg && type != QtFatalMsg)
        return;
    // Formatting through Qt keeps a message pattern set in the environment working.
    const QByteArray line = qFormatLogMessage(type, context, text).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
}

} // namespace

// Sets up the process, creates the one Qt application object, then looks the command up in a table
// and returns its result as the exit code. The order matters: the signal and the file mask are set
// before a command can write a file, and the display variables before the application object that
// reads them.
int main(int argc, char* argv[]) {
    // A full file-size limit makes a write fail (and the command undo itself) instead of
    // killing the tool in the middle of it.
    std::signal(SIGXFSZ, SIG_IGN);
    // Every file the program makes holds private records: readable by its owner only.
    ::umask(077);
    // Printing draws text and pictures: it needs the font machinery, not a display.
    const bool draws = argc > 1 && (std::strcmp(argv[1], "print") == 0 ||
                                    std::strcmp(argv[1], "print-pictures") == 0);
    // Holds either kind of application through the common base. It is declared at this level so
    // that the object outlives both branches and still exists while the command runs.
    std::unique_ptr<QCoreApplication> app;
    // Installed before the application object is made, so that messages from its construction are
    // filtered too.
    qInstallMessageHandler(quietQtMessages);
    // The decision uses the raw argv, since arguments() needs an application object. "print" gets
    // the GUI kind, "tree" the core kind. A new command that draws text must be added to the test
    // above, as fonts are not available under a plain QCoreApplication.
    if (draws) {
        // A platform chosen by the user is kept, and an empty value counts as none. It has to be
        // set now, because the platform plugin is loaded while QGuiApplication is constructed.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // The display machinery wants a runtime folder; without a usable one in the session,
        // the private one the program keeps its sockets in (never a shared /tmp name).
        const QString runtime = privateRuntimeFolder();
        // Left alone when the session's folder is already the one to use. The path is encoded as a
        // file name because the environment takes bytes, not a QString.
        if (qEnvironmentVariable("XDG_RUNTIME_DIR") != runtime)
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    // Drops the program's own name, so that the command comes first.
    QStringList args = QCoreApplication::arguments().mid(1);
    // Each command takes the remaining arguments and returns an exit code. A new command needs an
    // entry here to be found and a line in the help below to be seen. Names must differ: of two
    // equal ones the later entry would replace the earlier without a message.
    const QMap<QString, cli::Command> commands = {
        {QStringLiteral("dump"), &cli::dump},
        {QStringLiteral("bench-store"), &cli::benchStore},
        {QStringLiteral("sample"), &cli::sample},
        {QStringLiteral("lunar"), &cli::lunarDate},
        {QStringLiteral("new"), &cli::newDatabase},
        {QStringLiteral("tree"), &cli::tree},
        {QStringLiteral("add"), &cli::addItem},
        {QStringLiteral("rename"), &cli::renameItem},
        {QStringLiteral("delete"), &cli::deleteItem},
        {QStringLiteral("copy-paste"), &cli::copyPaste},
        {QStringLiteral("cut-paste"), &cli::cutPaste},
        {QStringLiteral("set"), &cli::setField},
        {QStringLiteral("evaluate"), &cli::evaluate},
        {QStringLiteral("social"), &cli::social},
        {QStringLiteral("advice"), &cli::adviceFor},
        {QStringLiteral("levels"), &cli::levelRows},
        {QStringLiteral("reminders"), &cli::reminderLists},
        {QStringLiteral("plans"), &cli::planLists},
        {QStringLiteral("add-plan"), &cli::addPlan},
        {QStringLiteral("customer"), &cli::customer},
        {QStringLiteral("search"), &cli::searchContacts},
        {QStringLiteral("bench-search"), &cli::benchSearch},
        {QStringLiteral("import-csv"), &cli::importCsv},
        {QStringLiteral("import-xls"), &cli::importXls},
        {QStringLiteral("export-csv"), &cli::exportCsv},
        {QStringLiteral("export-xls"), &cli::exportXls},
        {QStringLiteral("import-vcard"), &cli::importVcard},
        {QStringLiteral("export-vcard"), &cli::exportVcard},
        {QStringLiteral("export-ical"), &cli::exportIcal},
        {QStringLiteral("print"), &cli::printPerson},
        {QStringLiteral("print-pictures"), &cli::printPictures},
        {QStringLiteral("mail"), &cli::mail},
        {QStringLiteral("duplicates"), &cli::findDuplicates},
        {QStringLiteral("merge"), &cli::mergePersons},
        {QStringLiteral("copy-to"), &cli::copyTo},
        {QStringLiteral("sync"), &cli::syncDatabase},
        {QStringLiteral("password"), &cli::changePassword},
    };
    // The empty list is tested first, as first() must not be called on it. A missing and an
    // unknown command are treated alike, before any database is opened.
    if (args.isEmpty() || !commands.contains(args.first())) {
        // The help goes to the error output, so a script that reads the results of a mistyped
        // command gets no help text as data.
        cli::err(QStringLiteral("用法: quelmora-cli <命令> [参数]"));
        cli::err(QStringLiteral("  dump FILE.edb [--password-file F|-]   列出全部记录"));
        cli::err(QStringLiteral("  bench-store N [--encrypted]          测量记录库的速度"));
        cli::err(QStringLiteral("  sample FILE.edb N [--every-item] [--password-file F|-]   生成含 "
                                "N 个示例人员的数据库"));
        cli::err(QStringLiteral("  lunar YYYY-MM-DD                      农历、生肖与星座"));
        // The command also takes --force, without which it refuses to replace a database that is
        // already there.
        cli::err(QStringLiteral("  new FILE.edb [--password-file F|-]    新建人际数据库"));
        cli::err(QStringLiteral("  tree FILE.edb [--password-file F|-]   打开数据库并列出人际树"));
        cli::err(QStringLiteral(
            "  add FILE PARENT-INDEX male|female|group NAME   添加子级项目（-1 为顶级）"));
        cli::err(QStringLiteral("  rename FILE INDEX NAME                重命名"));
        cli::err(QStringLiteral("  delete FILE INDEX                     删除此项及子项"));
        // For cut-paste TO counts without the cut branch: after cutting the items 2 and 3, the
        // item that was at 5 is given as 3. For copy-paste it is still 5.
        cli::err(QStringLiteral(
            "  copy-paste|cut-paste FILE FROM TO before|after|child   复制或剪切后粘贴"));
        cli::err(
            QStringLiteral("  set FILE INDEX FIELD VALUE            写入此人每个项目的一个字段"));
        cli::err(QStringLiteral("  evaluate FILE INDEX                   此人能量与交往受益"));
        cli::err(QStringLiteral("  social FILE                           社会关系能量汇总"));
        cli::err(QStringLiteral("  advice FILE DIRECTION                 发展意向 0–5 的交往建议"));
        cli::err(QStringLiteral("  levels FILE DIRECTION                 人员交往级别设置的各行"));
        cli::err(
            QStringLiteral("  reminders FILE [--today YYYY-MM-DD]   今日的交往、事务与生日提醒"));
        cli::err(
            QStringLiteral("  plans FILE INDEX                      此人的当前计划与历史计划"));
        cli::err(QStringLiteral("  add-plan FILE INDEX DATE SUBJECT CONTENT STRATEGY ADVANCE DELAY "
                                "STATUS [--anniversary] [--history]   新增计划"));
        cli::err(QStringLiteral(
            "  customer FILE INDEX                   此人的客户类别、评估、商品与订单"));
        // SCOPE is one of the scope names in full, such as 搜索全部. KEYWORD is a single argument, so
        // one with blanks needs quotes in the shell.
        cli::err(QStringLiteral("  search FILE SCOPE KEYWORD             按关键字搜索人员"));
        // Works on a generated database in a temporary folder, so it takes a number and no file.
        cli::err(QStringLiteral("  bench-search N                        测量 N 人时的搜索速度"));
        cli::err(QStringLiteral("  import-csv FILE CSV                   导入CSV通讯簿"));
        cli::err(QStringLiteral("  import-xls FILE XLS|XLSX              导入Excel名单"));
        cli::err(
            QStringLiteral("  export-csv FILE OUT --items 姓名,… --scope 3,6-10,…|--scope-file F "
                           "[--encoding gb18030|utf-8]   导出CSV文件"));
        cli::err(
            QStringLiteral("  export-xls FILE OUT.xls|OUT.xlsx --items … --scope …|--scope-file F"
                           "   导出EXCEL"));
        cli::err(QStringLiteral("  import-vcard FILE VCF                 导入vCard名片"));
        cli::err(QStringLiteral("  export-vcard FILE OUT.vcf --scope 3,6-10,… [--vcard-version "
                                "4.0|3.0]   导出vCard"));
        cli::err(QStringLiteral("  export-ical FILE OUT.ics [--years N] [--today YYYY-MM-DD]   "
                                "导出计划与生日日历"));
        cli::err(QStringLiteral("  print FILE INDEX --items 出生日,爱好,… --pdf OUT.pdf "
                                "[--today YYYY-MM-DD]   打印此人资料到PDF"));
        cli::err(QStringLiteral(
            "  print-pictures FILE INDEX --pick 1,3,4 --pdf OUT.pdf   打印此人图片到PDF"));
        cli::err(
            QStringLiteral("  mail FILE --scope 项目编号,… --subject S --body-file F [--attach F]… "
                           "[--both] [--ca-file F] [--password-file F|-] [--pause-seconds N]"
                           "   邮件群发，每个收件人一行结果"));
        cli::err(QStringLiteral("  duplicates FILE                       查找重复人员，每人一行"));
        cli::err(QStringLiteral(
            "  merge FILE N1 N2…                     把项目编号 N2… 的人员合并到 N1"));
        cli::err(
            QStringLiteral("  copy-to FILE_A INDEX FILE_B TARGET before|after|child "
                           "[--password-file F|-] [--password-file-b F|-]   复制到另一数据库"));
        // Here --password-file is the server's password, while for `new` and `tree` it is the
        // database's; that one has its own option in this command. The URL and user can be left
        // out once the database has an account stored.
        cli::err(
            QStringLiteral("  sync FILE [--url URL --user U --password-file F|-] [--ca-file F] "
                           "[--allow-deletions] [--db-password-file F|-] [--rebuild-state]   "
                           "与CardDAV/CalDAV服务器同步"));
        cli::err(QStringLiteral("  password FILE [--password-file F|-] --new-password-file F|-   "
                                "改数据库密码"));
        // The same code as the commands' own usageError, so a script sees one value for a wrong
        // call wherever it is noticed.
        return 2;
    }
    // Takes the name out of the list, so that each command finds its own first argument at index
    // 0.
    const QString name = args.takeFirst();
    // The check above guarantees an entry; for an unknown name value() would give a null pointer
    // to call. The command gets its own copy of the list and may remove options from it.
    return commands.value(name)(args);
}
