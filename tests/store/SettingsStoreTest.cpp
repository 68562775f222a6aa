// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/SettingsStore.h"
#include "platform/ProgramDirectory.h"
#include "support/TestFiles.h"

#include <QStringDecoder>
#include <gtest/gtest.h>

namespace {

// Checks how INI files are read and rewritten, and what the settings stored in them mean. The
// IniFile tests put exact bytes on disk, read values and, in most cases, change one, then compare
// the file or read it again, so untouched lines and the encoding are covered as well. The
// SettingsStore tests place raw values through settings.file() and ask for their meaning. Asking a
// second object on the same directory shows that a value has reached the disk and is not just
// remembered.
TEST(IniFile, WindowsProfileRules) {
    const QString path = testfiles::homePath("SET.INI");
    testfiles::writeAll(
        path, "; comment\r\n[Print]\r\nsetup = 1 \r\n[mail]\r\nName=\"张三\"\r\n[empty]\r\n");
    IniFile ini(path);
    EXPECT_EQ(ini.value("print", "SETUP"), "1");
    EXPECT_EQ(ini.value("MAIL", "name"), "张三");
    // A missing key and a missing section both read as empty, the same as a key with an empty
    // value.
    EXPECT_EQ(ini.value("mail", "absent"), "");
    EXPECT_EQ(ini.value("absent", "setup"), "");
    // Replacing a value rewrites the line with the key as passed, so setup becomes Setup, while
    // the header keeps its own spelling [Print]. An empty value leaves the line in place as
    // "Setup=" and does not remove the key.
    ASSERT_TRUE(ini.setValue("PRINT", "Setup", ""));
    ASSERT_TRUE(ini.setValue("empty", "setup", "x"));
    // A section not yet in the file is added at the end. The comment line and the quoted name must
    // come through unchanged.
    ASSERT_TRUE(ini.setValue("新节", "setup", "值"));
    const QString text = QString::fromUtf8(testfiles::readAll(path));
    EXPECT_EQ(text, "; "
                    "comment\r\n[Print]\r\nSetup=\r\n[mail]\r\nName=\"张三\"\r\n[empty]\r\nsetup="
                    "x\r\n[新节]\r\nsetup=值\r\n");
    // Files written by other programs in GBK read too.
    testfiles::writeAll(path, QByteArray("[name]\r\nsetup=") + QByteArray("\xC8\xCB\xBC\xCA", 4) +
                                  "\r\n");
    // In UTF-8 the byte C8 needs a following byte from 80 to BF. Here CB follows, so the file
    // cannot be UTF-8 and is read as GBK.
    EXPECT_EQ(IniFile(path).value("name", "setup"), "人际");
}

TEST(IniFile, MissingOrGarbageFileReadsEmpty) {
    EXPECT_EQ(IniFile(testfiles::homePath("none.ini")).value("color", "setup"), "");
    const QString path = testfiles::homePath("SET.INI");
    QByteArray garbage(4096, '\0');
    // As 7919 is odd, each run of 256 bytes holds every byte value once, including zero, line ends
    // and brackets, and the content is the same on each run.
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>((i * 7919) & 0xff);
    testfiles::writeAll(path, garbage);
    IniFile ini(path);
    EXPECT_EQ(ini.value("color", "setup"), "");
    // Even a file without any usable section accepts a new value, and a fresh reader finds it.
    EXPECT_TRUE(ini.setValue("color", "setup", "255"));
    EXPECT_EQ(IniFile(path).value("color", "setup"), "255");
}

// Files of other programs are read in their encoding and written back in it: GBK bytes that
// also form valid UTF-8 (同学录 reads "ͬѧ¼" as UTF-8) stay GBK, UTF-16 with its mark stays so.
TEST(IniFile, EncodingsAreDetectedAndKept) {
    const QString title = QStringLiteral("同学录");
    struct Case {
        const char* name;
        QByteArray bytes;
        textcodec::Encoding encoding;
    };
    const QString text = "[title]\r\nsetup=" + title + "\r\n";
    const Case cases[] = {
        {"GBK that is valid UTF-8", textcodec::encodeGbk(text), textcodec::Encoding::Gb18030},
        {"UTF-8", text.toUtf8(), textcodec::Encoding::Utf8},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + text.toUtf8(), textcodec::Encoding::Utf8WithBom},
        {"UTF-16LE with mark", textcodec::encodeText(text, textcodec::Encoding::Utf16Le),
         textcodec::Encoding::Utf16Le},
        {"UTF-16BE with mark", textcodec::encodeText(text, textcodec::Encoding::Utf16Be),
         textcodec::Encoding::Utf16Be},
    };
    QStringDecoder strictUtf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() converts only when its result is assigned to a string, so this line must come
    // before hasError() is asked.
    const QString misread = strictUtf8.decode(cases[0].bytes);
    ASSERT_FALSE(strictUtf8.hasError()); // the fixture is the hard case
    EXPECT_NE(misread, text);
    const QString path = testfiles::homePath("SET.INI");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testfiles::writeAll(path, c.bytes);
        IniFile ini(path);
        EXPECT_EQ(ini.value("title", "setup"), title);
        // The added value is Chinese too, so writing it in another encoding than the rest would
        // change the bytes. The comparison covers the whole file, including the mark where there
        // is one.
        ASSERT_TRUE(ini.setValue("color", "setup", "红"));
        EXPECT_EQ(testfiles::readAll(path),
                  textcodec::encodeText(text + "[color]\r\nsetup=红\r\n", c.encoding));
        EXPECT_EQ(textcodec::decodeText(c.bytes).encoding, c.encoding);
    }
}

