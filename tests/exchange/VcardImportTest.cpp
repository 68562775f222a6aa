// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExchangeFixture.h"

#include "exchange/VcardImport.h"
#include "exchange/VcardReader.h"
#include "platform/LunarCalendar.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// A portrait's bytes (a JPEG's start is all the import looks at).
const QByteArray photo = QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00", 14) +
                         QByteArray(300, '\x5A') + QByteArray("\xFF\xD9", 2);

// Expects bare \n, as an existing \r\n would become \r\r\n. Layouts not passed through here keep
// \n, so the import meets both line ends.
QByteArray crlf(QByteArray text) {
    return text.replace("\n", "\r\n");
}

// Base64 folded as 2.1 writers do (lines of 76, indented, a blank line after).
QByteArray folded21(const QByteArray& bytes) {
    const QByteArray b64 = bytes.toBase64();
    QByteArray out;
    // The photo's 316 bytes make 424 characters of base64: five lines of 76 and one of 44. The
    // empty line added after the loop marks the end of the value, as there is no other sign of it
    // in 2.1.
    for (qsizetype i = 0; i < b64.size(); i += 76)
        out += "  " + b64.mid(i, 76) + "\n";
    return out + "\n";
}

QByteArray folded30(const QByteArray& bytes) {
    const QByteArray b64 = bytes.toBase64();
    // The first 60 characters share the line with the property name; the other 364 follow in
    // pieces of 74, which with the leading space make lines of 75. No line break is added at the
    // end, so the caller has to start the next property with one.
    QByteArray out = b64.left(60);
    for (qsizetype i = 60; i < b64.size(); i += 74)
        out += "\n " + b64.mid(i, 74);
    return out;
}

// One card as some program writes it, with what the import must make of it. Each file holds a
// single card and ends with a line break, since the tests count one person per layout and also
// join the files into one.
struct Layout {
    const char* name;
    QByteArray file;
    // Fields not named here go unchecked. An expected empty or zero value is a check as well: 常规备注
    // "" shows that nothing spilled into the note.
    std::vector<std::pair<QString, QString>> expected; // field, value as text
    // How many entries the import must report as having no field of their own; the report test
    // relies on the sum over the layouts.
    int unmapped;
    bool hasPhoto;
};

