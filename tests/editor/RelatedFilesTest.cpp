#include "editor/RelatedFiles.h"
#include "platform/ProgramDirectory.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "support/TestFiles.h"
#include "tree/SubtreeClipboard.h"
#include "tree/TreeEditing.h"

#include <gtest/gtest.h>

namespace {

TEST(RelatedFiles, ListsAreJoinedOnceAndSharedByEveryItemOfThePerson) {
    RecordStore store;
    ContactDatabase db(store, programDirectory());
    ASSERT_TRUE(db.createWorkTables());
    ASSERT_TRUE(db.createNew(testfiles::homePath("文件.edb"), {"朋友", "同事"}));
    const treeedit::Placement place = treeedit::lastChildOf(db, 1);
    const int number =
        treeedit::insertItemRecord(db, "张三", place.position, place.parent, contact::MaleIcon);
    SubtreeClipboard clipboard(db);
    clipboard.copyBranch(2);
    clipboard.pasteBranch(SubtreeClipboard::Mode::Child, 3); // 张三 also under 同事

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
    EXPECT_EQ(relatedfiles::withoutRows({"a", "b", "c", "d"}, {3, 1, 1}), QStringList({"a", "c"}));
    EXPECT_EQ(relatedfiles::fieldFor(relatedfiles::Videos), "视频资料");
    EXPECT_EQ(relatedfiles::dialogTitle(relatedfiles::Others), "添加其他资料：");
    EXPECT_TRUE(relatedfiles::dialogFilter(relatedfiles::Sounds).startsWith("所有音频文件|*.mp3;"));
}

} // namespace
