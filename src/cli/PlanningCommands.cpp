// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliSupport.h"
#include "cli/OpenAsProgram.h"
#include "planning/DevelopmentAdvice.h"
#include "planning/LevelScales.h"
#include "planning/RelationLevels.h"
#include "planning/SocialEnergy.h"
#include "platform/ProgramDirectory.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/NumberText.h"
#include "store/OleDate.h"
#include "store/RecordStore.h"

#include <QDate>
#include <QSet>
#include <algorithm>

namespace {

// Sets single fields and prints the evaluations drawn from a database: one person's relation, the
// social summary, advice and level rows for a direction. Each command opens a session first and
// passes on its exit code. The social summary and the advice share summaryOf, so both rest on the
// same figures. Setting a field is the one command here that writes through a store action; it
// turns the text into a value of the field's type before the action begins.
constexpr int failure = 1;
constexpr int usageError = 2;

// A development direction 0–5, else -1 (said).
int directionOf(const QString& text) {
    // -1 can stand for failure because it lies outside the accepted range; openWithDirection turns
    // it into the usage exit code.
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 0 || value > 5) {
        cli::err(QStringLiteral("发展意向应为 0–5：%1").arg(text));
        return -1;
    }
    return value;
}

// Opens FILE for a command whose second argument is a development direction 0–5: 0, else the
// exit code.
int openWithDirection(cli::DatabaseSession& session, QStringList& args, const QString& usage,
                      int& direction) {
    if (const int code = session.open(args, 2, usage))
        return code;
    // open has checked that there are exactly two arguments, so args[1] exists. On failure
    // direction holds -1, and callers must return before using it.
    direction = directionOf(args[1]);
    return direction < 0 ? usageError : 0;
}

SocialSummary summaryOf(RecordStore& store) {
    // Without ratings of the user's own, a default OwnRatings stands in, so the summary is still
    // computed.
    const OwnRatings own = ownRatings(store).value_or(OwnRatings{});
    return computeSocialEnergy(ratedPersons(store), own);
}

// The fields a save of the record pages never writes: the tree's own bookkeeping.
bool isTreeField(const QString& field) {
    // Built once, on the first call. setField answers these names with the same message as an
    // unknown field. A new bookkeeping field must be added here, or set could overwrite it.
    static const QSet<QString> fields = {
        QStringLiteral("项目级索"), QStringLiteral("项目编号"), QStringLiteral("项目索引"),
        QStringLiteral("父项索引"), QStringLiteral("图片索引"), QStringLiteral("选中图片索引"),
        QStringLiteral("展开项目"), QStringLiteral("剪切项目"), QStringLiteral("临时操作"),
        QStringLiteral("复制索引"), QStringLiteral("复制父项"), QStringLiteral("项目名称")};
    return fields.contains(field);
}

// The value of `text` for a field of `type`, or nothing when it is not of that kind.
std::optional<QVariant> valueFor(FieldType type, const QString& text) {
    // Holds the outcome of the numeric conversions: "12x" leaves it false and gives nothing, while
    // "0" is a valid value and must not be taken for a failure.
    bool ok = false;
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo:
        return QVariant(text);
    case FieldType::Integer: {
        const int value = text.toInt(&ok);
        return ok ? std::optional<QVariant>(value) : std::nullopt;
    }
    case FieldType::Double: {
        const double value = text.toDouble(&ok);
        return ok ? std::optional<QVariant>(value) : std::nullopt;
    }
    case FieldType::Logical:
        // Just "0" and "1" are accepted; words such as "true" give nothing.
        if (text == QLatin1String("0") || text == QLatin1String("1"))
            return QVariant(text == QLatin1String("1"));
        return std::nullopt;
    case FieldType::DateTime: {
        // The text must be a date in ISO form, and it is stored as an OleDate.
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (!date.isValid())
            return std::nullopt;
        return QVariant::fromValue(OleDate::fromDate(date));
    }
    case FieldType::Bytes:
        // Bytes cannot be given as text, so such a field ends at the nullopt below and the command
        // reports a wrong value.
        break;
    }
    return std::nullopt;
}

} // namespace