// Some results are put together from several parts. A Chinese address runs from large to small
// without separators, 上海市 + 浦东新区 + 张江路88号, while a Latin one keeps the card's order with commas,
// "One Contoso Way, Redmond, WA". The second nickname goes to 网名. With both mobile fields taken, a
// third number goes to the note and counts as unmapped. In the iOS card the lunar date 1980-04-02
// wins over BDAY's 1604-05-20 and is stored as the solar 15 May 1980 with 显示农历 set.
std::vector<Layout> layouts() {
    return {
        {"Android 2.1, quoted-printable UTF-8, folded photo",
         crlf("BEGIN:VCARD\nVERSION:2.1\n"
              "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E5=BC=A0;=E4=BC=9F;;;\n"
              "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E5=BC=A0=E4=BC=9F\n"
              "X-ANDROID-CUSTOM;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:vnd.android.cursor.item/"
              "nickname;=E5=B0=8F=E5=BC=A0;1;;;;;;;;;;;;;\n"
              "TEL;CELL;PREF:138-0013-8000\nTEL;CELL:139 0000 0000\nTEL;HOME:010-12345678\n"
              "TEL;WORK;FAX:010-87654321\nEMAIL;HOME:zhangwei@example.cn\n"
              "ADR;HOME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;=E5=8D=97=E4=BA=AC=E8=B7=AF1=E5="
              "8F=B7;=E4=B8=8A=E6=B5=B7=E5=B8=82;;200001;=E4=B8=AD=E5=9B=BD\n"
              "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E8=80=81=E5=90=8C=E5=AD=A6=0A=E5=96=9C"
              "=E6=AC=A2=\n=E8=B6=B3=E7=90=83\n"
              "BDAY:1980-03-08\nPHOTO;ENCODING=BASE64;JPEG:\n" +
              folded21(photo) + "END:VCARD\n"),
         {{"姓名", "张伟"},
          {"项目名称", "张伟"},
          {"昵称", "小张"},
          {"移动电话1", "138-0013-8000"},
          {"移动电话2", "139 0000 0000"},
          {"家庭电话", "010-12345678"},
          {"单位传真1", "010-87654321"},
          {"个人电邮1", "zhangwei@example.cn"},
          {"家庭住址", "上海市南京路1号"},
          {"家址邮编", "200001"},
          {"国家地区", "中国"},
          {"常规备注", "老同学\n喜欢足球"},
          {"出生日", "1980年3月8日"},
          {"生日准确", "True"},
          {"显示农历", "False"}},
         0,
         true},
        {"Android 2.1 in GBK, a third mobile number",
         crlf("BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=GB18030;ENCODING=QUOTED-PRINTABLE:=C0=EE;=C4=C8;"
              ";;\nFN;CHARSET=GBK;ENCODING=QUOTED-PRINTABLE:=C0=EE=C4=C8\nTEL;CELL:13600000000\n"
              "TEL;CELL:13700000000\nTEL;CELL:13500000000\nEND:VCARD\n"),
         {{"姓名", "李娜"},
          {"移动电话1", "13600000000"},
          {"移动电话2", "13700000000"},
          {"常规备注", "手机：13500000000"},
          {"性别", "0"},
          {"图片索引", "0"}},
         1,
         false},
        {"2.1 in Big5, name only in N",
         crlf("BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=Big5;ENCODING=QUOTED-PRINTABLE:=B3=AF;=A4=6A=A4="
              "E5;;;\nTEL;HOME;VOICE:+852 2345 6789\nEND:VCARD\n"),
         {{"姓名", "陳大文"}, {"家庭电话", "+852 2345 6789"}},
         0,
         false},
        {"iOS 3.0, item groups with labels, lunar birthday",
         "BEGIN:VCARD\nVERSION:3.0\nPRODID:-//Apple Inc.//iPhone OS 17.0//EN\nN:王;小明;;;\n"
         "FN:王小明\nORG:示例科技有限公司;研发部;\nTITLE:工程师\n"
         "EMAIL;type=INTERNET;type=HOME;type=pref:xm@home.cn\n"
         "TEL;type=CELL;type=VOICE;type=pref:+86 138 1234 5678\n"
         "TEL;type=IPHONE;type=CELL;type=VOICE:+86 139 8765 4321\n"
         "item2.TEL:10001\nitem2.X-ABLabel:QQ\n"
         "item3.TEL:+86 21 5555 6666\nitem3.X-ABLabel:_$!<HomeFAX>!$_\n"
         "item4.ADR;type=WORK;type=pref:;;张江路88号;浦东新区;上海市;201203;中国\n"
         "item4.X-ABADR:cn\n"
         "item5.URL;type=pref:http://xm.example.com\nitem5.X-ABLabel:_$!<HomePage>!$_\n"
         "BDAY;value=date:1604-05-20\nX-ALTBDAY;CALSCALE=chinese:1980-04-02\n"
         "PHOTO;ENCODING=b;TYPE=JPEG:" +
             folded30(photo) + "\nX-SOCIALPROFILE;type=weibo:http://weibo.com/xm\nEND:VCARD\n",
         {{"姓名", "王小明"},
          {"单位名称", "示例科技有限公司"},
          {"部门", "研发部"},
          {"职位", "工程师"},
          {"个人电邮1", "xm@home.cn"},
          {"移动电话1", "+86 138 1234 5678"},
          {"移动电话2", "+86 139 8765 4321"},
          {"QQ1", "10001"},
          {"家庭传真", "+86 21 5555 6666"},
          {"单位地址", "上海市浦东新区张江路88号"},
          {"单位邮编", "201203"},
          {"国家地区", "中国"},
          {"个人主页1", "http://xm.example.com"},
          {"出生日", "1980年5月15日"},
          {"显示农历", "True"},
          {"生日准确", "True"}},
         1,
         true},
        {"Outlook 2.1",
         crlf("BEGIN:VCARD\nVERSION:2.1\nN;LANGUAGE=en-us:Smith;John\nFN:John Smith\n"
              "ORG:Contoso Ltd;Sales\nTITLE:Sales Manager\nTEL;WORK;VOICE:(425) 555-0100\n"
              "TEL;HOME;VOICE:(425) 555-0101\nTEL;CELL;VOICE:(425) 555-0102\n"
              "TEL;WORK;FAX:(425) 555-0103\n"
              "ADR;WORK;PREF:;;One Contoso Way;Redmond;WA;98052;United States of America\n"
              "LABEL;WORK;PREF;ENCODING=QUOTED-PRINTABLE:One Contoso Way=0D=0A=\n"
              "Redmond, WA 98052\nURL;WORK:http://www.contoso.com\n"
              "EMAIL;PREF;INTERNET:john@contoso.com\nX-MS-OL-DEFAULT-POSTAL-ADDRESS:2\n"
              "REV:20240101T120000Z\nEND:VCARD\n"),
         {{"姓名", "John Smith"},
          {"单位名称", "Contoso Ltd"},
          {"部门", "Sales"},
          {"职位", "Sales Manager"},
          {"单位电话1", "(425) 555-0100"},
          {"家庭电话", "(425) 555-0101"},
          {"移动电话1", "(425) 555-0102"},
          {"单位传真1", "(425) 555-0103"},
          {"单位地址", "One Contoso Way, Redmond, WA"},
          {"单位邮编", "98052"},
          {"国家地区", "United States of America"},
          {"单位主页1", "http://www.contoso.com"},
          {"个人电邮1", "john@contoso.com"},
          {"常规备注", "X-MS-OL-DEFAULT-POSTAL-ADDRESS：2"}},
         1,
         false},
        {"Google 3.0 export",
         "BEGIN:VCARD\nVERSION:3.0\nFN:Li Lei\nN:Li;Lei;;;\nNICKNAME:Lily,LL\n"
         "EMAIL;TYPE=INTERNET;TYPE=HOME:lilei@gmail.com\n"
         "EMAIL;TYPE=INTERNET;TYPE=WORK:lilei@corp.com\nTEL;TYPE=CELL:+86 186 0000 1111\n"
         "ADR;TYPE=HOME:;;1 Main St\\, Apt 2;Beijing;;100000;China\nX-QQ:88888\n"
         "item1.URL:http\\://lilei.blog.example.com\nitem1.X-ABLabel:BLOG\n"
         "NOTE:line one\\nline two\\, with comma\nBDAY:1995-12-01\nCATEGORIES:myContacts\n"
         "END:VCARD\n",
         {{"姓名", "Li Lei"},
          {"昵称", "Lily"},
          {"网名", "LL"},
          {"个人电邮1", "lilei@gmail.com"},
          {"单位电邮1", "lilei@corp.com"},
          {"移动电话1", "+86 186 0000 1111"},
          {"家庭住址", "1 Main St, Apt 2, Beijing"},
          {"家址邮编", "100000"},
          {"国家地区", "China"},
          {"QQ1", "88888"},
          {"个人主页1", "http://lilei.blog.example.com"},
          {"常规备注", "line one\nline two, with comma\nCATEGORIES：myContacts"},
          {"出生日", "1995年12月1日"}},
         1,
         false},
        {"vCard 4.0",
         "BEGIN:VCARD\nVERSION:4.0\nKIND:individual\nFN:赵敏\nN:赵;敏;;;\nGENDER:F\n"
         "TEL;VALUE=uri;TYPE=\"cell,voice\":tel:+86-150-0000-2222\n"
         "TEL;VALUE=uri;TYPE=\"work,voice\";PREF=1:tel:+86-10-6000-3333\n"
         "EMAIL;TYPE=work:zm@corp.cn\nIMPP;PREF=1:xmpp:zm@jabber.example.org\nBDAY:--0415\n"
         "ANNIVERSARY:20150601\nPHOTO:data:image/jpeg;base64," +
             photo.toBase64() + "\nNOTE:四点零\nEND:VCARD\n",
         {{"姓名", "赵敏"},
          {"性别", "2"},
          {"图片索引", "2"},
          {"选中图片索引", "3"},
          {"移动电话1", "+86-150-0000-2222"},
          {"单位电话1", "+86-10-6000-3333"},
          {"单位电邮1", "zm@corp.cn"},
          {"出生日", "1604年4月15日"},
          {"生日准确", "False"},
          {"常规备注", "四点零\n即时通讯 xmpp：zm@jabber.example.org\nANNIVERSARY：20150601"}},
         2,
         true},
        // A CardDAV server that writes cards through a generic vCard library escapes the data
        // URI's ";" and "," as if they were text.
        {"vCard 4.0, data URI escaped by the server",
         "BEGIN:VCARD\nVERSION:4.0\nFN:钱进\nN:钱;进;;;\nPHOTO:data:image/jpeg\\;base64\\," +
             photo.toBase64() + "\nEND:VCARD\n",
         {{"姓名", "钱进"}, {"常规备注", ""}},
         0,
         true},
    };
}

