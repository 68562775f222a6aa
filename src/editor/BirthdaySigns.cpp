// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/BirthdaySigns.h"

#include "platform/LunarCalendar.h"

namespace birthday {

// Turns a birthday into two display words by table lookup. The animal comes from a 1-based lunar
// year index, where 0 means the date has none; the constellation comes from month and day alone.
// Both answer 未知 when there is nothing to look up.
QString zodiacOf(const QDate& date) {
    static const char16_t* const animals[12] = {u"鼠", u"牛", u"虎", u"兔", u"龙", u"蛇",
                                                u"马", u"羊", u"猴", u"鸡", u"狗", u"猪"};
    const int index = lunar::zodiacIndex(date);
    return index == 0 ? QStringLiteral("未知") : QString::fromUtf16(animals[index - 1]);
}

QString constellationOf(const QDate& date) {
    // Each sign from its first day (month * 100 + day); 魔羯座 wraps around the year's end.
    struct Start {
        int from;
        const char16_t* name;
    };
    static const Start starts[] = {
        {120, u"水瓶座"}, {219, u"双鱼座"},  {321, u"牡羊座"},  {421, u"金牛座"},
        {521, u"双子座"}, {622, u"巨蟹座"},  {723, u"狮子座"},  {823, u"处女座"},
        {923, u"天秤座"}, {1023, u"天蝎座"}, {1122, u"射手座"}, {1222, u"魔羯座"},
    };
    if (!date.isValid())
        return QStringLiteral("未知");
    const int key = date.month() * 100 + date.day();
    QString result = QStringLiteral("魔羯座");
    // The starts ascend, so the last one not after the key wins: March 20 gives 320 and stays 双鱼座,
    // 321 is 牡羊座. Keys 101 to 119 reach no start and keep 魔羯座.
    for (const Start& start : starts)
        if (key >= start.from)
            result = QString::fromUtf16(start.name);
    return result;
}

} // namespace birthday
