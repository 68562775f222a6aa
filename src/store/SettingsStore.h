// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/IniFile.h"

#include <QString>
#include <QStringList>

// The outgoing mail account as SET.INI keeps it (section "mail").
struct MailAccount {
    QString senderName; // name
    QString address;    // mail
    QString password;   // pssword
    QString port;       // Port
    QString server;     // Servers
    QString caFile;     // CAFile: certificates trusted besides the system's (may be empty)
};

// The user's choices in SET.INI: one section per setting with the single key "setup", and the
// section "mail". Section names and how each value is spelled stay in this class; every setter
// returns false when the file could not be written.
class SettingsStore {
public:
    explicit SettingsStore(const QString& programDirectory);

    static QString defaultTitle() { return QStringLiteral("Quelmora V2.2"); }
    const QString& path() const { return ini_.path(); }
    IniFile& file() { return ini_; }

    int interfaceColour() const; // 0 = traditional colours
    [[nodiscard]] bool setInterfaceColour(int colour);
    int chartColour() const; // 0 stored means red (255)
    [[nodiscard]] bool setChartColour(int colour);
    QString title() const; // "Quelmora V2.2" when none is stored
    // An empty title goes back to the default.
    [[nodiscard]] bool setTitle(const QString& title);
    bool showChooseAction() const;
    [[nodiscard]] bool setShowChooseAction(bool show);
    bool remindAfterOpen() const;
    [[nodiscard]] bool setRemindAfterOpen(bool remind);
    QString groups() const; // normalised; empty for the default groups
    [[nodiscard]] bool setGroups(const QString& groups);
    QString defaultDirectory() const; // empty: Documents/Quelmora
    [[nodiscard]] bool setDefaultDirectory(const QString& directory);
    // The databases opened last, newest first (at most recentLimit), kept in the section
    // "recent" as file1 … file5.
    static constexpr int recentLimit = 5;
    QStringList recentDatabases() const;
    [[nodiscard]] bool setRecentDatabases(const QStringList& paths);
    // `paths` with `path` put first: an earlier mention of the same file goes, the oldest
    // beyond the limit too. A path an INI line cannot hold (a line break, blanks at either end)
    // is not remembered.
    static QStringList withRecent(const QStringList& paths, const QString& path);
    // The time limit of one sync run in minutes (section "SyncTimeout"): 10 when none or no
    // valid one is stored, at most syncTimeoutMostMinutes.
    static constexpr int syncTimeoutDefaultMinutes = 10;
    static constexpr int syncTimeoutMostMinutes = 24 * 60;
    int syncTimeoutMinutes() const;
    // A value out of 1 … syncTimeoutMostMinutes is refused (false, nothing written).
    [[nodiscard]] bool setSyncTimeoutMinutes(int minutes);
    MailAccount mailAccount() const;
    [[nodiscard]] bool setMailAccount(const MailAccount& account);

    // Optional pages 4–9: each section has its own way of saying "hidden".
    static bool isOptionalPage(int page) { return page >= 4 && page <= 9; }
    bool isPageHidden(int page) const;
    [[nodiscard]] bool setPageHidden(int page, bool hidden);

    // Spaces removed; only separators and blanks → empty; doubled "、" made single and one
    // leading and one trailing "、" dropped.
    static QString normaliseGroups(const QString& text);

private:
    QString value(const QString& section) const;
    bool setValue(const QString& section, const QString& text);

    IniFile ini_;
};

// What the user is told when a setting could not be written.
QString unsavedSettingsMessage(const SettingsStore& settings);
