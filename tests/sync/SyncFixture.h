// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FakeCollection.h"
#include "platform/ProgramDirectory.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/FieldValue.h"
#include "store/RecordStore.h"
#include "support/TestFiles.h"
#include "sync/ContactSync.h"
#include "sync/MappedCard.h"
#include "tree/TreeEditing.h"

#include <functional>
#include <gtest/gtest.h>

// An encrypted contacts database on disk, an in-memory address book, and one sync at a time
// with the state table opened and closed as the program does.
class SyncFixture : public testing::Test {
protected:
    // Declared before db, which is constructed from it: members are initialised in the order of
    // their declaration.
    RecordStore store;
    ContactDatabase db{store, programDirectory()};
    FakeCollection book;
    const QString path = testfiles::homePath(QStringLiteral("同步测试.edb"));
    // Used for the database, for the state table in sync() and again in reopen(), so a test that
    // changes the database's password has to change this too.
    QString password = QStringLiteral("钥匙");
    // Set when a sync asks about deletions and not cleared by the next one; a test with several
    // syncs resets it itself.
    bool asked = false;
    std::function<bool()> cancelled;
    // The counts of the last question, in the order here, there, persons.
    std::tuple<int, int, int> question;

    void SetUp() override {
        ASSERT_TRUE(treeedit::createDatabase(db, path, {QStringLiteral("朋友")}));
        ASSERT_TRUE(db.setPassword(password));
    }

    // Appends the person as the last child of item 0 and returns the new item number, by which
    // set(), get() and deletePerson() find it again.
    int addPerson(const QString& name, const QString& mobile, const QString& email = {}) {
        const treeedit::Placement place = treeedit::lastChildOf(db, 0);
        const int n = treeedit::insertItemRecord(db, name, place.position, place.parent,
                                                 contact::MaleIcon, true);
        // ASSERT_GT would not compile here, as the fatal checks need a function that returns void.
        EXPECT_GT(n, 0);
        set(n, QStringLiteral("移动电话1"), mobile);
        if (!email.isEmpty())
            set(n, QStringLiteral("个人电邮1"), email);
        return n;
    }
    void set(int n, const QString& field, const QVariant& value) {
        // The store is shared with the state table, so the contacts table is selected before the
        // write.
        store.selectTable(ContactDatabase::alias());
        ASSERT_TRUE(store.replaceWhere(contact::itemNumberIs(n), {Assignment(field, value)}));
    }
    QString get(int n, const QString& field) {
        // A missing person gives a text of its own, which a test can tell from an empty field.
        if (!db.goToPerson(n))
            return QStringLiteral("<none>");
        return fieldValueText(store.readField(field));
    }
    void deletePerson(int n) {
        const std::vector<int> at = db.positionsOf(n);
        // Expects the person at exactly one place in the tree, as only the first position is
        // deleted, along with everything below it.
        ASSERT_EQ(at.size(), 1u);
        ASSERT_TRUE(treeedit::deleteSubtree(db, at.front()));
    }

    davsync::ContactOutcome sync(bool allowDeletions = false) {
        // Table and state live for one call only, so each sync starts from what the previous one
        // stored and not from anything left in memory.
        davsync::StateTable table(store, path, password);
        EXPECT_TRUE(table.open());
        std::optional<davsync::SyncState> state = table.load();
        EXPECT_TRUE(state.has_value());
        if (!state)
            return {};
        davsync::SyncControl control;
        // Notes the question and gives the answer fixed by the caller; without an argument
        // deletions are refused.
        control.allowDeletions = [&](int here, int there, int persons) {
            asked = true;
            question = {here, there, persons};
            return allowDeletions;
        };
        control.cancelled = cancelled;
        return davsync::syncContacts(db, book, table, *state, control);
    }

    // Uses the same fields and order as persons(), so both lists can be compared directly. Empty
    // fields keep their separators: a name 甲 with mobile 1 and nothing else gives 甲|1||.
    static QString line(const davsync::FieldTexts& t) {
        return QStringList{t.value(contact::name), t.value(QStringLiteral("移动电话1")),
                           t.value(QStringLiteral("个人电邮1")),
                           t.value(QStringLiteral("常规备注"))}
            .join(u'|');
    }
    // Every local person as name|mobile|e-mail|note, sorted.
    QStringList persons() {
        QStringList out;
        store.selectTable(ContactDatabase::alias());
        for (const int record : contact::personsOncePerNumber(store)) {
            store.goToRecord(record);
            const RecordView r = store.currentRecord();
            out << QStringList{r.text(contact::name), r.text(QStringLiteral("移动电话1")),
                               r.text(QStringLiteral("个人电邮1")),
                               r.text(QStringLiteral("常规备注"))}
                       .join(u'|');
        }
        out.sort();
        return out;
    }
    // The same of every card in the address book.
    QStringList cards() {
        QStringList out;
        // A body that cannot be mapped yields the line ||| instead of dropping out, so the number
        // of lines still equals the number of cards.
        for (const FakeCollection::Resource& r : std::as_const(book.resources))
            out << line(davsync::mappedCard(r.body).value_or(davsync::MappedCard{}).texts);
        // The map is ordered by href and the table by record, so only sorting makes the two sides
        // comparable.
        out.sort();
        return out;
    }
    // Closes the database and reads it back from disk, which shows whether a change was really
    // stored.
    void reopen() {
        db.close();
        ASSERT_TRUE(treeedit::openDatabase(db, path, password, {}));
    }
};
