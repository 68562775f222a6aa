// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/ContactSearch.h"

#include "editor/BirthdaySigns.h"
#include "platform/LunarCalendar.h"
#include "platform/TextCodec.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/FieldValue.h"
#include "store/OleDate.h"
#include "store/RecordStore.h"
#include "tree/TreeTable.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <optional>

namespace search {

namespace {

// Finds the persons in the contact table that a typed keyword fits within a chosen scope.
// searchContacts strips blanks from the keyword and builds two judges from it: Criteria, which
// gives it a meaning such as a star level or an age, and Matcher, which looks for it as plain
// text. The scope's fields are split by type, so that records, text columns and memo texts are
// gone through in turn, sharing one candidate mark and one match mark per record. A record once
// matched is not searched again in the later passes. Marked records are finally sorted by index
// and turned into hits.
const QString noBirthdayText = QStringLiteral("1899年12月30日");

// What a keyword means beyond the text it is: the row of the rule table it selects and the
// value its criterion compares with.
struct Rule {
    enum Kind {
        Stars,
        Gender,
        Marriage,
        Occupation,
        Zodiac,
        Constellation,
        Age,
        Unknown,
        UnknownGender,
        UnknownMarriage,
        BirthDateTime,
        Lunar,
        Category,
        Other
    };
    Kind kind = Other;
    int code = 0;     // stars, gender, marriage, occupation or category digit
    QString text;     // animal, sign, or the lunar text looked for
    // A double, because the number typed before 岁 may have a fraction. It is compared with a whole
    // difference of years, so 30.5岁 meets nobody.
    double years = 0; // age
    OleDate dateTime; // rows 21 and 23
    // Left empty for Unknown and Other, which Criteria::applies judges in other ways.
    std::vector<Scope> scopes;
};

bool in(const std::vector<Scope>& scopes, Scope scope) {
    return std::find(scopes.begin(), scopes.end(), scope) != scopes.end();
}

using S = Scope;

// Tries the meanings in order and returns the first that fits the whole keyword, so a more
// specific form has to stand before a wider one. A keyword that fits none comes out as Other with
// no scopes and is then judged as a piece of text.
Rule ruleFor(const QString& k) {
    const auto one = [&](std::initializer_list<const char16_t*> words) {
        // An exact comparison, with no folding of case.
        for (const char16_t* w : words)
            if (k == QStringView(w))
                return true;
        return false;
    };
    Rule r;
    const std::vector<Scope> stars = {S::General, S::Interpersonal, S::All};
    if (one({u"1星", u"1星级", u"一星", u"一星级", u"☆", u"★", u"onestar", u"astar"}))
        return {Rule::Stars, 1, {}, 0, {}, stars};
    if (one({u"2星", u"2星级", u"二星", u"二星级", u"☆☆", u"★★", u"twostars", u"twostar"}))
        return {Rule::Stars, 2, {}, 0, {}, stars};
    if (one({u"3星", u"3星级", u"三星", u"三星级", u"☆☆☆", u"★★★", u"threestars", u"threestar"}))
        return {Rule::Stars, 3, {}, 0, {}, stars};
    if (one({u"男", u"男性"}))
        return {Rule::Gender, 1, {}, 0, {}, {S::General, S::Personal, S::All}};
    if (one({u"女", u"女性"}))
        return {Rule::Gender, 2, {}, 0, {}, {S::General, S::Personal, S::All}};
    if (k == QStringLiteral("已婚"))
        return {Rule::Marriage, 2, {}, 0, {}, {S::General, S::All}};
    if (k == QStringLiteral("未婚"))
        return {Rule::Marriage, 1, {}, 0, {}, {S::General, S::All}};
    static const std::pair<const char16_t*, int> occupations[] = {{u"政府机关单位人员", 1},
                                                                  {u"企业事业单位人员", 2},
                                                                  {u"个体、自由职业", 3},
                                                                  {u"农林牧渔业", 4},
                                                                  {u"打工者", 5},
                                                                  {u"打工", 5},
                                                                  {u"部队", 6},
                                                                  {u"学生", 7}};
    // Several words may share a code: 打工者 and 打工 both select 5.
    for (const auto& [word, code] : occupations)
        if (k == QStringView(word))
            return {Rule::Occupation, code, {}, 0, {}, {S::Occupation, S::All}};
    static const char16_t* const animals[] = {u"鼠", u"牛", u"虎", u"兔", u"龙", u"蛇",
                                              u"马", u"羊", u"猴", u"鸡", u"狗", u"猪"};
    // The bare animal is stored for both spellings, so 龙 and 属龙 compare the same text with what
    // zodiacOf returns.
    for (const char16_t* animal : animals)
        if (k == QStringView(animal) || k == QStringLiteral("属") + QString::fromUtf16(animal))
            return {Rule::Zodiac, 0, QString::fromUtf16(animal), 0, {}, {S::Personal, S::All}};
    static const std::pair<const char16_t*, const char16_t*> signs[] = {
        {u"水瓶", u"水瓶座"}, {u"双鱼", u"双鱼座"}, {u"牡羊", u"牡羊座"}, {u"金牛", u"金牛座"},
        {u"双子", u"双子座"}, {u"巨蟹", u"巨蟹座"}, {u"狮子", u"狮子座"}, {u"处女", u"处女座"},
        {u"天枰", u"天秤座"}, {u"天蝎", u"天蝎座"}, {u"射手", u"射手座"}, {u"魔羯", u"魔羯座"}};
    // The first text of a pair is what may be typed, with or without 座, and the second is the
    // value compared with the record: 双鱼 and 双鱼座 both look for 双鱼座.
    for (const auto& [stem, sign] : signs)
        if (k == QStringView(stem) || k == QString::fromUtf16(stem) + u'座')
            return {Rule::Constellation, 0, QString::fromUtf16(sign), 0, {}, {S::Personal, S::All}};
    // 岁 takes two bytes in GBK, so three bytes mean that something stands before it. 30岁 gives 30,
    // while 0岁 and 很多岁 fail the number test and go on to the rules below.
    if (textcodec::gbkLength(k) >= 3 && k.endsWith(u'岁')) {
        bool ok = false;
        const double n = k.chopped(1).toDouble(&ok);
        if (ok && n > 0)
            return {Rule::Age, 0, {}, n, {}, {S::General, S::All}};
    }
    // No scopes are listed because criteriaHold chooses by scope which fields count as unknown.
    if (k == QStringLiteral("未知"))
        return {Rule::Unknown, 0, {}, 0, {}, {}};
    if (k == QStringLiteral("未知性别"))
        return {Rule::UnknownGender, 0, {}, 0, {}, {S::General, S::Personal, S::All}};
    if (one({u"未知婚姻", u"未知婚否"}))
        return {Rule::UnknownMarriage, 0, {}, 0, {}, {S::General, S::All}};
    // A keyword that is part of the text for no birthday, such as 1899年12月30日 itself, is kept out,
    // since it would select everybody without a birthday. It goes on to the later rules instead.
    if (const std::optional<OleDate> d = dateTimeFromText(k); d && !noBirthdayText.contains(k))
        return {Rule::BirthDateTime, 0, {}, 0, *d, {S::Personal, S::All}};
    // The two characters of the prefix are cut off and the rest is searched for inside lunarText,
    // so a month and day without a year are enough.
    if (k.startsWith(QStringLiteral("农历")) || k.startsWith(QStringLiteral("阴历")))
        return {Rule::Lunar, 0, k.mid(2), 0, {}, {S::Personal, S::All}};
    // If the text after the prefix does not convert to a date, or converts to the null date, the
    // keyword falls through to the categories and then to Other.
    if (k.startsWith(QStringLiteral("公历")) || k.startsWith(QStringLiteral("阳历")))
        if (const std::optional<OleDate> d = dateTimeFromText(k.mid(2)); d && !d->isNull())
            return {Rule::BirthDateTime, 0, {}, 0, *d, {S::Personal, S::All}};
    static const char16_t* const categories[] = {u"需求方", u"潜在需求方", u"经销方", u"潜在经销方",
                                                 u"供货方", u"潜在供货方", u"竞争方", u"潜在竞争方",
                                                 u"合作方", u"潜在合作方"};
    // The position in the list is the digit looked for in 客户类别, so 经销方 is 2 and the order of the
    // names must not change.
    for (int d = 0; d < 10; ++d)
        if (k == QStringView(categories[d]))
            return {Rule::Category, d, {}, 0, {}, {S::Customers, S::All}};
    r.kind = Rule::Other;
    return r;
}

QString lunarText(const QDate& date) {
    const lunar::Date l = lunar::fromSolar(date);
    // The numbers are not padded: the result reads like 1990年5月3日, and a lunar keyword with 05月 is
    // not found in it.
    return QStringLiteral("%1年%2月%3日").arg(l.year).arg(l.month).arg(l.day);
}

// A rule with what it needs to be judged in one scope on one day.
struct Criteria {
    Rule rule;
    Scope scope;
    QDate today;
    QString keyword;
    // Any other keyword can only be in a birthday's text or an age when it is made of what
    // those texts are made of.
    bool birthdayText = false;
    bool ageText = false;