// What the program wrote itself in UTF-8 reads back as written, accented Latin and Chinese
// punctuation included ("Café" once came back as "Caf茅").
TEST(IniFile, Utf8SettingsReadBackAsWritten) {
    const QString path = testfiles::homePath("SET.INI");
    for (const QString& value : {QStringLiteral("Famille、Amis、Collègues"),
                                 QStringLiteral("Café Quelmora"), QStringLiteral("Ελένη · Łódź")}) {
        // The bytes carry no mark, so the encoding has to be recognised from the text alone.
        testfiles::writeAll(path, ("[title]\r\nsetup=" + value + "\r\n").toUtf8());
        EXPECT_EQ(IniFile(path).value("title", "setup"), value);
    }
}

// A file larger than any limit of a read is read whole, and a write keeps every section.
TEST(IniFile, ALargeFileIsReadWholeAndKept) {
    const QString path = testfiles::homePath("SET.INI");
    QByteArray bytes;
    for (int i = 0; bytes.size() < 5 * 1024 * 1024; ++i)
        bytes += QStringLiteral("[节%1]\r\nsetup=%2\r\n").arg(i).arg(QString(40, u'值')).toUtf8();
    // This section lies beyond the first 5 MiB, so a read that stopped at that size would miss it,
    // and the write below would then lose it.
    bytes += "[last]\r\nsetup=end\r\n";
    testfiles::writeAll(path, bytes);
    IniFile ini(path);
    EXPECT_EQ(ini.value("last", "setup"), "end");
    ASSERT_TRUE(ini.setValue("color", "setup", "1"));
    EXPECT_EQ(testfiles::readAll(path), bytes + "[color]\r\nsetup=1\r\n");
}

