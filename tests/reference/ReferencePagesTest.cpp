// SPDX-License-Identifier: GPL-3.0-or-later
#include "reference/ReferencePages.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace referencepages;

QString pageText(const QString& name) {
    QStringDecoder gbk("GBK");
    // The result has to be a QString: decode returns an object that does the conversion when it is
    // turned into a string, and hasError tells something just after that has happened.
    const QString text = gbk.decode(bytesOf(name));
    EXPECT_FALSE(gbk.hasError()) << name.toStdString();
    return text;
}

// A table row of a province page: name, postcode, area code (bold or not).
bool hasRow(const QString& page, const QString& name, const QString& postcode,
            const QString& area) {
    // The name is escaped, but the postcode and area code go into the pattern as they are, so a
    // caller may pass an expression such as \\d* for a value it does not want to pin down. Bold
    // tags and the indent of four non-breaking spaces are optional, which lets one pattern match
    // rows of either style.
    const QRegularExpression row(
        QStringLiteral("<td>(<b>)?(&nbsp;&nbsp;&nbsp;&nbsp;)?%1(</b>)?</td><td>(<b>)?%2(</b>)?</"
                       "td><td>(<b>)?%3(</b>)?</td>")
            .arg(QRegularExpression::escape(name), postcode, area));
    // The pattern is not anchored, so the row may stand anywhere in the page.
    return row.match(page).hasMatch();
}

TEST(ReferencePages, EveryPageIsGbkWithItsHeaders) {
    // Four general pages and 31 province pages. The loops below index up to 3 and up to 4 + 30 =
    // 34, so a shorter list must stop the test here.
    ASSERT_EQ(rawPages().size(), 35u);
    const QStringList order =
        QStringList{"各国首都.htm", "国际区号.htm", "省巿简称.htm", "求助电话.htm"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(QString::fromUtf16(rawPages()[static_cast<std::size_t>(i)].fileName), order[i]);
    const QStringList provinceNames = provinces();
    ASSERT_EQ(provinceNames.size(), 31);
    // Page 4 + i belongs to province i, so the raw pages after the first four must keep the order
    // of provinces().
    for (int i = 0; i < 31; ++i) {
        const QString name =
            QString::fromUtf16(rawPages()[static_cast<std::size_t>(4 + i)].fileName);
        EXPECT_EQ(name, provinceNames[i] + ".htm");
        const QString text = pageText(name);
        for (const char* header : {"县巿名", "邮编", "区号", "charset=gbk"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(header))) << name.toStdString() << header;
        EXPECT_FALSE(text.contains("Quelmora")) << name.toStdString();
    }
    const QString capitals = pageText("各国首都.htm");
    // The search runs over the HTML source, not the rendered text, so the ampersand is expected in
    // its escaped form.
    for (const char* text :
         {"首都名称", "相应国家", "亚州&amp;大洋州", "欧洲", "前苏联", "中东", "非州", "美州",
          "东京 Tokyo", "日本 Japan", "华盛顿 Washington D.C.", "内比都 Naypyidaw"})
        EXPECT_TRUE(capitals.contains(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(capitals.contains("台北"));       // regions of China are no countries
    // Six groups with two rows each and 245 further rows make 257. Searching for "<tr" without the
    // closing bracket also counts rows that carry attributes.
    EXPECT_EQ(capitals.count("<tr"), 6 * 2 + 245); // each group row with its header row
    const QString dialing = pageText("国际区号.htm");
    for (const char* text :
         {"亚 洲", "欧 洲", "非 洲", "北 美 洲", "南 美 洲", "大 洋 洲", "国家或地区",
          "<td>中国</td><td>0086</td>", "<td>中国香港</td><td>00852</td>"})
        EXPECT_TRUE(dialing.contains(QString::fromUtf8(text))) << text;
    const QString abbreviations = pageText("省巿简称.htm");
    EXPECT_TRUE(abbreviations.contains("省巿简称及首府"));
    EXPECT_TRUE(abbreviations.contains("<td>浙江省</td><td>浙</td><td>杭州市</td>"));
    EXPECT_TRUE(abbreviations.contains("<td>四川省</td><td>川、蜀</td><td>成都市</td>"));
    const QString numbers = pageText("求助电话.htm");
    EXPECT_TRUE(numbers.contains("国内求助电话列表(来源于网络)"));
    EXPECT_TRUE(numbers.contains("<td>火警</td><td>119</td>"));

    EXPECT_TRUE(hasRow(pageText("北京.htm"), "北京市", "100000", "010"));
    EXPECT_TRUE(hasRow(pageText("浙江.htm"), "杭州市", "310000", "0571"));
    EXPECT_TRUE(hasRow(pageText("广东.htm"), "深圳市", "518000", "0755"));
    EXPECT_TRUE(hasRow(pageText("西藏.htm"), "拉萨市", "850000", "0891"));
    // \\d* accepts any run of digits, even an empty one, so here the name and the area code are
    // what is checked.
    EXPECT_TRUE(hasRow(pageText("新疆.htm"), "乌鲁木齐市", "\\d*", "0991"));
    EXPECT_TRUE(hasRow(pageText("海南.htm"), "三亚市", "572000", "0898"));
    EXPECT_TRUE(hasRow(pageText("云南.htm"), "大理市", "\\d*", "0872"));
}

// The folder is written whole when it is missing; a missing page is written again when wanted;
// a page that exists is never overwritten.
TEST(ReferencePages, WrittenWhenMissingAndNeverOverwritten) {
    // A new empty directory that is removed with the object, so the reference folder is certain to
    // be missing at first.
    QTemporaryDir home;
    const QString folder = folderOf(home.path());
    ASSERT_TRUE(writeFolderIfMissing(home.path()));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 35);
    // Compares bytes and not decoded text, so a change of encoding or line ends while writing
    // would show up.
    for (const RawPage& page : rawPages())
        EXPECT_EQ(testfiles::readAll(QDir(folder).filePath(QString::fromUtf16(page.fileName))),
                  QByteArray(reinterpret_cast<const char*>(page.bytes),
                             static_cast<qsizetype>(page.size)));

    const QString beijing = QDir(folder).filePath("北京.htm");
    ASSERT_TRUE(QFile::remove(beijing));
    // The folder as a whole decides: with 34 of 35 files left it still counts as present, and the
    // call succeeds without restoring the page.
    ASSERT_TRUE(writeFolderIfMissing(home.path())); // the folder is there: nothing written
    EXPECT_FALSE(QFile::exists(beijing));
    // Asking for the path is what brings the page back. The check before it has to come first, to
    // show that the file was really absent.
    EXPECT_EQ(pagePath(home.path(), "北京.htm"), beijing);
    EXPECT_EQ(testfiles::readAll(beijing), bytesOf("北京.htm"));

    testfiles::writeAll(beijing, "<html>my own notes</html>");
    // The same call as above, but now the file exists with other contents, which have to survive.
    EXPECT_EQ(pagePath(home.path(), "北京.htm"), beijing);
    EXPECT_EQ(testfiles::readAll(beijing), "<html>my own notes</html>");
    // A name that is not among the pages gives an empty path, which callers can test for.
    EXPECT_TRUE(pagePath(home.path(), "没有这页.htm").isEmpty());
}

} // namespace