class VcardImportTest : public ExchangeFixture {
protected:
    // Calls without a name write the same file again; WriteOnly cuts the old content off first, so
    // nothing of a longer earlier card stays behind.
    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("名片.vcf")) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return path;
    }
    // Removed with the fixture after each test, together with the very large files of the refusal
    // test.
    QTemporaryDir dir;
};

TEST_F(VcardImportTest, RealWorldLayoutsFillTheirFields) {
    // The layouts go one after another into the same database, so the tree is taken anew in each
    // pass and rows are counted from the group of that import.
    for (const Layout& layout : layouts()) {
        SCOPED_TRACE(layout.name);
        const QStringList before = tree();
        const vcardimport::Outcome outcome = vcardimport::importFile(db, write(layout.file));
        // ASSERT, because the row checks below make no sense without a group.
        ASSERT_TRUE(outcome.imported) << outcome.failure.toStdString();
        EXPECT_EQ(outcome.persons, 1);
        EXPECT_EQ(outcome.unmapped.size(), layout.unmapped)
            << outcome.unmapped.join(u'|').toStdString();
        const int group = outcome.groupIndex;
        EXPECT_EQ(valueAt(group, "项目名称"), vcardimport::groupName);
        // The group stands at the top level, with no parent; its person comes in the next row and
        // points back to it.
        EXPECT_EQ(valueAt(group, "父项索引"), "-1");
        EXPECT_EQ(valueAt(group + 1, "父项索引"), QString::number(group));
        // A birthday without a year, --0415, is stored in 1604 with 生日准确 False. A name given just
        // in N is joined without a space when Chinese, 陳 + 大文.
        for (const auto& [field, value] : layout.expected)
            EXPECT_EQ(valueAt(group + 1, field), value) << field.toStdString();
        store.selectTable(ContactDatabase::alias());
        ASSERT_TRUE(contact::goToIndex(store, group + 1));
        // The whole picture is compared, so a lost or doubled piece at a fold shows; a card
        // without a photo must leave the field empty.
        EXPECT_EQ(store.currentRecord().bytes("照片"), layout.hasPhoto ? photo : QByteArray());
        // One row for the group and one for the person; a card that left a stray item behind would
        // show here.
        EXPECT_EQ(tree().size(), before.size() + 2);
    }
}

