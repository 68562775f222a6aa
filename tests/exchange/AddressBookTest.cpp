// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExchangeFixture.h"

#include "exchange/ContactImport.h"
#include "exchange/CsvFormat.h"
#include "platform/TextCodec.h"

#include <QStringEncoder>

using namespace Qt::StringLiterals;

namespace {

using namespace contactimport;
using Fields = std::vector<std::pair<const char*, const char*>>;

class AddressBookTest : public ExchangeFixture {
protected:
    // Imports the bytes as a CSV file the way the File menu does.
    Outcome importBytes(const QByteArray& bytes, int* looseLines = nullptr) {
        const QString path = testfiles::homePath("通讯簿.csv");
        testfiles::writeAll(path, bytes);
        CsvFile file(path);
        if (!file.open())
            return {Status::ReadFailed, 0, -1, file.failure()};
        const Outcome o = importRows(db, Source::Csv, file.headers(), file, QDate(2026, 12, 14));
        if (looseLines)
            *looseLines = file.looseLines();
        return o;
    }

    // The field of the first person of that name, "<none>" when there is none.
    QString field(const QString& name, const QString& field) {
        store.selectTable(ContactDatabase::alias());
        for (store.goToFirst(); !store.atEnd(); store.skipRecord())
            if (store.readField(contact::name).toString() == name)
                return fieldValueText(store.currentRecord().value(field));
        return QStringLiteral("<none>");
    }