    // The rule, scope and keyword are set in the initializer list because the body already relies
    // on them, the scope through counts().
    Criteria(const QString& k, Scope s, const QDate& d)
        : rule(ruleFor(k)), scope(s), today(d), keyword(k) {
        qsizetype run = 0;
        qsizetype longestRun = 0;
        for (const QChar c : keyword) {
            // The run starts again at each character that is not a digit: 1990年10 has a longest
            // run of 4.
            run = c >= u'0' && c <= u'9' ? run + 1 : 0;
            longestRun = std::max(longestRun, run);
        }
        // A date text has at most four digits in a row, the year. The length is in GBK bytes: 10月
        // has four and passes, 5月 has three and does not. 12月 is long enough but is part of the
        // text for no birthday, so it is refused too.
        birthdayText =
            rule.kind == Rule::Other && longestRun <= 4 &&
            counts({S::Personal, S::Interpersonal, S::Customers, S::All}) &&
            textcodec::gbkLength(keyword) >= 4 && !noBirthdayText.contains(keyword) &&
            std::all_of(keyword.begin(), keyword.end(), [](QChar c) {
                return (c >= u'0' && c <= u'9') || QStringLiteral("年月日时分秒").contains(c);
            });
        // Ten digits are the most an int can have, and the minus sign is allowed because a birth
        // year after today's gives a negative age.
        ageText = rule.kind == Rule::Other && longestRun <= 10 &&
                  counts({S::General, S::Interpersonal, S::Customers, S::All}) &&
                  std::all_of(keyword.begin(), keyword.end(),
                              [](QChar c) { return c == u'-' || (c >= u'0' && c <= u'9'); });
    }
    bool counts(std::initializer_list<Scope> scopes) const {
        return std::find(scopes.begin(), scopes.end(), scope) != scopes.end();
    }
    // Whether any record could meet the criteria here.
    bool applies() const {
        // For an ordinary keyword the two flags already include the scope. searchContacts uses the
        // answer to avoid reading records when nothing in them needs judging.
        if (rule.kind == Rule::Other)
            return birthdayText || ageText;
        return rule.kind == Rule::Unknown || in(rule.scopes, scope);
    }
};

bool criteriaHold(const Criteria& c, const RecordView& r) {
    const Rule& rule = c.rule;
    const auto counts = [&](std::initializer_list<Scope> scopes) {
        return c.counts(scopes);
    };
    const QString& keyword = c.keyword;
    const QDate& today = c.today;
    const OleDate born = r.date(contact::birthday);
    switch (rule.kind) {
    case Rule::Stars:
        return r.integer(contact::starLevel) == rule.code;
    case Rule::Gender:
        return r.integer(contact::gender) == rule.code;
    case Rule::Marriage:
        return r.integer(QStringLiteral("婚姻")) == rule.code;
    case Rule::Occupation:
        return r.integer(QStringLiteral("职业类型")) == rule.code;
    case Rule::Zodiac:
        return birthday::zodiacOf(born.date()) == rule.text;
    case Rule::Constellation:
        return birthday::constellationOf(born.date()) == rule.text;
    case Rule::Age:
        // The difference of calendar years, whether or not the birthday has passed: born in
        // December 1980, a person counts as 44 from January 2024.
        return today.year() - born.date().year() == rule.years;
    case Rule::Unknown:
        // One unknown field is enough. Gender counts in three scopes, marriage and birthday in
        // General and All, and in the remaining scopes the result is false.
        return (counts({S::General, S::Personal, S::All}) && r.integer(contact::gender) == 0) ||
               (counts({S::General, S::All}) && r.integer(QStringLiteral("婚姻")) == 0) ||
               (counts({S::General, S::All}) && born.text() == noBirthdayText);
    case Rule::UnknownGender:
        return r.integer(contact::gender) == 0;
    case Rule::UnknownMarriage:
        return r.integer(QStringLiteral("婚姻")) == 0;
    case Rule::BirthDateTime:
        return born == rule.dateTime;
    case Rule::Lunar:
        return lunarText(born.date()).contains(rule.text);
    case Rule::Category:
        // The field is searched for the digit rather than compared, so a text holding several
        // digits meets each of their categories. Codes run from 0 to 9, which keeps the sum a
        // single digit.
        return r.text(QStringLiteral("客户类别")).contains(QChar(u'0' + rule.code));
    case Rule::Other:
        break;
    }
    // Only Other gets here, as the remaining kinds have returned. The keyword may be a piece of
    // the text: 3 is found in the ages 3, 30 and 43.
    if (c.birthdayText && born.text().contains(keyword))
        return true;
    return c.ageText && QString::number(today.year() - born.date().year()).contains(keyword);
}

char16_t foldAscii(char16_t c) {
    // The ASCII capitals lie 32 below their small letters: A is 65 and a is 97. Characters outside
    // A to Z come back unchanged.
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

// The keyword in a text, ASCII letters compared without regard to case.
class Matcher {
public:
    // Everything about the keyword is worked out once here, so that in() changes no member and can
    // be called for many texts. The folding must come first, as the flag, the anchor and the skips
    // are taken from the folded keyword.
    explicit Matcher(const QString& keyword) : keyword_(keyword) {
        for (QChar& c : keyword_)
            c = QChar(foldAscii(c.unicode()));
        folds_ = std::any_of(keyword_.begin(), keyword_.end(),
                             [](QChar c) { return c >= u'a' && c <= u'z'; });
        const auto wide = std::find_if(keyword_.begin(), keyword_.end(),
                                       [](QChar c) { return c.unicode() > 0x7F; });
        anchor_ = wide == keyword_.end() ? -1 : wide - keyword_.begin();
        // A character that is not in the keyword lets the search move on by the whole length. The
        // minimum of 1 keeps the step from being zero.
        skip_.fill(std::max<qsizetype>(keyword_.size(), 1));
        // The last character is left out, as its skip would be 0 and the search would stand still.
        // For 1231 the skips are 3 for 1, 2 for 2 and 1 for 3. Later positions overwrite earlier
        // ones with smaller values.
        for (qsizetype i = 0; i + 1 < keyword_.size(); ++i)
            skip_[keyword_[i].unicode() & 0xFF] = keyword_.size() - 1 - i;
    }

    bool in(QStringView text) const {
        // Without a letter in the keyword, case makes no difference and the faster search will do.
        if (!folds_)
            return contains(text);
        const qsizetype n = keyword_.size();
        const char16_t* k = reinterpret_cast<const char16_t*>(keyword_.utf16());
        const char16_t* t = text.utf16();
        // A text shorter than the keyword fails the condition at once. Just the text is folded
        // here, as the keyword already is.
        for (qsizetype i = 0; i + n <= text.size(); ++i) {
            qsizetype j = 0;
            while (j < n && foldAscii(t[i + j]) == k[j])
                ++j;
            if (j == n)
                return true;
        }
        return false;
    }

private:
    // A keyword with a character beyond ASCII (Chinese, mostly): that character, rarer in text
    // than digits or letters, found with the library's vector scan and the rest compared in
    // place; so are keywords of one or two characters. Other keywords: Horspool's skips over
    // the text, keyed by the low byte of a character (characters sharing it share the smallest
    // skip, which keeps the search exact).
    bool contains(QStringView text) const {
        const qsizetype n = keyword_.size();
        if (n == 0)
            return true;
        // Negative when the text is shorter than the keyword. Both searches below then end without
        // a match and without reading beyond the text.
        const qsizetype last = text.size() - n;
        if (anchor_ >= 0 || n < 3) {
            const qsizetype a = std::max<qsizetype>(anchor_, 0);
            const QChar c = keyword_[a];
            // Starting at the anchor's own position keeps at - a from going below 0. For 5月 the
            // anchor is 月 at position 1, so the search begins at the text's second character.
            for (qsizetype at = text.indexOf(c, a); at >= 0 && at - a <= last;
                 at = text.indexOf(c, at + 1))
                if (text.sliced(at - a, n) == QStringView(keyword_))
                    return true;
            return false;
        }
        const char16_t* k = reinterpret_cast<const char16_t*>(keyword_.utf16());
        const char16_t* t = text.utf16();
        // Looking for 1231 in 99121231: the window at 0 ends in 2 and moves on by 2, the one at 2
        // also ends in 2 and moves to 4, and there the last character and then the rest agree.
        for (qsizetype at = 0; at <= last;) {
            const char16_t end = t[at + n - 1];
            if (end == k[n - 1] && std::equal(k, k + n - 1, t + at))
                return true;
            at += skip_[end & 0xFF];
        }
        return false;
    }

    std::array<qsizetype, 256> skip_{};
    qsizetype anchor_ = -1;
    QString keyword_;
    bool folds_ = false;
};

// Fields are tried in the order given, up to the first match. Values that are not text are written
// out first, whole numbers in plain decimal and other types by fieldValueText, so the keyword is
// compared with characters throughout.
bool fieldMatch(const Matcher& matcher, const RecordView& r, const std::vector<int>& fields) {
    for (int position : fields) {
        const QVariant value = r.valueAt(position);
        if (value.typeId() == QMetaType::QString) {
            if (matcher.in(value.toString()))
                return true;
        } else if (value.typeId() == QMetaType::Int) {
            if (matcher.in(QString::number(value.toInt())))
                return true;
        } else if (matcher.in(fieldValueText(value))) {
            return true;
        }
    }
    return false;
}

} // namespace

QString scopeName(Scope scope) {
    // Indexed by the value of the scope, so the names must stay in the order of the enum.
    static const char16_t* const names[scopeCount] = {
        u"一般信息", u"个人信息", u"职业信息", u"相关资料", u"人际处理", u"客户处理", u"搜索全部"};
    return QString::fromUtf16(names[static_cast<int>(scope)]);
}

QString scopeButtonName(Scope scope) {
    return scope == Scope::All ? QStringLiteral("所有记录单选框")
                               : scopeName(scope) + QStringLiteral("单选框");
}

// Positions count from 1 and follow the field order of the table, so a field inserted there would
// shift these ranges.
std::vector<int> scopeFields(Scope scope) {
    std::vector<int> fields;
    const auto range = [&](int from, int to) {
        for (int p = from; p <= to; ++p)
            fields.push_back(p);
    };
    switch (scope) {
    case Scope::General:
        range(1, 1), range(20, 36), range(48, 55), range(60, 60), range(63, 63);
        break;
    case Scope::Personal:
        range(1, 1), range(7, 19), range(25, 36), range(61, 61), range(63, 63);
        break;
    case Scope::Occupation:
        range(38, 55), range(62, 62);
        break;
    case Scope::Related:
        range(56, 59);
        break;
    case Scope::Interpersonal:
        range(77, 88);
        break;
    case Scope::Customers:
        range(89, 96);
        break;
    case Scope::All:
        // Contains the fields of all the other scopes and adds position 76. Positions 64 to 75 are
        // not searched in any scope.
        range(1, 63), range(76, 96);
        break;
    }
    return fields;
}

QString keywordOf(const QString& typed) {
    // Blanks are removed inside the text as well as around it, both the ordinary one and the wide
    // U+3000: 张 三 becomes 张三. This works on a copy, and the message for no match still shows what
    // was typed.
    return QString(typed).remove(u' ').remove(QChar(0x3000));
}

QString genderText(int gender) {
    return gender == 1   ? QStringLiteral("男")
           : gender == 2 ? QStringLiteral("女")
                         : QStringLiteral("未知");
}

Result searchContacts(RecordStore* store, const QString& typed, Scope scope, const QDate& today) {
    Result result;
    // A null store is accepted and treated like a closed database.
    if (!store || !store->isOpen(ContactDatabase::alias())) {
        result.outcome = Outcome::NoDatabase;
        result.message = QStringLiteral("请先打开数据库");
        return result;
    }
    const QString keyword = keywordOf(typed);
    if (keyword.isEmpty()) {
        result.outcome = Outcome::EmptyKeyword;
        result.message = QStringLiteral("请输入搜索内容");
        return result;
    }
    const Criteria criteria(keyword, scope, today);
    const Matcher matcher(keyword);
    const std::vector<int> fields = scopeFields(scope);

    const TableReader table = store->table(ContactDatabase::alias());
    // Column by column: the texts held in memory, the coded fields where the keyword could be
    // in their text at all, then the memo texts, which live in the file, in one read.
    const FieldList schema = table.fields();
    std::vector<int> textFields;
    std::vector<int> codedFields;
    std::vector<int> memoFields;
    for (int position : fields) {
        // Positions count from 1, the schema from 0.
        const FieldType type = schema.value(position - 1).type;
        (type == FieldType::Text   ? textFields
         : type == FieldType::Memo ? memoFields
                                   : codedFields)
            .push_back(position);
    }
    const auto onlyOf = [&](const QString& allowed) {
        return std::all_of(keyword.begin(), keyword.end(),
                           [&](QChar c) { return allowed.contains(c); });
    };
    const QString folded = keyword.toLower();
    // A run of more digits than a field's text can hold rules that field out: an integer has at
    // most ten, a date text at most four in a row.
    qsizetype digits = 0;
    qsizetype longestRun = 0;
    for (const QChar c : keyword) {
        digits = c >= u'0' && c <= u'9' ? digits + 1 : 0;
        longestRun = std::max(longestRun, digits);
    }
    const bool numberPossible = onlyOf(QStringLiteral("0123456789-")) && longestRun <= 10;
    const bool datePossible = onlyOf(QStringLiteral("0123456789年月日时分秒")) && longestRun <= 4;
    // A logical value can match by any piece of true or false, so ru or als is enough to have
    // these fields checked.
    const bool logicalPossible =
        QStringLiteral("true").contains(folded) || QStringLiteral("false").contains(folded);
    const auto possible = [&](FieldType type) {
        switch (type) {
        case FieldType::Integer:
        case FieldType::Double:
            return numberPossible;
        case FieldType::DateTime:
            return datePossible;
        case FieldType::Logical:
            return logicalPossible;
        default:
            return true;
        }
    };
    std::vector<int> codedToCheck;
    for (int position : codedFields)
        if (possible(schema.value(position - 1).type))
            codedToCheck.push_back(position);

    // The first person record of each 项目索引, as a look-up by index finds it.
    const int count = table.count();
    // Two whole columns are read ahead, so that records which are no persons are passed over
    // without being opened.
    const std::vector<int> icons = table.readIntColumn(contact::iconIndex);
    const std::vector<int> indexes = table.readIntColumn(contact::itemIndex);
    // When neither the criteria nor a coded field can match, the loop below just picks the
    // candidates and leaves the matching to the text and memo passes.
    const bool readRecords = criteria.applies() || !codedToCheck.empty();
    std::vector<char> candidate(static_cast<std::size_t>(count) + 1, 0);
    // Slot 0 stays unused so that record numbers serve as positions. The marks are char because
    // the memo pass writes them from two threads: a vector of bool packs several marks into one
    // word, where writes to different records would collide.
    std::vector<char> matched(static_cast<std::size_t>(count) + 1, 0);
    std::vector<int> indexOf(static_cast<std::size_t>(count) + 1, -1);
    std::vector<char> seen(static_cast<std::size_t>(count) + 1, 0);
    for (int record = 1; record <= count; ++record) {
        const int index = indexes[static_cast<std::size_t>(record - 1)];
        // A negative index is refused here because the index is used as a position in seen.
        if (!contact::isPersonIcon(icons[static_cast<std::size_t>(record - 1)]) || index < 0)
            continue;
        // An index may be larger than the number of records, so the list grows as needed.
        if (static_cast<std::size_t>(index) >= seen.size())
            seen.resize(static_cast<std::size_t>(index) + 1, 0);
        if (seen[static_cast<std::size_t>(index)])
            continue;
        const RecordView r = table.at(record);
        // Tested before the index is marked as seen, so a deleted record does not hide a later
        // live one with the same index.
        if (r.isDeleted())
            continue;
        seen[static_cast<std::size_t>(index)] = 1;
        const auto row = static_cast<std::size_t>(record);
        candidate[row] = 1;
        indexOf[row] = index;
        matched[row] =
            readRecords && (criteriaHold(criteria, r) || fieldMatch(matcher, r, codedToCheck));
    }
    for (int position : textFields) {
        const std::vector<QString>* texts = table.textColumn(position);
        // The column counts its rows from 0 and the marks count from 1, hence row + 1. A null
        // column is passed over.
        for (std::size_t row = 0; texts && row < texts->size(); ++row)
            if (candidate[row + 1] && !matched[row + 1] && matcher.in((*texts)[row]))
                matched[row + 1] = 1;
    }
    // Called from two threads on a large table, each for its own records and so its own byte.
    const bool read = table.scanMemoTexts(memoFields, [&](int record, int, QStringView text) {
        const auto row = static_cast<std::size_t>(record);
        if (candidate[row] && !matched[row] && matcher.in(text))
            matched[row] = 1;
    });
    // A failed read discards the matches already marked, so a partial list is not presented as the
    // full result.
    if (!read) {
        result.outcome = Outcome::ReadFailed;
        result.message = QStringLiteral("无法读取数据库文件，搜索没有完成。");
        return result;
    }
    std::vector<std::pair<int, int>> found; // 项目索引, record
    for (int record = 1; record <= count; ++record)
        if (matched[static_cast<std::size_t>(record)])
            found.emplace_back(indexOf[static_cast<std::size_t>(record)], record);
    // The first-record rule above makes each index unique here, so the index alone settles the
    // order.
    std::sort(found.begin(), found.end());
    for (const auto& [index, record] : found) {
        const RecordView r = table.at(record);
        Hit hit;
        hit.index = index;
        hit.itemName = r.text(contact::itemName);
        hit.name = r.text(contact::name);
        hit.gender = r.integer(contact::gender);
        hit.path = treetable::treeItemPath(table, index);
        result.hits.push_back(hit);
    }
    result.outcome = result.hits.empty() ? Outcome::NotFound : Outcome::Found;
    // The typed text is quoted with its blanks, not the stripped keyword.
    if (result.hits.empty())
        result.message = QStringLiteral("搜索“") + typed + QStringLiteral("”未找到相关人");
    return result;
}

} // namespace search