TEST_F(VcardImportTest, ManyCardsOneGroupAndTheReport) {
    QByteArray file;
    // The joined file mixes versions, line ends and character sets. That works because the GBK and
    // Big5 names are written in quoted-printable and name their character set on the property
    // itself.
    for (const Layout& layout : layouts())
        file += layout.file;
    const vcardimport::Outcome outcome = vcardimport::importFile(db, write(file));
    ASSERT_TRUE(outcome.imported);
    const int cards = static_cast<int>(layouts().size());
    EXPECT_EQ(outcome.persons, cards);
    // Four entries are there before the import; then come one group for all the cards and one row
    // per card.
    EXPECT_EQ(tree().size(), 4 + 1 + cards);
    const QString report = vcardimport::report(outcome);
    // The 6 is the sum of the layouts' unmapped counts, 0+1+0+1+1+1+2+0, and has to follow when a
    // layout is added or changed.
    EXPECT_TRUE(report.startsWith(QStringLiteral("导入%1人，6项无法对应：\n").arg(cards)))
        << report.toStdString();
    // The label, the value and the remark that it was kept in the note are all part of the line,
    // under the person's name.
    EXPECT_TRUE(report.contains("李娜：手机 13500000000（已记入备注）")) << report.toStdString();
    EXPECT_TRUE(report.contains("赵敏：ANNIVERSARY 20150601")) << report.toStdString();
    // With nothing unmapped the report ends in a full stop instead of a colon and a list; the 4
    // does not show in the text.
    EXPECT_EQ(vcardimport::report({true, {}, 2, 4, {}}), "导入2人，0项无法对应。");
}