namespace cli {

// Writes one field into every record of the person at a tree position, as a save would.
int setField(QStringList args) {
    cli::DatabaseSession session;
    if (const int code = session.openPerson(args, 4,
                                            QStringLiteral("set FILE INDEX FIELD VALUE "
                                                           "[--password-file F|-]")))
        return code;
    const int number = session.person;
    const QString field = args[2];
    const FieldList fields = session.store.fields();
    // The field is looked up in the table's own list by its exact name, and the type found there
    // decides how the text is read.
    const auto definition = std::find_if(fields.begin(), fields.end(),
                                         [&](const FieldSpec& f) { return f.name == field; });
    if (definition == fields.end() || isTreeField(field)) {
        err(QStringLiteral("没有可以设置的字段：%1").arg(field));
        return failure;
    }
    // definition may be dereferenced here because the end iterator has already led to a return
    // above.
    const std::optional<QVariant> value = valueFor(definition->type, args[3]);
    if (!value) {
        err(QStringLiteral("字段“%1”的值不对：%2").arg(field, args[3]));
        return failure;
    }
    RecordStore::Action action(session.store);
    // The condition is the item number, not the current record, so every record carrying that
    // number gets the value. The commit is tried only after the replace has succeeded.
    if (!session.store.replaceWhere(contact::itemNumberIs(number), {Assignment(field, *value)}) ||
        !action.commit()) {
        err(QStringLiteral("设置字段失败：数据库文件没有改变。"));
        return failure;
    }
    return 0;
}

int evaluate(QStringList args) {
    cli::DatabaseSession session;
    if (const int code = session.openPerson(
            args, 2, QStringLiteral("evaluate FILE INDEX [--password-file F|-]")))
        return code;
    const levels::Values values = levels::valuesOf(session.store.currentRecord());
    // The energy comes from the user's own ratings, not from the person's record, and falls back
    // to that of a default OwnRatings.
    const int energy = ownRatings(session.store).value_or(OwnRatings{}).energy();
    const levels::Evaluation e = levels::evaluateRelation(values, energy);
    out(QStringLiteral("energy=") + e.energyText);
    out(QStringLiteral("benefit=") + e.benefitText);
    out(QStringLiteral("R=") + numberToText(e.benefit));
    return 0;
}

int social(QStringList args) {
    cli::DatabaseSession session;
    if (const int code = session.open(args, 1, QStringLiteral("social FILE [--password-file F|-]")))
        return code;
    const SocialSummary s = summaryOf(session.store);
    // The names are the keys of the printed lines, each paired with its count here, so a key and
    // its value stay together when the order changes.
    const std::pair<const char*, int> counts[] = {
        {"count_related", s.related},         {"count_power", s.powerAllies},
        {"count_business", s.businessAllies}, {"count_technical", s.technicalAllies},
        {"count_social", s.socialAllies},     {"count_debt", s.debtRisks},
        {"count_legal", s.legalRisks}};
    for (const auto& [name, count] : counts)
        out(QString::fromLatin1(name) + u'=' + QString::number(count));
    const char* const labelNames[] = {"label_power",  "label_business", "label_technical",
                                      "label_social", "label_debt",     "label_legal"};
    // The 6 must match the number of labelNames, whose order must be that of s.labels. value(i)
    // gives an empty text for a missing label, so all six lines are printed in any case.
    for (int i = 0; i < 6; ++i)
        out(QString::fromLatin1(labelNames[i]) + u'=' + s.labels.value(i));
    out(QStringLiteral("trend=") + s.trend);
    return 0;
}

int adviceFor(QStringList args) {
    cli::DatabaseSession session;
    int direction = 0;
    if (const int code = openWithDirection(
            session, args, QStringLiteral("advice FILE DIRECTION [--password-file F|-]"),
            direction))
        return code;
    // The summary is computed for the whole table; the direction only enters when the advice is
    // chosen.
    out(advice::adviceText(direction, summaryOf(session.store)));
    return 0;
}

int levelRows(QStringList args) {
    cli::DatabaseSession session;
    int direction = 0;
    if (const int code = openWithDirection(
            session, args, QStringLiteral("levels FILE DIRECTION [--password-file F|-]"),
            direction))
        return code;
    // The level is named as in the level box (金星×2, 零级, 蓝星×1): the list's "×2" needs
    // its star colour to be read.
    const QStringList choices = relationlevels::levelChoices();
    for (const relationlevels::Row& row : relationlevels::levelRows(session.store, direction)) {
        // The clamp keeps the index below between 1 and 7. The choices run from high to low: level
        // 2 reads entry 2 (金星×2), level 0 entry 4 (零级) and level -1 entry 5 (蓝星×1). A starLevel of
        // 5 is shown as 3, entry 1.
        const int level = std::clamp(row.starLevel, -3, 3);
        out(QStringList{escaped(row.name), row.energy, row.benefit, choices.value(4 - level),
                        row.advice}
                .join(u'\t'));
    }
    return 0;
}

} // namespace cli
