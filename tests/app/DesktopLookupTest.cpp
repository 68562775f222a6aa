// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MimeApps.h"
#include "platform/StringArrayText.h"
#include "support/TestFiles.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// The favourites list as the settings tool prints it, read and written back.
TEST(StringArrayText, ReadsAndWritesTheSettingsToolsLists) {
    // An empty optional means the text was refused, which differs from an empty list: "@as []" and
    // "[]" are valid and hold nothing. A trailing comma, a missing comma, an open quote and an
    // error message are all refused.
    const struct {
        const char* text;
        std::optional<QStringList> items;
    } cases[] = {
        {"['firefox-esr.desktop', 'org.gnome.Nautilus.desktop']\n",
         QStringList{"firefox-esr.desktop", "org.gnome.Nautilus.desktop"}},
        {"@as []", QStringList()},
        {"[]", QStringList()},
        {R"(["it's.desktop", 'a\\b.desktop'])", QStringList{"it's.desktop", R"(a\b.desktop)"}},
        {"['a.desktop',]", std::nullopt},
        {"['a.desktop' 'b.desktop']", std::nullopt},
        {"['a.desktop", std::nullopt},
        {"No such schema “org.gnome.shell”", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto items = stringarraytext::parse(QString::fromUtf8(c.text));
        EXPECT_EQ(items, c.items);
        if (items) {
            // The round trip compares items and not text, since format may quote differently from
            // the input: "it's.desktop" came in double quotes and goes out in single ones.
            EXPECT_EQ(stringarraytext::parse(stringarraytext::format(*items)), items);
        }
    }
    EXPECT_EQ(stringarraytext::format({"it's.desktop"}), R"(['it\'s.desktop'])");
}

// Programs for a file type: entries that declare it, the user's added and default choices
// first, removed ones left out, hidden or missing entries never; a type no entry names has none.
TEST(MimeApps, ProgramsFollowTheEntriesAndTheUsersChoices) {
    const QString user = testfiles::homePath("user/applications");
    const QString system = testfiles::homePath("system/applications");
    const QString config = testfiles::homePath("config");
    for (const QString& folder : {user, system, config})
        ASSERT_TRUE(QDir().mkpath(folder));
    // Writes a minimal application entry; the extra lines decide which types it declares and
    // whether it is hidden.
    auto entry = [](const QString& path, const QString& extra) {
        testfiles::writeAll(path, ("[Desktop Entry]\nType=Application\nName=X\n" + extra).toUtf8());
    };
    entry(system + "/viewer.desktop", "Exec=viewer %f\nMimeType=image/png;text/plain;\n");
    entry(system + "/editor.desktop", "Exec=editor %f\nMimeType=text/plain;\n");
    entry(system + "/gone.desktop", "Exec=gone\nMimeType=text/csv;\nHidden=true\n");
    // Declares no type at all, so it can only be offered through the user's choice in
    // mimeapps.list.
    entry(user + "/mine.desktop", "Exec=mine %f\n");
    // The default line names one program that exists and one without an entry; the second must be
    // skipped. The removal takes viewer from image/png only, so it still counts for text/plain.
    testfiles::writeAll(config + "/mimeapps.list",
                        "[Default Applications]\ntext/plain=mine.desktop;missing.desktop;\n"
                        "[Removed Associations]\nimage/png=viewer.desktop;\n");
    const mimeapps::Folders folders{{config}, {user, system}};
    // The chosen default comes first although its entry names no type, then the two entries that
    // declare text/plain.
    EXPECT_EQ(mimeapps::programsFor("text/plain", folders),
              QStringList({"mine.desktop", "editor.desktop", "viewer.desktop"}));
    // viewer was the one entry declaring image/png, so its removal leaves nothing.
    EXPECT_TRUE(mimeapps::programsFor("image/png", folders).isEmpty());
    // The one entry for text/csv is hidden.
    EXPECT_TRUE(mimeapps::programsFor("text/csv", folders).isEmpty());

    const QString notes = testfiles::homePath("说明.txt");
    testfiles::writeAll(notes, "文字");
    // Here the type has to be found from the file itself; the text file leads to the text/plain
    // programs above.
    EXPECT_TRUE(mimeapps::anyProgramFor(notes, folders));
    const QString picture = testfiles::homePath("图.png");
    testfiles::writeAll(picture, QByteArray::fromHex("89504e470d0a1a0a"));
    // The picture has a type, but the list for image/png is empty after the removal.
    EXPECT_FALSE(mimeapps::anyProgramFor(picture, folders));
}

} // namespace
