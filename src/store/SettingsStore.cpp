// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/SettingsStore.h"

#include "store/NumberText.h"

#include <QDir>
#include <algorithm>

namespace {

// Translates between typed settings and the text kept in SET.INI in the program directory. Most
// accessors go through value() and setValue(), which fix the key to "setup" so that only the
// section varies; the recent list and the mail account keep several keys in one section and use
// ini_ directly. Getters interpret the stored text at each call, and unusable numbers there become
// defaults instead of errors.
const QString key = QStringLiteral("setup");

// setPageHidden follows hiddenWhenSet, but isPageHidden decides by page number. A new row with
// hiddenWhenSet true therefore also needs its own case there, or it reads back inverted.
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

// Null for a page outside the table; both callers test for it before using the section.
const PageFlag* flagOf(int page) {
    for (const PageFlag& f : pageFlags)
        if (f.page == page)
            return &f;
    return nullptr;
}

// A stored Windows colour value: clamped to the 32 bits such a value has (no undefined
// conversion of 1e300 or NaN), of which the colour uses the low 24.
int colourOf(const QString& text) {
    const double value = textToNumber(text);
    // Written as a negation so that NaN, which fails every comparison, gives 0 together with zero
    // and negative numbers.
    if (!(value > 0))
        return 0;
    // Clamping comes before the cast, masking after it: 4294967295 gives 16777215, and 33554432
    // (0x02000000) gives 0.
    return static_cast<int>(static_cast<quint32>(std::min(value, 4294967295.0)) & 0xFFFFFFu);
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
    return colourOf(value(QStringLiteral("color")));
}

bool SettingsStore::setInterfaceColour(int colour) {
    return setValue(QStringLiteral("color"), colour == 0 ? QString() : QString::number(colour));
}

int SettingsStore::chartColour() const {
    const QString text = value(QStringLiteral("ZZTcolor"));
    // The test looks at the whole number before masking, so a stored 33554432 passes and yields
    // black (0), while a stored 0 yields 255.
    return textToNumber(text) > 0 ? colourOf(text) : 255;
}

bool SettingsStore::setChartColour(int colour) {
    // A missing or 0 value reads as red, so black is written as the palette-relative black
    // 0x02000000, which the low 24 bits read back as black.
    const qint64 stored = colour == 0 ? 0x02000000 : colour;
    return setValue(QStringLiteral("ZZTcolor"), QString::number(stored));
}

QString SettingsStore::title() const {
    const QString name = value(QStringLiteral("name"));
    return name.isEmpty() ? defaultTitle() : name;
}

bool SettingsStore::setTitle(const QString& title) {
    return setValue(QStringLiteral("name"), title);
}

// Login and Remind store "1" to say no.
bool SettingsStore::showChooseAction() const {
    // Any non-empty text counts as no, even "0".
    return value(QStringLiteral("Login")).isEmpty();
}

bool SettingsStore::setShowChooseAction(bool show) {
    return setValue(QStringLiteral("Login"), show ? QString() : QStringLiteral("1"));
}

bool SettingsStore::remindAfterOpen() const {
    return value(QStringLiteral("Remind")).isEmpty();
}

bool SettingsStore::setRemindAfterOpen(bool remind) {
    return setValue(QStringLiteral("Remind"), remind ? QString() : QStringLiteral("1"));
}

QString SettingsStore::groups() const {
    // Cleaned on reading because setGroups stores the text as it was given.
    return normaliseGroups(value(QStringLiteral("group")));
}

bool SettingsStore::setGroups(const QString& groups) {
    return setValue(QStringLiteral("group"), groups);
}

QString SettingsStore::defaultDirectory() const {
    return value(QStringLiteral("contents"));
}

bool SettingsStore::setDefaultDirectory(const QString& directory) {
    return setValue(QStringLiteral("contents"), directory);
}

namespace {

const QString recentSection = QStringLiteral("recent");

QString recentKey(int slot) {
    return QStringLiteral("file%1").arg(slot + 1);
}

} // namespace

QStringList SettingsStore::recentDatabases() const {
    QStringList paths;
    for (int slot = 0; slot < recentLimit; ++slot) {
        const QString path = ini_.value(recentSection, recentKey(slot));
        // Empty slots and exact repeats are skipped, so gaps in the file close up and the list may
        // be shorter than recentLimit.
        if (!path.isEmpty() && !paths.contains(path))
            paths << path;
    }
    return paths;
}

bool SettingsStore::setRecentDatabases(const QStringList& paths) {
    bool ok = true;
    // All slots are written: past the end of a short list paths.value() gives an empty string,
    // which overwrites the older entry. The write stands before "&& ok" so that one failure does
    // not skip the remaining slots.
    for (int slot = 0; slot < recentLimit; ++slot)
        ok = ini_.setValue(recentSection, recentKey(slot), paths.value(slot)) && ok;
    return ok;
}

QStringList SettingsStore::withRecent(const QStringList& paths, const QString& path) {
    const QString clean = QDir::cleanPath(path);
    // A leading quote is refused as well; the caller gets its list back unchanged.
    if (clean.isEmpty() || clean != clean.trimmed() || clean.contains(u'\n') ||
        clean.contains(u'\r') || clean.startsWith(u'"'))
        return paths;
    QStringList result{clean};
    // Both sides are compared in cleaned form, so "/a/../b" counts as a mention of "/b"; entries
    // that stay keep their own spelling.
    for (const QString& other : paths)
        if (QDir::cleanPath(other) != clean && result.size() < recentLimit)
            result << other;
    return result;
}

int SettingsStore::syncTimeoutMinutes() const {
    const double minutes = textToNumber(value(QStringLiteral("SyncTimeout")));
    // The negated test also catches NaN. 0.5 and 1441 both give 10, while 1440 is accepted.
    if (!(minutes >= 1) || minutes > syncTimeoutMostMinutes)
        return syncTimeoutDefaultMinutes;
    // A fraction is cut off: 2.9 becomes 2.
    return static_cast<int>(minutes);
}

bool SettingsStore::setSyncTimeoutMinutes(int minutes) {
    if (minutes < 1 || minutes > syncTimeoutMostMinutes)
        return false;
    return setValue(QStringLiteral("SyncTimeout"), QString::number(minutes));
}

MailAccount SettingsStore::mailAccount() const {
    const QString mail = QStringLiteral("mail");
    // The order must match the fields of MailAccount; all six are strings, so a swap would still
    // compile.
    return {
        ini_.value(mail, QStringLiteral("name")),    ini_.value(mail, QStringLiteral("mail")),
        ini_.value(mail, QStringLiteral("pssword")), ini_.value(mail, QStringLiteral("Port")),
        ini_.value(mail, QStringLiteral("Servers")), ini_.value(mail, QStringLiteral("CAFile"))};
}

bool SettingsStore::setMailAccount(const MailAccount& account) {
    const QString mail = QStringLiteral("mail");
    // The pointers refer into `account` and are used only during this call. Every key is attempted
    // even after a failure, so false means that at least one write failed, not that all did.
    const std::pair<const char16_t*, const QString*> keys[] = {
        {u"name", &account.senderName},  {u"mail", &account.address},
        {u"pssword", &account.password}, {u"Port", &account.port},
        {u"Servers", &account.server},   {u"CAFile", &account.caFile}};
    bool ok = true;
    for (const auto& [key, text] : keys)
        ok = ini_.setValue(mail, QString::fromUtf16(key), *text) && ok;
    return ok;
}

bool SettingsStore::isPageHidden(int page) const {
    const PageFlag* f = flagOf(page);
    if (!f)
        return false;
    const QString v = value(QString::fromUtf16(f->section));
    // Page 4 is hidden by any text, page 5 by exactly "1"; the others are hidden by everything
    // except "1", including an empty value.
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
    // Hiding page 5 writes "1", hiding page 6 writes empty text, and showing page 6 writes "1".
    const bool setOne = f->hiddenWhenSet ? hidden : !hidden;
    return setValue(QString::fromUtf16(f->section), setOne ? QStringLiteral("1") : QString());
}

QString SettingsStore::normaliseGroups(const QString& text) {
    QString result = text;
    result.remove(u' ');
    // Tested on a copy, since `result` still needs its separators.
    if (QString(result).remove(u'、').isEmpty())
        return QString();
    // One pass only halves a run: four separators become two, then one. Afterwards at most one is
    // left at either end, so the single removals below suffice.
    while (result.contains(QStringLiteral("、、")))
        result.replace(QStringLiteral("、、"), QStringLiteral("、"));
    if (result.startsWith(u'、'))
        result.remove(0, 1);
    if (result.endsWith(u'、'))
        result.chop(1);
    return result;
}

// Names only the file, so the same message serves whichever setter returned false.
QString unsavedSettingsMessage(const SettingsStore& settings) {
    return QStringLiteral("设置未能保存：无法写入 %1。")
        .arg(QDir::toNativeSeparators(settings.path()));
}