    void expectFields(const QString& name, const Fields& expected) {
        for (const auto& [f, value] : expected)
            EXPECT_EQ(field(name, QString::fromUtf8(f)), QString::fromUtf8(value))
                << name.toStdString() << " " << f;
    }
};

QByteArray utf16WithMark(const QString& text) {
    QStringEncoder encoder(QStringConverter::Utf16LE);
    return QByteArray("\xFF\xFE") + QByteArray(encoder.encode(text));
}

// Address books laid out as web mail and desktop mail programs write them, English and Chinese:
// every value with a place in the record lands there.
TEST_F(AddressBookTest, LayoutsOfMailPrograms) {
    const QByteArray webMail =
        "Name,Given Name,Additional Name,Family Name,Nickname,Birthday,Gender,Notes,"
        "Group Membership,E-mail 1 - Type,E-mail 1 - Value,E-mail 2 - Type,E-mail 2 - Value,"
        "Phone 1 - Type,Phone 1 - Value,Phone 2 - Type,Phone 2 - Value,Phone 3 - Type,"
        "Phone 3 - Value,Address 1 - Type,Address 1 - Formatted,Address 1 - Street,"
        "Address 1 - City,Address 1 - Region,Address 1 - Postal Code,Address 1 - Country,"
        "Organization 1 - Type,Organization 1 - Name,Organization 1 - Title,Website 1 - Type,"
        "Website 1 - Value\n"
        "José Pérez,José,,Pérez,Pepe,1985-07-09,male,\"Met at \"\"Expo\"\"\",* myContacts,"
        "* Home,jose@example.es ::: pepe@example.es,Work,jose@corp.example,Mobile,+34 600 000 000,"
        "Work,+34 91 000 0000,Work Fax,+34 91 000 0001,Home,\"Calle Mayor 1\n28013 Madrid\","
        "Calle Mayor 1,Madrid,Madrid,28013,Spain,,Acme,Engineer,Profile,https://jose.example\n";
    ASSERT_EQ(importBytes(webMail).status, Status::Imported);
    expectFields("José Pérez", {{"昵称", "Pepe"},
                                {"出生日", "1985年7月9日"},
                                {"性别", "1"},
                                {"常规备注", "Met at \"Expo\""},
                                {"个人电邮1", "jose@example.es"},
                                {"个人电邮2", "pepe@example.es"},
                                {"单位电邮1", "jose@corp.example"},
                                {"移动电话1", "+34 600 000 000"},
                                {"单位电话1", "+34 91 000 0000"},
                                {"单位传真1", "+34 91 000 0001"},
                                {"家庭住址", "Calle Mayor 1\n28013 Madrid"},
                                {"家址邮编", "28013"},
                                {"国家地区", "Spain"},
                                {"单位名称", "Acme"},
                                {"职位", "Engineer"},
                                {"个人主页1", "https://jose.example"}});

    const QByteArray desktopMail =
        "\"First Name\",\"Middle Name\",\"Last Name\",\"Title\",\"Company\",\"Department\","
        "\"Job Title\",\"Business Street\",\"Business City\",\"Business State\","
        "\"Business Postal Code\",\"Business Country/Region\",\"Home Street\",\"Home City\","
        "\"Home State\",\"Home Postal Code\",\"Home Country/Region\",\"Business Fax\","
        "\"Business Phone\",\"Business Phone 2\",\"Home Phone\",\"Mobile Phone\",\"Birthday\","
        "\"E-mail Address\",\"E-mail 2 Address\",\"Gender\",\"Notes\",\"Web Page\"\r\n"
        "\"Wei\",\"\",\"Zhang\",\"Mr.\",\"Acme\",\"Sales\",\"Manager\",\"1 Main St\","
        "\"Springfield\",\"IL\",\"62701\",\"USA\",\"22 Oak Ave\",\"Springfield\",\"IL\",\"62702\","
        "\"USA\",\"217-555-0101\",\"217-555-0100\",\"217-555-0102\",\"217-555-0199\","
        "\"217-555-0111\",\"3/14/1980\",\"wei@example.com\",\"wz@example.net\",\"Male\",\"VIP\","
        "\"http://wei.example\"\r\n";
    ASSERT_EQ(importBytes(desktopMail).status, Status::Imported);
    expectFields("Wei Zhang", {{"称呼称谓", "Mr."},
                               {"单位名称", "Acme"},
                               {"部门", "Sales"},
                               {"职位", "Manager"},
                               {"单位地址", "1 Main St, Springfield, IL, USA"},
                               {"单位邮编", "62701"},
                               {"家庭住址", "22 Oak Ave, Springfield, IL"},
                               {"家址邮编", "62702"},
                               {"国家地区", "USA"},
                               {"单位传真1", "217-555-0101"},
                               {"单位电话1", "217-555-0100"},
                               {"单位电话2", "217-555-0102"},
                               {"家庭电话", "217-555-0199"},
                               {"移动电话1", "217-555-0111"},
                               {"出生日", "1980年3月14日"},
                               {"个人电邮1", "wei@example.com"},
                               {"个人电邮2", "wz@example.net"},
                               {"性别", "1"},
                               {"常规备注", "VIP"},
                               {"个人主页1", "http://wei.example"}});

    // Birth date in three columns, a trailing comma on every line.
    const QByteArray otherMail =
        "First Name,Last Name,Display Name,Nickname,Primary Email,Secondary Email,Screen Name,"
        "Work Phone,Home Phone,Fax Number,Pager Number,Mobile Number,Home Address,"
        "Home Address 2,Home City,Home State,Home ZipCode,Home Country,Web Page 1,Web Page 2,"
        "Birth Year,Birth Month,Birth Day,Notes,\n"
        "Ангелина,Иванова,,Геля,angelina@example.ru,a2@example.ru,gelya,+7 495 000,+7 495 111,"
        "+7 495 222,,+7 900 333,ул. Ленина 1,кв. 5,Москва,,101000,Россия,https://work.example,"
        "https://gelya.example,1990,2,28,,\n";
    ASSERT_EQ(importBytes(otherMail).status, Status::Imported);
    expectFields("Ангелина Иванова", {{"昵称", "Геля"},
                                      {"个人电邮1", "angelina@example.ru"},
                                      {"个人电邮2", "a2@example.ru"},
                                      {"网名", "gelya"},
                                      {"单位电话1", "+7 495 000"},
                                      {"家庭电话", "+7 495 111"},
                                      {"家庭传真", "+7 495 222"},
                                      {"移动电话1", "+7 900 333"},
                                      {"家庭住址", "ул. Ленина 1 кв. 5, Москва"},
                                      {"家址邮编", "101000"},
                                      {"国家地区", "Россия"},
                                      {"单位主页1", "https://work.example"},
                                      {"个人主页1", "https://gelya.example"},
                                      {"出生日", "1990年2月28日"}});

    // A Chinese-locale export: family name first, the address in its parts, GBK.
    const QString chinese =
        u"姓,名,电子邮件地址,手机,商务电话,商务传真,住宅地址 街道,住宅地址 市/县,"
        u"住宅地址 省/市/自治区,住宅地址 邮政编码,住宅地址 国家/地区,商务地址 街道,"
        u"商务地址 市/县,电子邮件 2 地址,网页,生日\r\n"
        u"李,明,lm@example.cn,13800000000,0571-1111,0571-2222,文三路90号,杭州市,浙江省,310012,"
        u"中国,莫干山路1号,杭州市,lm2@example.cn,https://lm.example,19800503\r\n"_s;
    ASSERT_EQ(importBytes(textcodec::encodeGbk(chinese)).status, Status::Imported);
    expectFields("李明", {{"个人电邮1", "lm@example.cn"},
                          {"移动电话1", "13800000000"},
                          {"单位电话1", "0571-1111"},
                          {"单位传真1", "0571-2222"},
                          {"家庭住址", "浙江省杭州市文三路90号"},
                          {"家址邮编", "310012"},
                          {"国家地区", "中国"},
                          {"单位地址", "杭州市莫干山路1号"},
                          {"个人电邮2", "lm2@example.cn"},
                          {"个人主页1", "https://lm.example"},
                          {"出生日", "1980年5月3日"}});
}

// Semicolons, tabs in UTF-16 ("Unicode text" of spreadsheets) and a title above the headers.
TEST_F(AddressBookTest, SeparatorsAndTitleRows) {
    ASSERT_EQ(
        importBytes("Nom;First Name;Last Name;E-mail Address\r\n;Anna;Berg;anna@x.se\r\n").status,
        Status::Imported);
    expectFields("Anna Berg", {{"个人电邮1", "anna@x.se"}});

    const Outcome o = importBytes(utf16WithMark(u"我的通讯录\r\n\r\n姓名\t手机\t附注\r\n"
                                                u"王芳\t139\t有逗号, 也有分号;\r\n"_s));
    ASSERT_EQ(o.status, Status::Imported);
    EXPECT_EQ(o.persons, 1);
    expectFields("王芳", {{"移动电话1", "139"}, {"常规备注", "有逗号, 也有分号;"}});

    // Without a name header in the first ten lines the file is refused as before.
    QByteArray late;
    for (int i = 0; i < 10; ++i)
        late += "标题\r\n";
    EXPECT_EQ(importBytes(late + "姓名\r\n张三\r\n").status, Status::NoNameHeader);
}

// A workbook's list is on the first sheet with a name header in its first ten rows, below any
// title rows.
TEST(WorkbookList, FirstSheetWithANameHeader) {
    const sheetreader::Workbook workbook{{
        {{"说明"}, {"本工作簿由人事部整理"}},
        {{"2026年通讯录"}, {}, {"姓 名", "", "E-mail Address"}, {"张三", "x", "zs@x.cn"}},
        {{"姓名"}, {"不该读到"}},
    }};
    const Table table = workbookTable(workbook);
    EXPECT_EQ(table.headers, QStringList({"姓名", "", "E-mailAddress"}));
    ASSERT_EQ(table.rows.size(), 1u);
    EXPECT_EQ(table.rows[0], QStringList({"张三", "x", "zs@x.cn"}));
    EXPECT_TRUE(workbookTable({{{{"标题"}}}}).rows.empty());
}

// A file written without quoting whose value begins with a stray quote: every line stays one
// person, and the import says how many lines were read that way. Proper quoting across lines
// is still read as such.
TEST_F(AddressBookTest, StrayQuotesDoNotSwallowLines) {
    int loose = 0;
    const Outcome o = importBytes("姓名,昵称,电子邮件\r\n"
                                  "张三,\"小张,zs@x.cn\r\n"
                                  "李四,小李,ls@x.cn\r\n"
                                  "王五,小王\",ww@x.cn\r\n"
                                  "赵六,\"六子\",zl@x.cn\r\n"
                                  "钱七,\"七\r\n八\",qq@x.cn\r\n",
                                  &loose);
    ASSERT_EQ(o.status, Status::Imported);
    EXPECT_EQ(o.persons, 5);
    EXPECT_EQ(loose, 1);
    expectFields("张三", {{"昵称", "\"小张"}, {"个人电邮1", "zs@x.cn"}});
    expectFields("李四", {{"昵称", "小李"}, {"个人电邮1", "ls@x.cn"}});
    expectFields("王五", {{"昵称", "小王\""}, {"个人电邮1", "ww@x.cn"}});
    expectFields("赵六", {{"昵称", "六子"}});
    expectFields("钱七", {{"昵称", "七\r\n八"}, {"个人电邮1", "qq@x.cn"}});

    // The same rule at the level of one record.
    const csv::Record r = csv::readRecord(u"a,\"b\nc,d\",e\n"_s, 0, true, u',', 3);
    EXPECT_EQ(r.fields, QStringList({"a", "b\nc,d", "e"}));
    EXPECT_FALSE(r.loose);
    const csv::Record bare = csv::readRecord(u"a,\"b\nc,d\",e\n"_s, 0, true, u',', 2);
    EXPECT_EQ(bare.fields, QStringList({"a", "\"b"}));
    EXPECT_TRUE(bare.loose);
}

// E-mail fields never keep a line break or surrounding spaces (an address goes into mail
// commands as it is); other fields keep theirs, and a typed "E-mail 1" slot is cleaned too.
TEST_F(AddressBookTest, AddressesLoseLineBreaks) {
    const Outcome o =
        importBytes("姓名,电子邮件,电子邮件2,单位邮箱,单位电邮2,昵称\r\n"
                    "张三,\" zs@x.cn\r\nRSET\r\nRCPT TO:<v@evil.example>\",\"z\ns@y.cn \","
                    "\"\r\nw@x.cn\r\n\",\" \r\n \",\"一\r\n二\"\r\n");
    ASSERT_EQ(o.status, Status::Imported);
    expectFields("张三", {{"个人电邮1", "zs@x.cnRSETRCPT TO:<v@evil.example>"},
                          {"个人电邮2", "zs@y.cn"},
                          {"单位电邮1", "w@x.cn"},
                          {"单位电邮2", ""},
                          {"昵称", "一\r\n二"}});
    ASSERT_EQ(importBytes("Name,E-mail 1 - Type,E-mail 1 - Value\r\n"
                          "李四,* Home,\"ls@x.cn\nRSET\"\r\n")
                  .status,
              Status::Imported);
    expectFields("李四", {{"个人电邮1", "ls@x.cnRSET"}});
}

// Family name and given name compose the same whatever their order; Latin names keep one space
// between words, Chinese ones none.
TEST_F(AddressBookTest, NamesComposeWhateverTheColumnOrder) {
    ASSERT_EQ(importBytes("姓,名\r\n李,明\r\n").status, Status::Imported);
    ASSERT_EQ(importBytes("名,姓\r\n芳,王\r\n").status, Status::Imported);
    ASSERT_EQ(importBytes("Last Name,First Name\r\nSmith,John\r\n").status, Status::Imported);
    for (const char* name : {"李明", "王芳", "John Smith"})
        EXPECT_EQ(field(name, "项目名称"), name);
    const struct {
        const char* typed;
        const char* kept;
    } names[] = {{"张 伟", "张伟"},     {" Zhang  Wei ", "Zhang Wei"}, {"李 Lily", "李Lily"},
                 {"김 민수", "김민수"}, {"José\tPérez", "José Pérez"}, {"", ""}};
    for (const auto& n : names)
        EXPECT_EQ(importrules::tidyName(QString::fromUtf8(n.typed)), n.kept) << n.typed;
}

// Ages and birthdays: "未知" is no value, an age never stands in for a birthday column, the
// export's 公历生日 is a birthday.
TEST_F(AddressBookTest, UnknownBirthdaysStayUnknown) {
    ASSERT_EQ(importBytes("姓名,年龄,公历生日\r\n甲,未知,未知\r\n乙,46,1980年5月3日\r\n丙,30,\r\n")
                  .status,
              Status::Imported);
    EXPECT_EQ(field("甲", "出生日"), "1899年12月30日");
    EXPECT_EQ(field("乙", "出生日"), "1980年5月3日");
    EXPECT_EQ(field("丙", "出生日"), "1899年12月30日");
    ASSERT_EQ(importBytes("姓名,年龄\r\n丁,未知\r\n戊,30\r\n").status, Status::Imported);
    EXPECT_EQ(field("丁", "出生日"), "1899年12月30日");
    EXPECT_EQ(field("戊", "出生日"), "1996年12月14日");
}

// Valid UTF-8 stays UTF-8 for names of any script; GBK stays GBK even where its bytes happen to
// be valid UTF-8 (short names among them).
TEST_F(AddressBookTest, EncodingOfNamesOfEveryScript) {
    const char* utf8Names[] = {"José Pérez", "김민수", "さとう", "Nguyễn Văn An",
                               "Ангелина",   "Ελένη",  "Müller", "Łukasz Żółć",
                               "山田太郎",   "李明",   "Zoë",    "Đặng Thị"};
    for (const char* n : utf8Names) {
        const QString name = QString::fromUtf8(n);
        EXPECT_FALSE(textcodec::readsAsGbk(("Name\r\n" + name + "\r\n").toUtf8())) << n;
    }
    // GBK names whose bytes are valid UTF-8: 郑伟 reads as Hebrew and Greek, 小影 as Cyrillic.
    const char* gbkNames[] = {"郑伟", "小影", "魏伟", "韦伟伟", "郑英梅", "王芳", "欧阳娜娜"};
    for (const char* n : gbkNames) {
        const QString name = QString::fromUtf8(n);
        EXPECT_TRUE(textcodec::readsAsGbk(textcodec::encodeGbk(u"Name\r\n"_s + name + u"\r\n"_s)))
            << n;
        ASSERT_EQ(
            importBytes(textcodec::encodeGbk(u"Name,E-mail\r\n"_s + name + u",a@b.c\r\n"_s)).status,
            Status::Imported);
        EXPECT_EQ(field(name, "个人电邮1"), "a@b.c") << n;
    }
    ASSERT_EQ(importBytes(QByteArray("姓名\r\nJosé Pérez\r\n김민수\r\nНгуен\r\n")).status,
              Status::Imported);
    EXPECT_EQ(field("김민수", "项目名称"), "김민수");
}

// Files of several megabytes are read in chunks: characters cut at a chunk's end come out whole,
// and GBK that shows only after the first megabytes is still GBK.
TEST_F(AddressBookTest, LargeFilesReadInChunks) {
    QByteArray utf8 = "姓名,附注\r\n";
    for (int i = 0; i < 3000; ++i)
        utf8 += "人员" + QByteArray::number(i) + "," + QString(500, QChar(u'记')).toUtf8() + "\r\n";
    Outcome o = importBytes(utf8);
    ASSERT_EQ(o.status, Status::Imported);
    EXPECT_EQ(o.persons, 3000);
    EXPECT_EQ(field("人员2999", "常规备注"), QString(500, QChar(u'记')));

    QByteArray gbk = "Name,Notes\r\n";
    for (int i = 0; i < 40000; ++i)
        gbk += "person " + QByteArray::number(i) + ",plain ascii notes\r\n";
    gbk += textcodec::encodeGbk(u"张伟,备注\r\n");
    ASSERT_GT(gbk.size(), 1 << 20);
    o = importBytes(gbk);
    ASSERT_EQ(o.status, Status::Imported);
    EXPECT_EQ(field("张伟", "常规备注"), "备注");
}

// A value beyond 64 KB, such as a run of NUL bytes, or a line of too many columns refuses the
// file naming its line; nothing is written.
TEST_F(AddressBookTest, HugeValuesAreRefusedWithTheirLine) {
    const QStringList before = tree();
    Outcome o = importBytes("姓名,附注\r\n张三,短\r\n李四," + QByteArray(70000, 'x') + "\r\n");
    EXPECT_EQ(o.status, Status::ReadFailed);
    EXPECT_TRUE(o.failure.contains("第3行")) << o.failure.toStdString();
    o = importBytes("姓名\r\n" + QByteArray(200000, '\0'));
    EXPECT_EQ(o.status, Status::ReadFailed);
    EXPECT_TRUE(o.failure.contains("第2行")) << o.failure.toStdString();
    o = importBytes("姓名,附注\r\n张三,\"" + QByteArray(70000, 'x') + "\"\r\n");
    EXPECT_EQ(o.status, Status::ReadFailed);
    EXPECT_EQ(tree(), before);
    // A line of millions of empty columns is refused as soon as it passes the column cap.
    o = importBytes("姓名,附注\r\n张三,短\r\n李四" + QByteArray(3000000, ',') + "\r\n");
    EXPECT_EQ(o.status, Status::ReadFailed);
    EXPECT_TRUE(o.failure.contains("第3行有超过 4096 列")) << o.failure.toStdString();
    EXPECT_EQ(tree(), before);
    EXPECT_EQ(refusalMessage(Source::Csv, o).first, o.failure);
}

} // namespace