TEST_F(VcardImportTest, RefusedFilesLeaveTheDatabaseAsItWas) {
    const vcard::Limits limits; // 64 MB a file, 16 MB a value
    QByteArray bigPhoto = "BEGIN:VCARD\nVERSION:3.0\nFN:大照片\nPHOTO;ENCODING=b;TYPE=JPEG:";
    // 24 MB of base64 is 18 MB of picture: over the limit for a value, yet well under the one for
    // a file, so it is the value check that answers. The length is a multiple of four, which makes
    // the base64 itself valid.
    bigPhoto += QByteArray(24 << 20, 'A') + "\nEND:VCARD\n";
    const struct {
        const char* what;
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"truncated", "BEGIN:VCARD\nVERSION:3.0\nFN:甲\nEND:VCARD\nBEGIN:VCARD\nFN:乙\nTEL:1\n",
         "文件不完整：第5行开始的名片没有 END:VCARD。"},
        {"binary", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16) + "BEGIN:VCARD\n",
         "文件含有二进制数据，不是vCard名片。"},
        {"no card", "FN:张三\nTEL:1\n", "文件中没有vCard名片（找不到 BEGIN:VCARD 与 END:VCARD）。"},
        {"a 18 MB photo", bigPhoto, "第4行的值过大（超过 16 MB），文件未导入。"},
    };
    // Taken once for all the cases: no refusal may change the tree, so the same list holds to the
    // end.
    const QStringList before = tree();
    for (const auto& c : cases) {
        const vcardimport::Outcome outcome = vcardimport::importFile(db, write(c.bytes), limits);
        EXPECT_FALSE(outcome.imported) << c.what;
        EXPECT_EQ(outcome.failure, QString::fromUtf8(c.message)) << c.what;
        // Compares the entries and not just their number, so an item replaced by another would
        // show too.
        EXPECT_EQ(tree(), before) << c.what;
    }
    // A 1 GB file and a card with a 100 MB photo are refused by their size before reading.
    const QString huge = dir.filePath("1GB.vcf");
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Sets the length without writing a gigabyte of data. The file has no card in it, but the
        // size has to be the reason given.
        ASSERT_TRUE(file.resize(1LL << 30));
    }
    const QString hundred = dir.filePath("100MB照片.vcf");
    {
        QFile file(hundred);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("BEGIN:VCARD\nVERSION:3.0\nFN:大照片\nPHOTO;ENCODING=b;TYPE=JPEG:");
        // Written in pieces of 1 MB, so the test itself never holds the whole file in memory.
        const QByteArray chunk(1 << 20, 'A');
        for (int i = 0; i < 134; ++i) // 100 MB of picture is 134 MB of base64
            ASSERT_EQ(file.write(chunk), chunk.size());
        file.write("\nEND:VCARD\n");
    }
    for (const QString& path : {huge, hundred}) {
        const vcardimport::Outcome outcome = vcardimport::importFile(db, path);
        EXPECT_FALSE(outcome.imported);
        EXPECT_EQ(outcome.failure, "文件过大（超过 64 MB），未导入。");
        EXPECT_EQ(tree(), before);
    }
}

// Calls the reader directly, without a database, and looks at the properties before they are
// matched to fields.
TEST(VcardReader, FoldingQuotedPrintableAndEscapes) {
    // 3.0 folding drops the one space; a 2.1 soft break joins without any.
    const vcard::ReadResult read =
        vcard::read("BEGIN:VCARD\r\nVERSION:3.0\r\nNOTE:ab\r\n  cd\r\nN:a\\;b;c\\,d\r\n"
                    "X-A;TYPE=\"x,y\";CHARSET=UTF-8;QUOTED-PRINTABLE:=E4=B8=AD=\r\n=E6=96=87 ok\r\n"
                    "not a property\r\nEND:VCARD\r\n");
    ASSERT_TRUE(read.error.isEmpty());
    ASSERT_EQ(read.cards.size(), 1u);
    const vcard::Card& card = read.cards[0];
    // VERSION, NOTE, N and X-A, in file order; BEGIN and END are not counted, so the note has
    // index 1.
    ASSERT_EQ(card.properties.size(), 4);
    EXPECT_EQ(card.properties[1].value, "ab cd");
    // The value still has its backslashes here, and components() splits before it removes them;
    // the other way round, "a;b" would fall into two parts.
    EXPECT_EQ(vcard::components(card.properties[2].value, u';'), QStringList({"a;b", "c,d"}));
    // The soft break lies between the bytes of 中 and 文, so the lines have to be joined before the
    // bytes are decoded. The encoding is given as a bare word, without ENCODING=.
    EXPECT_EQ(card.properties[3].value, "中文 ok");
    // One quoted parameter gives two types; CHARSET and the bare encoding word are not among them.
    EXPECT_EQ(card.properties[3].types(), QStringList({"x", "y"}));
    // A line without a colon is kept aside as it stands and does not make the card fail.
    EXPECT_EQ(card.unreadable, QStringList{"not a property"});
}

} // namespace
