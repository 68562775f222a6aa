#pragma once

#include "platform/IniFile.h"

#include <QString>

// The user's choices in SET.INI: one section per setting with the single key "setup".
class SettingsStore {
public:
    explicit SettingsStore(const QString& programDirectory);

    static QString defaultTitle() { return QStringLiteral("Quelmora V2.2"); }

    QString value(const QString& section) const;
    bool setValue(const QString& section, const QString& text);
    IniFile& file() { return ini_; }

    // Interpretations of the stored texts.
    int interfaceColour() const; // 0 = traditional colours
    int chartColour() const;     // 0 stored means red (255)
    QString title() const;       // "Quelmora V2.2" when empty
    bool showChooseAction() const { return value(QStringLiteral("Login")).isEmpty(); }
    bool remindAfterOpen() const { return value(QStringLiteral("Remind")).isEmpty(); }
    QString groups() const { return normaliseGroups(value(QStringLiteral("group"))); }

    // Optional pages 4–9: each section has its own way of saying "hidden".
    static bool isOptionalPage(int page) { return page >= 4 && page <= 9; }
    bool isPageHidden(int page) const;
    bool setPageHidden(int page, bool hidden);

    // Spaces removed; only separators and blanks → empty; doubled "、" made single and one
    // leading and one trailing "、" dropped.
    static QString normaliseGroups(const QString& text);

private:
    IniFile ini_;
};
