// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/RecordPages.h"
#include "store/RecordStore.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class BirthdayArea;
class ContactDatabase;
class QMenu;
class RecordSection;
class ShownPerson;
namespace channels {
struct Family;
}

// Shows one person on the pages 一般信息, 个人信息 and 职业信息 and runs the edit cycle:
// view mode, "开始修改", "保存" (one replaceWhere over every record of the person) and "取 消".
class RecordEditor : public QObject {
    Q_OBJECT
public:
    RecordEditor(const RecordControls& controls, ContactDatabase& database, ShownPerson& shown,
                 QObject* parent = nullptr);
    ~RecordEditor() override;

    // A section joins the show / save / cancel cycle (the editor does not own it).
    void addSection(RecordSection* section) { sections_.push_back(section); }

    // False for a group or no such item (the pages keep the person they showed).
    bool showRecord(int position);
    void clearRecordPages();
    void toggleEdit();
    void cancelEdit();
    bool isEditing() const;
    // While editing: whether the pages now hold anything other than what editing began with.
    bool isChanged() const;
    // The page now current: name, gender and age follow the page being worked on.
    void setCurrentPage(PageId page);
    // The gender was set from the tree: the choices follow outside editing.
    void showGender(int itemNumber, int gender);
    QMenu* slotMenu(const QString& family) const;
    QString slotBuffer(const QString& field) const { return buffers_.value(field); }

signals:
    // A person's record was put on the pages (also the same person again).
    void recordShown();
    // The saved person's items need their texts and icons again.
    void personSaved(int itemNumber);
    void pageRequested(PageId page);
    // "开始修改" without a database.
    void chooseActionRequested();
    // The keyboard goes to the window's focus box (a read-only box was entered).
    void focusBoxRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct SlotBinding {
        const channels::Family* family = nullptr;
        SlotControl control;
        QList<SlotBinding*> twins;
    };

    void buildSlots();
    void buildCovers();
    void openSlotMenu(SlotBinding* slot);
    void showSlot(const channels::Family& family, const QString& caption);
    void followSlotText(SlotBinding* slot);
    void setEditMode(bool editing);
    void showFields();
    void applyOccupationLabels(int type);
    void resetSlotCaptions();
    static QString firstCaption(const SlotBinding& slot);
    // Shows the slot's caption with the value the record (or, while editing, the buffer) holds;
    // with no person shown only the caption.
    void fillSlot(SlotBinding* slot, const QString& caption);
    QString valueOf(const QString& field);
    bool goToShownPerson();
    void stepAlternativeName(int step);
    // What a save writes to every record of the shown person, from the pages as they are.
    QList<Assignment> pageValues() const;
    bool writeShownRecord();
    void portraitButtonClicked();
    void showPortrait();
    QList<QWidget*> editorPages() const;

    RecordControls c_;
    ContactDatabase& database_;
    ShownPerson& shown_;
    PageId currentPage_ = PageId::General;
    QList<QWidget*> covers_;
    BirthdayArea* birthday_ = nullptr;
    QByteArray portrait_; // the picture box's content: the image file's bytes, unchanged
    std::vector<std::unique_ptr<SlotBinding>> slotStore_;
    QList<SlotBinding*> slots_;
    QHash<QString, QMenu*> menus_;
    QHash<QString, QString> buffers_;
    QString prefix_ = QStringLiteral("单位");
    std::vector<RecordSection*> sections_;
    int spinnerValue_ = 0;
    QList<Assignment> loadedValues_; // pageValues() when editing began
};
