#include "cli/CliSupport.h"

#include <QCoreApplication>
#include <QMap>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    const QMap<QString, cli::Command> commands = {
        {QStringLiteral("dump"), &cli::dump},
        {QStringLiteral("bench-store"), &cli::benchStore},
        {QStringLiteral("new"), &cli::newDatabase},
        {QStringLiteral("tree"), &cli::tree},
    };
    if (args.isEmpty() || !commands.contains(args.first())) {
        cli::err(QStringLiteral("用法: quelmora-cli <命令> [参数]"));
        cli::err(QStringLiteral("  dump FILE.edb [--password-file F|-]   列出全部记录"));
        cli::err(QStringLiteral("  bench-store N [--encrypted]          测量记录库的速度"));
        cli::err(QStringLiteral("  new FILE.edb [--password-file F|-]    新建人际数据库"));
        cli::err(QStringLiteral("  tree FILE.edb [--password-file F|-]   打开数据库并列出人际树"));
        return 2;
    }
    const QString name = args.takeFirst();
    return commands.value(name)(args);
}
