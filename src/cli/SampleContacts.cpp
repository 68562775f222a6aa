// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/SampleContacts.h"

#include "store/ContactSchema.h"
#include "store/RecordStore.h"

#include <QBuffer>
#include <QDate>
#include <QImage>
#include <QPainter>
#include <random>

namespace {

// Generates a contacts table whose values all come from one seeded random generator.
// fillSampleContacts writes the item "我", then a group before each hundred persons, then the
// persons, and commits once at the end; everyOtherItem and portraitPicture supply the further
// fields and the photo. The order of the draws is part of the result: adding, removing or moving
// one changes the values drawn after it. writeSampleDatabase makes the file, sets its password and
// fills it with a fixed seed.
const QString surnames =
    QStringLiteral("王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋"
                   "蔡余杜叶程苏魏吕丁任沈姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段"
                   "雷侯龙史陶黎贺顾毛郝龚邵万钱严覃武戴莫孔向汤");
// A character listed twice, such as 秀 or 婷, comes up about twice as often as the others.
const QString givenChars =
    QStringLiteral("伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超秀兰霞平刚桂英华建国志红玉梅晓东文辉鹏宇"
                   "浩然子轩欣怡雨萱思远佳琪俊杰嘉豪婷婷");
const QString noteChars =
    QStringLiteral("今天我们在公司见面讨论了合作项目的进展情况他对新的方案很感兴趣希望下个月能够再"
                   "次详细沟通价格和交货时间另外提到家里孩子明年考大学需要帮忙联系学校老师朋友之间"
                   "应该互相帮助保持联系逢年过节记得问候");
// The parts are separated by "|", which pickPart splits on, so a part cannot contain that sign
// itself.
const QString cities = QStringLiteral("北京市朝阳区|上海市浦东新区|广州市天河区|深圳市南山区|"
                                      "杭州市西湖区|成都市武侯区|武汉市洪山区|南京市鼓楼区");
const QString companies = QStringLiteral(
    "华信科技有限公司|东方贸易集团|长城建设工程公司|新世纪传媒|中联医药有限公司|蓝天教育咨询中心");
const QString positions = QStringLiteral("总经理|销售经理|工程师|会计|教师|医生|设计师|项目主管");

// The fields a list export holds that the plain sample leaves empty: words, numbers with
// leading zeros, and now and then a comma, a quote or a line break.
QList<std::pair<QString, QVariant>> everyOtherItem(int p, std::mt19937& rng) {
    auto digits = [&](int count) {
        QString s;
        for (int i = 0; i < count; ++i)
            s += QChar(u'0' + static_cast<char16_t>(rng() % 10));
        return s;
    };
    // Values that a careless list export would break: an ASCII comma beside a full-width one,
    // double quotes, a CR LF pair, and a plain word for comparison.
    const QString awkward[] = {QStringLiteral("甲，乙, 丙"), QStringLiteral("说 \"你好\""),
                               QStringLiteral("第一行\r\n第二行"), QStringLiteral("普通")};
    auto text = [&](const QString& base) {
        return base + QString::number(p) + awkward[rng() % 4];
    };
    // The entries of a braced list are evaluated from first to last, so the draws happen in the
    // order written here. The postcodes are a fixed "0" and five drawn digits, six characters that
    // would lose the zero if read as a number.
    QList<std::pair<QString, QVariant>> fields{
        {QStringLiteral("婚姻"), static_cast<int>(rng() % 3)},
        {QStringLiteral("职业类型"), static_cast<int>(rng() % 8)},
        {QStringLiteral("英文名"), QStringLiteral("Wei Zhang %1").arg(p)},
        {QStringLiteral("家址邮编"), QStringLiteral("0") + digits(5)},
        {QStringLiteral("单位邮编"), QStringLiteral("0") + digits(5)},
        {QStringLiteral("QQ1"), digits(9)},
        {QStringLiteral("个人电邮2"), QStringLiteral("second%1@example.org").arg(p)},
        // Addresses hold no line breaks: an import takes them out.
        {QStringLiteral("单位电邮1"), QStringLiteral("work%1@example.net").arg(p)},
        {QStringLiteral("单位电邮2"), QStringLiteral("office%1@example.net").arg(p)},
        {QStringLiteral("个人主页1"), QStringLiteral("https://example.com/~%1").arg(p)},
    };
    // The field's name is also the start of its value: person 7 may get "爱好7普通" in 爱好. One draw
    // per field picks the ending.
    for (const char16_t* field :
         {u"网名",      u"昵称",      u"身高体重",  u"爱好",     u"特长",      u"学历",
          u"毕业院校",  u"配偶",      u"家庭成员",  u"国家地区", u"称呼称谓",  u"与己关系",
          u"居住地址",  u"工作地址",  u"通讯地址",  u"家庭传真", u"移动电话2", u"QQ2",
          u"MSN",       u"UC",        u"个人主页2", u"单位地址", u"职业",      u"部门",
          u"办公室",    u"领导",      u"同事",      u"工作内容", u"单位电话1", u"单位电话2",
          u"单位传真1", u"单位传真2", u"单位主页1", u"单位主页2"})
        fields.append({QString::fromUtf16(field), text(QString::fromUtf16(field))});
    return fields;
}

// A small real picture (a head and shoulders on a coloured ground, as PNG), its colours taken
// from `seed`, so that every sample person prints a photo.
QByteArray portraitPicture(const QByteArray& seed) {
    // A plain char may be signed, and a negative byte would give a negative remainder and a colour
    // out of range. `seed` needs at least six bytes, as indexes 0 to 5 are read.
    const auto byte = [&seed](int i) {
        return static_cast<unsigned char>(seed.at(i));
    };
    QImage image(48, 60, QImage::Format_RGB32);
    // Each channel lies between 160 and 255, a light ground, while the clothes below stay between
    // 0 and 127, so the figure stands out.
    image.fill(QColor(160 + byte(0) % 96, 160 + byte(1) % 96, 160 + byte(2) % 96));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(byte(3) % 128, byte(4) % 128, byte(5) % 128));
    // The ellipse reaches down to y = 74 in a picture 60 high; the lower edge cuts it off and
    // leaves the shoulders.
    painter.drawEllipse(QRectF(4, 38, 40, 36)); // shoulders
    painter.setBrush(QColor(240, 200, 170));
    painter.drawEllipse(QRectF(14, 10, 20, 24)); // face
    painter.setBrush(QColor(40, 30, 25));
    // Drawn after the face so that it covers the forehead. Qt counts angles in sixteenths of a
    // degree, so 180 * 16 is the upper half of the ellipse.
    painter.drawChord(QRectF(13, 8, 22, 18), 0, 180 * 16); // hair
    // The painter has to be finished with the image before the image is saved.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

bool fillSampleContacts(RecordStore& store, int persons, unsigned seed, bool everyItem) {
    std::mt19937 rng(seed);
    auto pick = [&](const QString& chars) {
        return chars.at(static_cast<qsizetype>(rng() % chars.size()));
    };
    auto pickPart = [&](const QString& list) {
        const QStringList parts = list.split(u'|');
        return parts.at(static_cast<qsizetype>(rng() % parts.size()));
    };
    auto digits = [&](int count) {
        QString s;
        for (int i = 0; i < count; ++i)
            s += QChar(u'0' + static_cast<char16_t>(rng() % 10));
        return s;
    };

    RecordStore::Action action(store);
    int itemIndex = 0;
    int itemNumber = 1;
    // The root has index 0, number 1 and parent -1. From here on both counters grow together, so
    // an item's number is its index plus one.
    bool ok = store.addBlankRecord() && store.writeFields({{contact::itemNumber, itemNumber++},
                                                           {contact::itemIndex, itemIndex++},
                                                           {contact::parentIndex, -1},
                                                           {contact::itemName, contact::selfName},
                                                           {contact::iconIndex, 0},
                                                           {contact::selectedIconIndex, 1}});
    int groupIndex = -1;
    for (int p = 0; p < persons; ++p) {
        if (p % 100 == 0) {
            // Taken before itemIndex is advanced, as the persons that follow name this group as
            // their parent. 分组1 has index 1 and its persons 2 to 101, so 分组2 gets index 102.
            groupIndex = itemIndex;
            ok = ok && store.addBlankRecord() &&
                 store.writeFields({{contact::itemNumber, itemNumber++},
                                    {contact::itemIndex, itemIndex++},
                                    {contact::parentIndex, 0},
                                    {contact::itemName, QStringLiteral("分组%1").arg(p / 100 + 1)},
                                    {contact::iconIndex, 4},
                                    {contact::selectedIconIndex, 5}});
        }
        QString name = pick(surnames);
        name += pick(givenChars);
        // The draw decides between a name of two characters and one of three.
        if (rng() % 2)
            name += pick(givenChars);
        const int gender = 1 + static_cast<int>(rng() % 2);
        QString note;
        // Between 150 and 399 characters.
        const int noteLength = 150 + static_cast<int>(rng() % 250);
        for (int i = 0; i < noteLength; ++i)
            note += pick(noteChars);
        // As many draws as ever, so every later value of the sample stays the same.
        QByteArray seed(1024, '\0');
        for (char& b : seed)
            b = static_cast<char>(rng() & 0xff);
        const QByteArray portrait = portraitPicture(seed);
        // From 1950-01-01 up to 2004-10-03, which is 19999 days later.
        const QDate birthday = QDate(1950, 1, 1).addDays(static_cast<qint64>(rng() % 20000));
        // After a first failure `ok` keeps the store from being called again, and the loop merely
        // runs out.
        ok = ok && store.addBlankRecord() &&
             store.writeFields({
                 {contact::name, name},
                 {contact::gender, gender},
                 {contact::birthday, birthday},
                 {QStringLiteral("生日准确"), true},
                 {QStringLiteral("移动电话1"), QStringLiteral("13") + digits(9)},
                 {QStringLiteral("家庭电话"), QStringLiteral("010-") + digits(8)},
                 {QStringLiteral("个人电邮1"), QStringLiteral("user%1@example.com").arg(p)},
                 {QStringLiteral("家庭住址"), pickPart(cities) + digits(3) + QStringLiteral("号")},
                 {QStringLiteral("单位名称"), pickPart(companies)},
                 {QStringLiteral("职位"), pickPart(positions)},
                 {QStringLiteral("常规备注"), note},
                 {QStringLiteral("照片"), portrait},
                 {contact::itemName, name},
                 {contact::itemNumber, itemNumber++},
                 {contact::itemIndex, itemIndex++},
                 {contact::parentIndex, groupIndex},
                 {contact::iconIndex, gender == 2 ? 2 : 0},
                 {contact::selectedIconIndex, gender == 2 ? 3 : 1},
                 {contact::starLevel, static_cast<int>(rng() % 7) - 3},
             });
        // A second write to the record just added, while it is still current. Its draws come after
        // the person's own, so the first person has the same basic values with and without
        // `everyItem`, but later persons differ.
        if (ok && everyItem)
            ok = store.writeFields(everyOtherItem(p, rng));
    }
    // The action is committed only if all writes succeeded.
    return ok && action.commit();
}

bool writeSampleDatabase(const QString& path, int persons, const QString& password,
                         bool everyItem) {
    RecordStore store;
    // The key is set while the table is still empty: nothing is rewritten under it afterwards.
    if (!createContactTable(store, path) || !store.openTable(path, QStringLiteral("人际库")) ||
        !store.setPassword(password))
        return false;
    return fillSampleContacts(store, persons, 20261213, everyItem);
}
