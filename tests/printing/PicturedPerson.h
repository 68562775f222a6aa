// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "support/TestFiles.h"
#include "tree/TreeEditing.h"

#include <QColor>
#include <QImage>
#include <QStringList>
#include <gtest/gtest.h>

// 王芳, the last child of item `parent`, with ten small pictures of her own as 图片资料: what the
// tests of page 打印 print, whether the page stands alone or sits in the main window.
struct PicturedPerson {
    treeedit::Placement place;
    int number = 0;
};

inline PicturedPerson addPicturedPerson(ContactDatabase& database, RecordStore& store, int parent) {
    QStringList pictures;
    for (int i = 0; i < 10; ++i) {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 36, 200, 200));
        pictures << testfiles::homePath(QStringLiteral("图%1.png").arg(i));
        EXPECT_TRUE(image.save(pictures.last()));
    }
    PicturedPerson person{treeedit::lastChildOf(database, parent), 0};
    person.number = treeedit::insertItemRecord(database, "王芳", person.place.position,
                                               person.place.parent, contact::FemaleIcon);
    EXPECT_TRUE(database.goToPerson(person.number));
    EXPECT_TRUE(store.writeFields({{"姓名", "王芳"},
                                   {"性别", 2},
                                   {"爱好", "书法"},
                                   {"图片资料", pictures.join(QStringLiteral("◆"))}}));
    return person;
}
