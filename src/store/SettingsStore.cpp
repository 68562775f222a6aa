#include "store/SettingsStore.h"

#include "store/NumberText.h"

#include <QDir>

namespace {

const QString key = QStringLiteral("setup");

struct PageFlag {
    int page;
    const char16_t* section;
    bool hiddenWhenSet; // true: "1" hides the page; false: "1" shows it
};

// 打印 is written as "Print" and read as "print": the names do not depend on case.
constexpr PageFlag pageFlags[] = {
    {4, u"interpersonal", true}, {5, u"customers", true}, {6, u"search", false},
    {7, u"setup", false},        {8, u"Print", false},    {9, u"tool", false},
};

const PageFlag* flagOf(int page) {
    for (const PageFlag& f : pageFlags)
        if (f.page == page)
            return &f;
    return nullptr;
}

} // namespace

SettingsStore::SettingsStore(const QString& programDirectory)
    : ini_(QDir(programDirectory).filePath(QStringLiteral("SET.INI"))) {}

QString SettingsStore::value(const QString& section) const {
    return ini_.value(section, key);
}

bool SettingsStore::setValue(const QString& section, const QString& text) {
    return ini_.setValue(section, key, text);
}

int SettingsStore::interfaceColour() const {
    return static_cast<int>(textToNumber(value(QStringLiteral("color"))));
}

int SettingsStore::chartColour() const {
    const int colour = static_cast<int>(textToNumber(value(QStringLiteral("ZZTcolor"))));
    return colour == 0 ? 255 : colour;
}

QString SettingsStore::title() const {
    const QString name = value(QStringLiteral("name"));
    return name.isEmpty() ? defaultTitle() : name;
}

bool SettingsStore::isPageHidden(int page) const {
    const PageFlag* f = flagOf(page);
    if (!f)
        return false;
    const QString v = value(QString::fromUtf16(f->section));
    if (page == 4)
        return !v.isEmpty();
    if (page == 5)
        return v == QStringLiteral("1");
    return v != QStringLiteral("1");
}

bool SettingsStore::setPageHidden(int page, bool hidden) {
    const PageFlag* f = flagOf(page);
    if (!f)
        return false;
    const bool setOne = f->hiddenWhenSet ? hidden : !hidden;
    return setValue(QString::fromUtf16(f->section), setOne ? QStringLiteral("1") : QString());
}

QString SettingsStore::normaliseGroups(const QString& text) {
    QString result = text;
    result.remove(u' ');
    if (QString(result).remove(u'、').isEmpty())
        return QString();
    while (result.contains(QStringLiteral("、、")))
        result.replace(QStringLiteral("、、"), QStringLiteral("、"));
    if (result.startsWith(u'、'))
        result.remove(0, 1);
    if (result.endsWith(u'、'))
        result.chop(1);
    return result;
}