TEST(SettingsStore, InterpretationsAndDefaults) {
    // The defaults hold only while nothing is stored, so they are checked before the first
    // setValue.
    SettingsStore settings(programDirectory());
    EXPECT_EQ(settings.title(), "Quelmora V2.2");
    EXPECT_EQ(settings.interfaceColour(), 0);
    EXPECT_EQ(settings.chartColour(), 255);
    EXPECT_TRUE(settings.showChooseAction());
    EXPECT_TRUE(settings.remindAfterOpen());
    // With no SET.INI: 人际处理 and 客户处理 shown, 搜索, 设置, 打印 and 工具 hidden.
    for (int page = 4; page <= 9; ++page)
        EXPECT_EQ(settings.isPageHidden(page), page >= 6) << page;

    // The pages do not share one rule. Page 4 is hidden by "0" and page 5 by "1", and both are
    // shown otherwise in these cases. Pages 6 to 9 are shown by "1", and for printing "yes" is not
    // enough.
    struct Case {
        const char* section;
        const char* value;
        int page;
        bool hidden;
    } cases[] = {
        {"interpersonal", "0", 4, true}, {"interpersonal", "", 4, false},
        {"customers", "1", 5, true},     {"customers", "2", 5, false},
        {"search", "1", 6, false},       {"setup", "1", 7, false},
        {"print", "1", 8, false},        {"Print", "yes", 8, true},
        {"tool", "1", 9, false},
    };
    for (const Case& c : cases) {
        settings.file().setValue(c.section, "setup", c.value);
        EXPECT_EQ(SettingsStore(programDirectory()).isPageHidden(c.page), c.hidden)
            << c.section << "=" << c.value;
    }
    // Since "1" hides page 5 but shows page 6, the setter has to write the value that suits each
    // page. Both directions are tried and read back by a new object.
    for (int page = 4; page <= 9; ++page)
        for (bool hidden : {true, false}) {
            ASSERT_TRUE(settings.setPageHidden(page, hidden));
            EXPECT_EQ(SettingsStore(programDirectory()).isPageHidden(page), hidden) << page;
        }
    settings.file().setValue("color", "setup", "0");
    EXPECT_EQ(settings.interfaceColour(), 0);
    settings.file().setValue("color", "setup", "16711680");
    EXPECT_EQ(settings.interfaceColour(), 16711680);
    // A stored 0 means the default 255 for the chart, while for the interface 0 is a colour of its
    // own.
    settings.file().setValue("ZZTcolor", "setup", "0");
    EXPECT_EQ(settings.chartColour(), 255);
    // Values no colour can have are clamped to the 32 bits of a colour value, whose low 24 are
    // the colour (once undefined conversions that painted the window black).
    const std::pair<const char*, int> colours[] = {
        {"1e300", 0xFFFFFF}, {"3.7e9", int(3700000000u & 0xFFFFFFu)}, {"-1e300", 0}, {"-5", 0}};
    for (const auto& [text, colour] : colours) {
        settings.file().setValue("color", "setup", text);
        EXPECT_EQ(settings.interfaceColour(), colour) << text;
    }
    settings.file().setValue("name", "setup", "我的人脉");
    EXPECT_EQ(settings.title(), "我的人脉");
}

TEST(SettingsStore, SyncTimeLimitInMinutes) {
    SettingsStore settings(programDirectory());
    EXPECT_EQ(settings.syncTimeoutMinutes(), 10);
    ASSERT_TRUE(settings.setSyncTimeoutMinutes(25));
    EXPECT_EQ(SettingsStore(programDirectory()).syncTimeoutMinutes(), 25);
    EXPECT_EQ(settings.file().value("synctimeout", "setup"), "25");
    // A value outside the range is refused without being written, so the 25 stored before must
    // still be there afterwards.
    for (const int wrong : {0, -3, SettingsStore::syncTimeoutMostMinutes + 1})
        EXPECT_FALSE(settings.setSyncTimeoutMinutes(wrong)) << wrong;
    EXPECT_EQ(SettingsStore(programDirectory()).syncTimeoutMinutes(), 25);
    // What no limit can be reads as the default.
    for (const char* stored : {"", "0", "-5", "zehn", "1e300", "nan"}) {
        settings.file().setValue("SyncTimeout", "setup", stored);
        EXPECT_EQ(settings.syncTimeoutMinutes(), 10) << stored;
    }
    // 1440 minutes, a whole day, is still within the range and is taken as it stands.
    settings.file().setValue("SyncTimeout", "setup", "1440");
    EXPECT_EQ(settings.syncTimeoutMinutes(), 1440);
}

TEST(SettingsStore, NormaliseGroups) {
    // Spaces go even from inside a name, runs of 、 shrink to one, and those at either end
    // disappear. So " 、、亲 人、、、朋友 、" becomes "亲人、朋友", and a text of separators alone becomes empty.
    struct Case {
        const char* text;
        const char* result;
    } cases[] = {
        {"亲人、朋友", "亲人、朋友"},
        {" 、、亲 人、、、朋友 、", "亲人、朋友"},
        {"、、 、", ""},
        {"   ", ""},
        {"客户", "客户"},
        {"、、客户、、", "客户"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SettingsStore::normaliseGroups(QString::fromUtf8(c.text)),
                  QString::fromUtf8(c.result))
            << c.text;
}

} // namespace
