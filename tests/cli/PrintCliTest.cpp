// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/CliRun.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString pdfText(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {pdf, "-"});
    p.waitForFinished(60000);
    // Glyphs of CJK fonts may come back as their compatibility forms (⼥ for 女).
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

int pageCount(const QString& pdf) {
    QProcess p;
    p.start("pdfinfo", {pdf});
    p.waitForFinished(60000);
    const QRegularExpressionMatch m =
        QRegularExpression("Pages:\\s+(\\d+)").match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The page at `dpi` as an image.
QImage pdfPage(const QString& pdf, int dpi) {
    QProcess p;
    p.start("pdftoppm", {"-png", "-r", QString::number(dpi), "-singlefile", pdf, pdf + "-page"});
    p.waitForFinished(60000);
    return QImage(pdf + "-page.png");
}

class PrintCommands : public testing::Test {
protected:
    QString path = testfiles::homePath("打印命令.edb");
    QTemporaryDir out;

    void SetUp() override {
        ASSERT_EQ(runCli({"new", path}).exitCode, 0);
        ASSERT_EQ(runCli({"add", path, "2", "female", "王芳"}).exitCode, 0); // at 3
    }
    void set(const char* field, const QString& value) {
        ASSERT_EQ(runCli({"set", path, "3", field, value}).exitCode, 0) << field;
    }
    QString pdf(const char* name) const { return QDir(out.path()).filePath(name); }
};

// A person sheet: the title, the name and every ticked value as text in the PDF.
TEST_F(PrintCommands, PersonSheetHoldsItsTextsAsText) {
    set("姓名", "王芳");
    set("性别", "2");
    set("出生日", "1990-03-04");
    set("爱好", "书法、围棋");
    set("家庭住址", "浙江省杭州市西湖区文三路90号");
    set("常规备注", "喜欢喝龙井茶");
    set("职业类型", "7");
    set("单位名称", "浙江大学");
    const CliRun run = runCli({"print", path, "3", "--items",
                               "出生日,年龄,生肖,星座,爱好,家庭住址,常规备注,职业类型,学校名称",
                               "--pdf", pdf("资料.pdf"), "--today", "2026-12-14"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString text = pdfText(pdf("资料.pdf"));
    for (const char* expected :
         {"Quelmora资料", "王芳", "女", "1990年3月4日", "36", "马", "双鱼座", "书法、围棋",
          "浙江省杭州市西湖区文三路90号", "喜欢喝龙井茶", "学生", "学校名称", "浙江大学"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                << text.toStdString();
    EXPECT_FALSE(text.contains("未记录"));
    EXPECT_EQ(runCli({"print", path, "3", "--items", "血型", "--pdf", pdf("x.pdf")}).exitCode, 2);
}

// Picture sheets: each picture (a plain colour) at the centre of its cell as laid out for 1, 5,
// 7 and 8 pictures; nine are refused with the message and no file.
TEST_F(PrintCommands, PictureSheetsPutEachPictureInItsCell) {
    const QColor colours[9] = {Qt::red,     Qt::green,   Qt::blue,      Qt::yellow,  Qt::cyan,
                               Qt::magenta, Qt::darkRed, Qt::darkGreen, Qt::darkBlue};
    QStringList paths;
    for (int i = 0; i < 9; ++i) {
        QImage image(60, 40, QImage::Format_RGB32);
        image.fill(colours[i]);
        paths << QDir(out.path()).filePath(QStringLiteral("图%1.png").arg(i + 1));
        ASSERT_TRUE(image.save(paths.last()));
    }
    set("图片资料", paths.join(QStringLiteral("◆")));

    struct Case {
        int k;
        int rows, columns;
        std::vector<std::tuple<int, int, int>> cells; // row, column, columns spanned
    };
    const Case cases[] = {
        {1, 1, 1, {{0, 0, 1}}},
        {5, 3, 2, {{0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 1}, {2, 0, 2}}},
        {7, 4, 2, {{0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 1}, {2, 0, 1}, {2, 1, 1}, {3, 0, 1}}},
        {8,
         4,
         2,
         {{0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 1}, {2, 0, 1}, {2, 1, 1}, {3, 0, 1}, {3, 1, 1}}},
    };
    const int dpi = 40;
    for (const Case& c : cases) {
        QStringList pick;
        for (int i = 1; i <= c.k; ++i)
            pick << QString::number(i);
        const QString file = pdf(QStringLiteral("图片%1.pdf").arg(c.k).toUtf8().constData());
        const CliRun run =
            runCli({"print-pictures", path, "3", "--pick", pick.join(','), "--pdf", file});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QImage page = pdfPage(file, dpi);
        ASSERT_FALSE(page.isNull());
        // The table fills the page inside the margins (15 mm left and top, 10 mm right and
        // bottom), scaled to whichever of width and height is tighter.
        const double cellW = c.columns == 1 ? 950 : 475;
        const double cellH = c.k == 1 ? 1350 : c.rows == 2 ? 675 : c.rows == 3 ? 450 : 337;
        const double scale = std::min(185.0 / (cellW * c.columns), 272.0 / (cellH * c.rows));
        for (std::size_t i = 0; i < c.cells.size(); ++i) {
            const auto [row, column, span] = c.cells[i];
            const double xmm = 15 + (column + span / 2.0) * cellW * scale;
            const double ymm = 15 + (row + 0.5) * cellH * scale;
            const QColor seen = page.pixelColor(static_cast<int>(xmm / 25.4 * dpi),
                                                static_cast<int>(ymm / 25.4 * dpi));
            // The PDF may keep a picture lossy-compressed: its colour within a few steps.
            EXPECT_LT(std::abs(seen.red() - colours[i].red()) +
                          std::abs(seen.green() - colours[i].green()) +
                          std::abs(seen.blue() - colours[i].blue()),
                      24)
                << c.k << " pictures, picture " << i + 1 << " " << seen.name().toStdString();
        }
        if (c.k == 7) { // the right half of the last line stays empty
            const double xmm = 15 + 1.5 * cellW * scale, ymm = 15 + 3.5 * cellH * scale;
            EXPECT_EQ(page.pixelColor(static_cast<int>(xmm / 25.4 * dpi),
                                      static_cast<int>(ymm / 25.4 * dpi))
                          .name(),
                      "#ffffff");
        }
    }
    const CliRun nine = runCli(
        {"print-pictures", path, "3", "--pick", "1,2,3,4,5,6,7,8,9", "--pdf", pdf("九.pdf")});
    EXPECT_EQ(nine.exitCode, 1);
    EXPECT_TRUE(nine.err.contains("每次最多可选择8张图片打印，请您重新选择。"));
    EXPECT_FALSE(QFile::exists(pdf("九.pdf")));
}

// Long values print whole: rows grow to their text, and a sheet too long for one page goes on
// to the next with the name line again.
TEST_F(PrintCommands, LongValuesPrintWholeOverPages) {
    QString note;
    for (int i = 0; note.size() < 378; ++i)
        note += QStringLiteral("第%1句：客户喜欢在周末打电话，谈合同前先问候家人。").arg(i + 1);
    note.truncate(378);
    const QString address = QStringLiteral("浙江省杭州市西湖区文三路90号东部软件园科技大厦") +
                            QStringLiteral("A座十七层一七零八室（请从北门进入并在前台登记）");
    const QString mail =
        QStringLiteral("a.very.long.mailbox.name.for.testing.wrapping@subdomain.example.com.cn");
    set("姓名", "王芳");
    set("常规备注", note);
    set("家庭住址", address);
    set("个人电邮1", mail);
    const auto squeeze = [](QString t) {
        return t.remove(QRegularExpression("\\s"));
    };
    ASSERT_EQ(runCli({"print", path, "3", "--items", "家庭住址,个人电邮1,常规备注", "--pdf",
                      pdf("长.pdf")})
                  .exitCode,
              0);
    const QString text = squeeze(pdfText(pdf("长.pdf")));
    for (const QString& value : {note, address, mail})
        EXPECT_TRUE(text.contains(squeeze(value).normalized(QString::NormalizationForm_KC)))
            << value.toStdString() << "\n"
            << text.toStdString();
    EXPECT_EQ(pageCount(pdf("长.pdf")), 1);

    // Twenty times the note: more than a page.
    set("常规备注", note.repeated(20));
    ASSERT_EQ(
        runCli({"print", path, "3", "--items", "常规备注", "--pdf", pdf("更长.pdf")}).exitCode, 0);
    const int pages = pageCount(pdf("更长.pdf"));
    EXPECT_GE(pages, 2);
    EXPECT_EQ(squeeze(pdfText(pdf("更长.pdf"))).count(QStringLiteral("王芳")), pages);
    EXPECT_EQ(squeeze(pdfText(pdf("更长.pdf"))).count(QStringLiteral("第1句")), 20);
}

// A missing or broken picture is printed blank with a warning per picture, and exit code 1.
TEST_F(PrintCommands, UnreadablePicturesAreNamed) {
    QStringList paths;
    for (const char* name : {"好.png", "坏.png", "无.png"})
        paths << QDir(out.path()).filePath(QString::fromUtf8(name));
    QImage good(20, 20, QImage::Format_RGB32);
    good.fill(Qt::blue);
    ASSERT_TRUE(good.save(paths[0]));
    QFile broken(paths[1]);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("\x89PNG not really");
    broken.close();
    set("图片资料", paths.join(QStringLiteral("◆")));
    const CliRun run =
        runCli({"print-pictures", path, "3", "--pick", "1,2,3", "--pdf", pdf("坏图.pdf")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(run.err.contains(paths[0]));
    EXPECT_TRUE(run.err.contains(paths[1])) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(paths[2]));
    EXPECT_TRUE(QFile::exists(pdf("坏图.pdf")));
    EXPECT_EQ(
        runCli({"print-pictures", path, "3", "--pick", "1", "--pdf", pdf("好图.pdf")}).exitCode, 0);
}

// The command list names the print commands; a sample person prints a real photo.
TEST_F(PrintCommands, ListedAndSamplePortraitsPrint) {
    const CliRun list = runCli({});
    EXPECT_TRUE(list.err.contains("  print FILE")) << list.err.toStdString();
    EXPECT_TRUE(list.err.contains("  print-pictures FILE"));

    const QString sample = testfiles::homePath("示例.edb");
    ASSERT_EQ(runCli({"sample", sample, "2"}).exitCode, 0);
    ASSERT_EQ(runCli({"print", sample, "2", "--items", "", "--pdf", pdf("示例.pdf")}).exitCode, 0);
    const QImage page = pdfPage(pdf("示例.pdf"), 40);
    ASSERT_FALSE(page.isNull());
    // The photo column (the last 280 of 1600 units) holds coloured pixels.
    int coloured = 0;
    for (int y = 0; y < page.height() / 3; ++y)
        for (int x = page.width() * 1320 / 1600; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            coloured += std::max({c.red(), c.green(), c.blue()}) -
                            std::min({c.red(), c.green(), c.blue()}) >
                        30;
        }
    EXPECT_GT(coloured, 20);
}

} // namespace
