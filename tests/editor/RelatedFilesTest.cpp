// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/RelatedFiles.h"
#include "editor/FileThumbnails.h"
#include "platform/ProgramDirectory.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "support/TestFiles.h"
#include "tree/SubtreeClipboard.h"
#include "tree/TreeEditing.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Checks how the files of a person are kept and shown. A list of paths is joined into one text
// field and written to both items of the person, so the first test places one person in two groups
// and reads both records back. The other two tests need no database: one renders small pictures
// from files on disk, the other derives types and names from paths.
TEST(RelatedFiles, ListsAreJoinedOnceAndSharedByEveryItemOfThePerson) {
    RecordStore store;
    ContactDatabase db(store, programDirectory());
    ASSERT_TRUE(db.createWorkTables());
    ASSERT_TRUE(treeedit::createDatabase(db, testfiles::homePath("文件.edb"), {"朋友", "同事"}));
    const treeedit::Placement place = treeedit::lastChildOf(db, 1);
    const int number =
        treeedit::insertItemRecord(db, "张三", place.position, place.parent, contact::MaleIcon);
    SubtreeClipboard clipboard(db);
    // Items count from 0 and records from 1: item 2 is record 3, and its copy under item 3 becomes
    // record 5.
    EXPECT_TRUE(clipboard.copyBranch(2));
    EXPECT_TRUE(clipboard.pasteBranch(SubtreeClipboard::Mode::Child, 3)); // 张三 also under 同事

    // Selects the table itself, so the answer does not depend on which table earlier calls left
    // current; it also moves the current record.
    auto stored = [&](int record) {
        store.selectTable(ContactDatabase::alias());
        store.goToRecord(record);
        return relatedfiles::paths(store.currentRecord(), relatedfiles::Pictures);
    };
    const QStringList two = {"/照片/甲.jpg", "/照片/乙 丙.png"};
    ASSERT_TRUE(relatedfiles::writePaths(db, number, relatedfiles::Pictures, two));
    store.goToRecord(3);
    EXPECT_EQ(store.readText("图片资料"), "/照片/甲.jpg◆/照片/乙 丙.png");
    EXPECT_EQ(stored(5), two); // the other item of the person
    const QStringList second = relatedfiles::withoutRows(two, {0});
    relatedfiles::writePaths(db, number, relatedfiles::Pictures, second);
    store.goToRecord(3);
    EXPECT_EQ(store.readText("图片资料"), "/照片/乙 丙.png"); // one path, no mark
    relatedfiles::writePaths(db, number, relatedfiles::Pictures,
                             relatedfiles::withoutRows(second, {0}));
    store.goToRecord(5);
    EXPECT_EQ(store.readText("图片资料"), "");
    // Rows may come unsorted and repeated. Removing row 3 and then row 1 twice, one after another,
    // would take out c as well, so a repeated row has to count once.
    EXPECT_EQ(relatedfiles::withoutRows({"a", "b", "c", "d"}, {3, 1, 1}), QStringList({"a", "c"}));
    EXPECT_EQ(relatedfiles::fieldFor(relatedfiles::Videos), "视频资料");
    EXPECT_EQ(relatedfiles::dialogTitle(relatedfiles::Others), "添加其他资料：");
    EXPECT_TRUE(relatedfiles::dialogFilter(relatedfiles::Sounds).startsWith("所有音频文件|*.mp3;"));
}

TEST(RelatedFiles, ThumbnailsKeepTheAspectInsideAFrame) {
    QImage wide(200, 100, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    const QString path = testfiles::homePath("宽.PNG");
    ASSERT_TRUE(wide.save(path, "PNG"));
    testfiles::writeAll(testfiles::homePath("坏.jpg"), "not a picture");
    const QRgb frame = qRgb(128, 128, 128);
    for (const QString& name :
         {QStringLiteral("宽.PNG"), QStringLiteral("坏.jpg"), QStringLiteral("没有.jpg")}) {
        const QImage thumb = relatedfiles::thumbnail(testfiles::homePath(name));
        ASSERT_EQ(thumb.size(), QSize(64, 64)) << name.toStdString();
        EXPECT_EQ(thumb.pixel(0, 0), frame);
        EXPECT_EQ(thumb.pixel(63, 40), frame);
        // A 2:1 picture at most 64 wide is at most 32 high; centred, it starts no higher than row
        // 16, which leaves row 8 bare.
        EXPECT_EQ(thumb.pixel(32, 8), qRgb(255, 255, 255)); // above a 2:1 picture: canvas
        // Broken and missing files still give a framed canvas; the centre is blue for the readable
        // picture alone.
        EXPECT_EQ(thumb.pixel(32, 32) == qRgb(0, 0, 255), name == "宽.PNG");
    }
}

TEST(RelatedFiles, FileTypesGoByTheLowerCaseExtension) {
    EXPECT_EQ(relatedfiles::fileType("/音乐/歌.MP3"), "audio/mpeg");
    EXPECT_EQ(relatedfiles::fileType("/音乐/歌.mp3"), "audio/mpeg");
    EXPECT_EQ(relatedfiles::fileType("/文档/表.XLS"), relatedfiles::fileType("/文档/表.xls"));
    EXPECT_EQ(relatedfiles::fileType(QDir::tempPath()), "inode/directory");
    // Both kinds of separator end a folder name, whatever platform the test runs on.
    EXPECT_EQ(relatedfiles::displayName("C:\\照片\\甲.jpg"), "甲.jpg");
    EXPECT_EQ(relatedfiles::displayName("/home/我/乙.png"), "乙.png");
}

} // namespace
