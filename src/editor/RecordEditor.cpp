// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/RecordEditor.h"

#include "editor/BirthdayArea.h"
#include "editor/ChannelSlots.h"
#include "editor/OccupationLabels.h"
#include "editor/RecordSection.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "platform/WholeFile.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "ui/FailureMessage.h"
#include "ui/ImageFiles.h"
#include "ui/ShownPerson.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <variant>

namespace {

// Turns a caption as displayed back into the form fillSlot() expects: "学校电话2" becomes "单位电话2".
QString standardCaption(const QString& caption) {
    return channels::withPrefix(caption, QStringLiteral("单位"));
}

// Compares position by position, so both lists must be built in the same order. A value that is
// not a QVariant counts as different, which makes isChanged() report a change rather than miss
// one.
bool sameValues(const QList<Assignment>& a, const QList<Assignment>& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const auto* left = std::get_if<QVariant>(&a[i].value);
        const auto* right = std::get_if<QVariant>(&b[i].value);
        if (a[i].field != b[i].field || !left || !right || *left != *right)
            return false;
    }
    return true;
}

} // namespace

// Sets up slots, covers and the birthday area, then connects the controls. A record then travels
// from showRecord() through showFields() into the controls; toggleEdit() opens them for editing
// and later writes what pageValues() collects, while cancelEdit() reloads them from the record.
RecordEditor::RecordEditor(const RecordControls& controls, ContactDatabase& database,
                           ShownPerson& shown, QObject* parent)
    : QObject(parent), c_(controls), database_(database), shown_(shown) {
    buildSlots();
    buildCovers();
    birthday_ = new BirthdayArea(c_.birthday, database_, shown_, this);
    // Zodiac and constellation are never typed: Tab passes them by.
    c_.birthday.zodiacBox->setFocusPolicy(Qt::NoFocus);
    c_.birthday.constellationBox->setFocusPolicy(Qt::NoFocus);
    connect(c_.portraitButton, &QPushButton::clicked, this, &RecordEditor::portraitButtonClicked);
    c_.portrait->installEventFilter(this);
    for (int n = 0; n < 3; ++n) {
        connect(c_.editButtons[n], &QPushButton::clicked, this, &RecordEditor::toggleEdit);
        connect(c_.cancelButtons[n], &QPushButton::clicked, this, &RecordEditor::cancelEdit);
    }
    // The name and gender of pages 0 and 1 mirror each other, from the page being worked on.
    connect(c_.name1, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Just the page being worked on passes its text on, so filling the other box does not send
        // the text back.
        if (currentPage_ == PageId::General)
            c_.name2->setText(text);
    });
    connect(c_.name2, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (currentPage_ == PageId::Personal)
            c_.name1->setText(text);
    });
    // activated comes from a choice by the user, not from setCurrentIndex(), so loading a record
    // does not start the mirroring.
    connect(c_.gender1, &QComboBox::activated, this, [this](int index) {
        if (currentPage_ == PageId::General)
            c_.gender2->setCurrentIndex(index);
    });
    connect(c_.gender2, &QComboBox::activated, this, [this](int index) {
        if (currentPage_ == PageId::Personal)
            c_.gender1->setCurrentIndex(index);
    });
    connect(c_.occupationType, &QComboBox::activated, this, &RecordEditor::applyOccupationLabels);
    c_.occupationType->view()->window()->installEventFilter(this); // its list closing

    connect(c_.alternativeSpinner, &QSpinBox::valueChanged, this, [this](int value) {
        // The spinner's number has no meaning of its own; its direction counts. From 5 to 6 is a
        // step up, from 5 to 3 a single step down.
        const int step = value > spinnerValue_ ? 1 : -1;
        spinnerValue_ = value;
        stepAlternativeName(step);
    });
    connect(c_.alternativeBox, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The label names the field, and so the buffer, that the typed text belongs to.
        if (shown_.editing() && c_.alternativeBox->hasFocus())
            buffers_[c_.alternativeLabel->text()] = text;
    });
    // eventFilter() needs the events of these boxes for Ctrl+Tab in notes and for handing on the
    // keyboard outside editing.
    for (QWidget* page : editorPages())
        for (QWidget* w : page->findChildren<QWidget*>())
            if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w))
                w->installEventFilter(this);
    // Comes last because it uses the covers, the birthday area and the portrait controls prepared
    // above.
    setEditMode(false);
}

RecordEditor::~RecordEditor() = default;

QList<QWidget*> RecordEditor::editorPages() const {
    return {c_.pages[0], c_.pages[1], c_.pages[2]};
}

// The birthday area keeps its own copy of the page, so both have to change together.
void RecordEditor::setCurrentPage(PageId page) {
    currentPage_ = page;
    birthday_->setCurrentPage(page);
}

// Takes over a gender for the person on display. It is ignored while editing, where it would
// overwrite the user's choice, and for another person. Values outside 0 to 2 are pulled to the
// nearest end: 7 becomes 2.
void RecordEditor::showGender(int itemNumber, int gender) {
    if (shown_.editing() || itemNumber != shown_.itemNumber())
        return;
    c_.gender1->setCurrentIndex(qBound(0, gender, 2));
    c_.gender2->setCurrentIndex(qBound(0, gender, 2));
}

bool RecordEditor::isEditing() const {
    return shown_.editing();
}

// Collects the pages anew and compares them with the snapshot from the start of editing, so a text
// changed and then changed back counts as unchanged.
bool RecordEditor::isChanged() const {
    return shown_.editing() && !sameValues(pageValues(), loadedValues_);
}

// Gives a null pointer for a family name that has no menu.
QMenu* RecordEditor::slotMenu(const QString& family) const {
    return menus_.value(family);
}

// Makes one menu per family first, then a binding per slot control, and links the twins last, when
// all bindings exist.
void RecordEditor::buildSlots() {
    QWidget* menuParent = c_.pages[0];
    for (const channels::Family& family : channels::families()) {
        auto* menu = new QMenu(menuParent);
        menu->setObjectName(family.menu);
        for (const channels::Slot& entry : family.entries) {
            QAction* action = menu->addAction(entry.caption);
            // The data keeps the standard caption, since the visible text is rewritten when the
            // occupation prefix changes.
            action->setData(entry.caption);
            connect(action, &QAction::triggered, this,
                    [this, &family, action] { showSlot(family, action->data().toString()); });
        }
        menus_.insert(family.menu, menu);
    }
    for (const SlotControl& control : c_.slotControls) {
        // slotStore_ owns the bindings and slots_ holds plain pointers to them. Each binding is
        // its own heap object, so the pointers captured by the connections stay valid while the
        // store grows.
        slotStore_.push_back(std::make_unique<SlotBinding>());
        SlotBinding* s = slotStore_.back().get();
        s->family = channels::familyByMenu(control.familyMenu);
        Q_ASSERT(s->family);
        s->control = control;
        slots_ << s;
        connect(control.button, &QToolButton::clicked, this, [this, s] { openSlotMenu(s); });
        connect(control.box, &QLineEdit::textChanged, this, [this, s] { followSlotText(s); });
    }
    // Twins are slots of one family of which exactly one lies on the General page. With one slot
    // there and two elsewhere, the first has two twins and the others have one each; those two are
    // not twins of each other.
    for (SlotBinding* a : slots_)
        for (SlotBinding* b : slots_)
            if (a != b && a->family == b->family &&
                (a->control.page == PageId::General) != (b->control.page == PageId::General))
                a->twins << b;
}

void RecordEditor::buildCovers() {
    // Transparent covers over the choices of pages 0–2 take their clicks in view mode.
    const std::pair<const char16_t*, QList<QWidget*>> covers[] = {
        {u"掩盖透明标签a", {c_.gender1, c_.marriage}},
        {u"掩盖透明标签b", {c_.gender2}},
        {u"掩盖职业类型透明标签", {c_.occupationType}},
    };
    for (const auto& [name, targets] : covers) {
        // The cover shares the parent of its first target, and eventFilter() uses the targets'
        // geometry as it stands, so all targets of a cover must have this same parent.
        auto* cover = new QLabel(targets.first()->parentWidget());
        cover->setObjectName(QString::fromUtf16(name));
        QVariantList list;
        for (QWidget* target : targets) {
            target->installEventFilter(this);
            // The two properties link both ways: from a target that moved to its cover, and from
            // the cover to all targets it must span. They are stored as QObject pointers because
            // eventFilter() reads them back as that type.
            target->setProperty("cover", QVariant::fromValue(static_cast<QObject*>(cover)));
            list << QVariant::fromValue(static_cast<QObject*>(target));
        }
        cover->setProperty("targets", list);
        covers_ << cover;
    }
}

// The slots of a family share one menu, so what this button offers is set afresh at each opening.
// Entries not offered are greyed out, in 单电 also hidden; an empty offer list means that all are
// allowed.
void RecordEditor::openSlotMenu(SlotBinding* slot) {
    QMenu* menu = menus_.value(slot->family->menu);
    const bool hideOthers = slot->family->menu == QStringLiteral("单电");
    const QStringList& offered = slot->control.offered;
    for (QAction* action : menu->actions()) {
        const bool isOffered = offered.isEmpty() || offered.contains(action->data().toString());
        action->setVisible(isOffered || !hideOthers);
        action->setEnabled(isOffered);
    }
    QToolButton* button = slot->control.button;
    menu->popup(button->mapToGlobal(QPoint(button->width(), 0)));
}

// The menu entry does not tell which button opened the menu, so the first slot of the family on
// the current page that offers the caption takes it. On the General page the offer list is not
// consulted.
void RecordEditor::showSlot(const channels::Family& family, const QString& caption) {
    for (SlotBinding* s : slots_) {
        // Families are compared by address: the argument must be the element of
        // channels::families() itself, not a copy.
        if (s->family != &family || s->control.page != currentPage_)
            continue;
        const QStringList& offered = s->control.offered;
        if (currentPage_ != PageId::General && !offered.isEmpty() && !offered.contains(caption))
            continue;
        fillSlot(s, caption);
        return;
    }
}

// Expects the standard caption and adds the current prefix for display. While editing the value
// comes from the buffers, which hold changes not yet saved; otherwise it comes from the record.
void RecordEditor::fillSlot(SlotBinding* slot, const QString& standard) {
    const QString shown = slot->family->unit ? channels::withPrefix(standard, prefix_) : standard;
    // The caption changes before the text: followSlotText() runs on the text change and reads the
    // caption to find the field, so the other order could store the new value under the old field.
    slot->control.button->setText(shown);
    const QString field = channels::fieldForCaption(*slot->family, standard);
    slot->control.box->setText(shown_.editing() ? buffers_.value(field) : valueOf(field));
}

// Carries a changed text to the twins that show the same caption and, when typed, into the buffer.
// Setting a twin's text calls this method for the twin too, which ends at the page test since the
// twin lies on another page.
void RecordEditor::followSlotText(SlotBinding* slot) {
    if (currentPage_ != slot->control.page)
        return;
    QLineEdit* box = slot->control.box;
    for (SlotBinding* twin : slot->twins)
        if (twin->control.button->text() == slot->control.button->text())
            twin->control.box->setText(box->text());
    // A text set by the program into a box without the keyboard is display only and must not count
    // as input.
    if (shown_.editing() && box->hasFocus()) {
        const QString field =
            channels::fieldForCaption(*slot->family, slot->control.button->text());
        // A caption that names no field must not create a buffer entry under an empty name.
        if (!field.isEmpty())
            buffers_[field] = box->text();
    }
}

// Moves the store to the shown person's row. Reads through the store depend on its current row, so
// this comes before them; it fails when no person is shown or the row is not found.
bool RecordEditor::goToShownPerson() {
    return shown_.isShown() && database_.goToPerson(shown_.itemNumber());
}

// Reads from the database, not the buffers, and gives an empty text when there is no person to
// read.
QString RecordEditor::valueOf(const QString& field) {
    return goToShownPerson() ? database_.store().readText(field) : QString();
}

// Runs both when a record is shown and when the user picks a type. An unknown type leaves labels,
// prefix and slots as they are.
void RecordEditor::applyOccupationLabels(int type) {
    const auto labels = occupation::labelsFor(type);
    if (!labels)
        return;
    const OccupationLabelControls& l = c_.occupationLabels;
    const std::pair<QLabel*, QString> texts[] = {
        {l.unitName, labels->unitName},      {l.occupation, labels->occupation},
        {l.department, labels->department},  {l.office, labels->office},
        {l.leader, labels->leader},          {l.colleagues, labels->colleagues},
        {l.workContent, labels->workContent}};
    for (const auto& [label, text] : texts)
        label->setText(text);
    // Must be set before the menus and slots below, which both build their captions from it.
    prefix_ = labels->prefix;
    for (const channels::Family& family : channels::families()) {
        if (!family.unit)
            continue;
        // Built from the standard caption in the data rather than from the present text, so
        // repeated changes of type do not build on each other.
        for (QAction* action : menus_.value(family.menu)->actions())
            action->setText(channels::withPrefix(action->data().toString(), prefix_));
    }
    // Unit buttons go back to their family's first slot; the boxes follow them, so a second
    // slot's value is never left under a first-slot caption (the next keystroke would store it
    // into the wrong field).
    for (SlotBinding* s : slots_) {
        if (!s->family->unit)
            continue;
        // With signals blocked, followSlotText() does not run, so refilling neither reaches the
        // twins nor writes to the buffers; the loop fills the twins itself.
        const QSignalBlocker block(s->control.box);
        fillSlot(s, firstCaption(*s));
    }
}

// The slot a button starts with: the first one offered on that button, or the first of the family
// when there is no restriction.
QString RecordEditor::firstCaption(const SlotBinding& slot) {
    return slot.control.offered.isEmpty() ? slot.family->entries.first().caption
                                          : slot.control.offered.first();
}

// Puts the slots of all families back to their first caption, unlike applyOccupationLabels(),
// which does so for the unit families.
void RecordEditor::resetSlotCaptions() {
    for (SlotBinding* s : slots_) {
        const QSignalBlocker block(s->control.box);
        fillSlot(s, firstCaption(*s));
    }
}

// Returns false when the position has no row or the row's icon is not a person's; the displayed
// person and the sections are then untouched, though the store may already stand on another row.
bool RecordEditor::showRecord(int position) {
    RecordStore& store = database_.store();
    store.selectTable(ContactDatabase::alias());
    if (!contact::goToIndex(store, position) ||
        !contact::isPersonIcon(store.readInt(contact::iconIndex)))
        return false;
    for (RecordSection* section : sections_)
        section->load(store.currentRecord());
    const int number = store.readInt(contact::itemNumber);
    // Compared before shown_ takes the new number. Showing the same person again, as after a save,
    // therefore keeps the user's page.
    const bool other = number != shown_.itemNumber();
    shown_.show(position, number, store.readText(contact::itemName),
                store.readInt(contact::starLevel));
    if (other)
        emit pageRequested(PageId::General);
    // Has to follow shown_.show(), because it looks up the row through the shown person's number.
    showFields();
    emit recordShown();
    return true;
}

// Fills the pages from the stored record and finds the row itself, so cancelEdit() can call it
// without going through showRecord(). Editing must be off by then, or fillSlot() would take the
// buffers instead of the record.
void RecordEditor::showFields() {
    if (!goToShownPerson())
        return;
    RecordStore& store = database_.store();
    const RecordView r = store.currentRecord();
    const int type = r.integer(QStringLiteral("职业类型"));
    // A stored type without an entry in the box keeps the box's present choice.
    if (type >= 0 && type < c_.occupationType->count())
        c_.occupationType->setCurrentIndex(type);
    // Called directly because setCurrentIndex() does not emit activated. It precedes the slot
    // captions, which need the new prefix.
    applyOccupationLabels(type);
    resetSlotCaptions();
    for (const TextFieldControl& f : c_.textFields) {
        // A text field has either a line or a note behind it; without a line the note must be set.
        if (f.line)
            f.line->setText(r.text(f.field));
        else
            f.note->setPlainText(r.text(f.field));
    }
    c_.name1->setText(r.text(contact::name));
    c_.name2->setText(r.text(contact::name));
    // Limited to the three entries of the boxes, so a stored 5 shows as 2 and a negative value as
    // 0.
    const int gender = qBound(0, r.integer(contact::gender), 2);
    c_.gender1->setCurrentIndex(gender);
    c_.gender2->setCurrentIndex(gender);
    c_.marriage->setCurrentIndex(qBound(0, r.integer(QStringLiteral("婚姻")), 2));
    birthday_->showBirthFields(r);
    portrait_ = r.bytes(QStringLiteral("照片"));
    showPortrait();
    // The messenger slots open on the first channel that holds something.
    const QString im = channels::imCaptionFor(r);
    for (SlotBinding* s : slots_)
        if (s->family->menu == QStringLiteral("网通")) {
            const QSignalBlocker block(s->control.box);
            fillSlot(s, im);
        }
    // The first name that is filled wins, in the order of alternativeNames(): with just 昵称 filled
    // the label becomes 昵称, and with none it stays 英文名.
    QString alternative = channels::alternativeNames().first();
    for (const QString& name : channels::alternativeNames())
        if (!r.text(name).isEmpty()) {
            alternative = name;
            break;
        }
    c_.alternativeLabel->setText(alternative);
    c_.alternativeBox->setText(r.text(alternative));
}

void RecordEditor::stepAlternativeName(int step) {
    const QString next = channels::stepAlternativeName(c_.alternativeLabel->text(), step);
    // The label goes first: if the box has the keyboard, its text change is stored under the
    // label's name, which must already be the new one.
    c_.alternativeLabel->setText(next);
    c_.alternativeBox->setText(shown_.editing() ? buffers_.value(next) : valueOf(next));
}

// Empties the pages for the state without a person: texts, choices and portrait first, then labels
// and slots back to type 0.
void RecordEditor::clearRecordPages() {
    for (QWidget* page : editorPages()) {
        for (QLineEdit* line : page->findChildren<QLineEdit*>())
            line->clear();
        for (QPlainTextEdit* note : page->findChildren<QPlainTextEdit*>())
            note->clear();
    }
    for (QComboBox* choice : {c_.gender1, c_.gender2, c_.marriage, c_.occupationType})
        choice->setCurrentIndex(0);
    portrait_.clear();
    showPortrait();
    shown_.clear(); // before the captions: with no person they show no value
    applyOccupationLabels(0);
    resetSlotCaptions();
    c_.alternativeLabel->setText(QStringLiteral("英文名"));
}

// The one place that switches between viewing and editing; the constructor, toggleEdit() and
// cancelEdit() go through it so that boxes, covers, birthday area and button captions agree.
void RecordEditor::setEditMode(bool editing) {
    // Set before the rest because showPortrait() below picks the button's caption by this state.
    shown_.setEditing(editing);
    for (QWidget* page : editorPages()) {
        for (QLineEdit* line : page->findChildren<QLineEdit*>())
            line->setReadOnly(!editing || line == c_.birthday.zodiacBox ||
                              line == c_.birthday.constellationBox);
        for (QPlainTextEdit* note : page->findChildren<QPlainTextEdit*>())
            note->setReadOnly(!editing);
        // In view mode the combo boxes look as always but take no clicks (covers lie over
        // them); the spinners stay usable: 公历/农历 works outside editing, the others check.
        for (QWidget* choice : page->findChildren<QWidget*>())
            if (qobject_cast<QComboBox*>(choice) || qobject_cast<QDateEdit*>(choice))
                choice->setFocusPolicy(editing ? Qt::StrongFocus : Qt::NoFocus);
    }
    for (QWidget* cover : covers_) {
        cover->setVisible(!editing);
        // Raised so that the cover lies above its choices and receives their clicks.
        cover->raise();
    }
    birthday_->setEditing(editing);
    showPortrait();
    for (QPushButton* button : c_.editButtons)
        button->setText(editing ? QStringLiteral("保存") : QStringLiteral("开始修改"));
}

// Bytes that are no readable picture leave the box empty but are kept, and while editing the
// button still offers 更换图片, since it goes by the bytes and not by the display.
void RecordEditor::showPortrait() {
    QLabel* box = c_.portrait;
    QPixmap picture;
    if (!portrait_.isEmpty() && picture.loadFromData(portrait_))
        box->setPixmap(picture.scaled(box->size() - QSize(2, 2), Qt::KeepAspectRatio,
                                      Qt::SmoothTransformation));
    else
        box->clear();
    c_.portraitButton->setText(!shown_.editing()     ? QStringLiteral("导出图片")
                               : portrait_.isEmpty() ? QStringLiteral("导入图片")
                                                     : QStringLiteral("更换图片"));
}

// While editing the button reads a picture file into portrait_; outside editing it writes the
// stored bytes to a file the user names.
void RecordEditor::portraitButtonClicked() {
    const QString filter = QStringLiteral("*.bmp;*.jpg;*.gif;*.png;*.ico;*.cur");
    if (shown_.editing()) {
        const QString path = dialogs().openFileName(
            QStringLiteral("导入图片"), imagefiles::startFolder(), imagefiles::openFilter());
        QFile file(path);
        // A cancelled dialog and a file that cannot be opened both leave the present picture in
        // place.
        if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
            return;
        // Held in memory until a save writes it through pageValues(); cancelEdit() replaces it
        // with the stored picture by way of showFields().
        portrait_ = file.readAll();
        showPortrait();
        return;
    }
    if (portrait_.isEmpty()) {
        dialogs().showMessage(QStringLiteral("尚未加入图片。"), infoCaption());
        return;
    }
    QString path = dialogs().saveFileName(QStringLiteral("保存图片"), imagefiles::startFolder(),
                                          QString(), QStringLiteral("图片(%1)|%1").arg(filter));
    if (path.isEmpty())
        return;
    // A name typed without an extension gets one: "photo" becomes "photo.bmp".
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".bmp");
    // The stored bytes as they are, whatever the chosen extension says.
    QString error;
    if (!wholefile::write(path, portrait_, &error))
        dialogs().showMessage(QStringLiteral("图片保存失败：") + error, infoCaption());
}

// Serves several kinds of watched objects in turn: portrait, occupation list, covered choices,
// zodiac and constellation boxes, notes and read-only boxes. Returning true swallows the event;
// the cover and focus steps let it pass on to the widget.
bool RecordEditor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick && shown_.editing() &&
        watched == c_.portrait) {
        // Removes the picture from the pages only; the record keeps it until the save.
        portrait_.clear();
        showPortrait();
        return true;
    }
    if (event->type() == QEvent::Hide && watched == c_.occupationType->view()->window()) {
        emit focusBoxRequested();
        return false;
    }
    // A cover follows the choices it lies over.
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
        event->type() == QEvent::Show) {
        // Objects without the property give a null pointer here and are skipped, so the filter can
        // watch widgets that have no cover.
        if (auto* cover = qobject_cast<QLabel*>(watched->property("cover").value<QObject*>())) {
            // Only the choices themselves are covered, not what lies between them.
            QRegion area;
            for (const QVariant& target : cover->property("targets").toList())
                area += qobject_cast<QWidget*>(target.value<QObject*>())->geometry();
            // The cover spans all targets and the mask cuts out the gaps. The mask counts from the
            // cover's own corner, hence the shift: targets at x = 10 and x = 100 give a cover
            // starting at 10 with mask parts at 0 and 90.
            cover->setGeometry(area.boundingRect());
            cover->setMask(area.translated(-area.boundingRect().topLeft()));
            if (cover->isVisible())
                cover->raise();
        }
    }
    // Zodiac and constellation follow from the birthday; they are never typed.
    const bool derived =
        watched == c_.birthday.zodiacBox || watched == c_.birthday.constellationBox;
    if (derived && shown_.editing() && event->type() == QEvent::MouseButtonPress) {
        dialogs().showMessage(QStringLiteral("请通过修改出生日来设置生肖和星座。"), infoCaption());
        return true;
    }
    // Ctrl+Tab types the tab that Tab no longer does in a note.
    if (auto* note = qobject_cast<QPlainTextEdit*>(watched);
        note && shown_.editing() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier) {
            note->insertPlainText(QStringLiteral("\t"));
            return true;
        }
    }
    // Read-only boxes hand the keyboard to the focus box.
    if (!shown_.editing() && event->type() == QEvent::FocusIn)
        emit focusBoxRequested();
    return QObject::eventFilter(watched, event);
}

// One button for both directions: it starts editing in view mode and saves while editing. Without
// an open database it asks for an action to be chosen instead, and without a shown person it does
// nothing.
void RecordEditor::toggleEdit() {
    if (!database_.isOpen()) {
        emit chooseActionRequested();
        return;
    }
    if (!shown_.isShown())
        return;
    if (!shown_.editing()) {
        // Filled before editing begins, because from then on fillSlot() and pageValues() take the
        // channel values from here and no longer from the record.
        buffers_.clear();
        if (goToShownPerson())
            for (const QString& field : channels::bufferedFields())
                buffers_.insert(field, database_.store().readText(field));
        setEditMode(true);
        // Taken after the switch, so that what the switch itself changes in the controls does not
        // count as a change by the user.
        loadedValues_ = pageValues();
        return;
    }
    // Written first: a save that fails keeps the pages in editing with every change.
    if (!writeShownRecord()) {
        reportFailedChange(QStringLiteral("保存资料"));
        return;
    }
    // Editing ends before the record is shown again, so that the boxes are filled from the saved
    // record and not from the buffers.
    setEditMode(false);
    for (RecordSection* section : sections_)
        section->commit();
    emit personSaved(shown_.itemNumber());
    // The position is read anew from the person's row instead of being remembered, since
    // showRecord() needs the one valid now.
    if (goToShownPerson())
        showRecord(database_.store().readInt(contact::itemIndex));
    buffers_.clear();
}

// Discards the changes in a fixed order: editing off and buffers emptied first, then sections and
// fields go back to what is stored.
void RecordEditor::cancelEdit() {
    if (!shown_.editing())
        return;
    setEditMode(false);
    buffers_.clear();
    for (RecordSection* section : sections_)
        section->revert();
    // Every box shows again what the record holds under the caption it has now.
    QStringList captions;
    // Noted before showFields(), which resets the captions to the first slots. The standard form
    // fits any prefix: "学校电话2" is kept as "单位电话2" and appears as "业务电话2" if the stored occupation
    // type uses 业务.
    for (SlotBinding* s : slots_)
        captions << standardCaption(s->control.button->text());
    showFields();
    for (qsizetype i = 0; i < slots_.size(); ++i) {
        const QSignalBlocker block(slots_[i]->control.box);
        fillSlot(slots_[i], captions[i]);
    }
    // The star level goes back to the stored one.
    if (goToShownPerson())
        shown_.setStarLevel(database_.store().readInt(contact::starLevel));
}

// Collects what a save writes, and isChanged() compares the same list. It is meaningful during
// editing only, since the channel values come from buffers that are empty otherwise.
QList<Assignment> RecordEditor::pageValues() const {
    const int gender = c_.gender1->currentIndex();
    // Gender 2 gets the female icon, 0 and 1 the male one; the icon for the selected state is the
    // next number after it.
    const int icon = gender == 2 ? contact::FemaleIcon : contact::MaleIcon;
    QList<Assignment> values = {
        Assignment(contact::iconIndex, QVariant(icon)),
        Assignment(contact::selectedIconIndex, QVariant(icon + 1)),
        Assignment(contact::name, QVariant(c_.name1->text())),
        Assignment(contact::gender, QVariant(gender)),
        Assignment(QStringLiteral("婚姻"), QVariant(c_.marriage->currentIndex())),
        Assignment(QStringLiteral("职业类型"), QVariant(c_.occupationType->currentIndex())),
        Assignment(contact::starLevel, QVariant(shown_.starLevel())),
    };
    for (RecordSection* section : sections_)
        values << section->encode();
    // Taken from the buffers because a box shows one slot of its family at a time; the boxes alone
    // would miss changes made under another caption.
    for (const QString& field : channels::bufferedFields())
        values << Assignment(field, QVariant(buffers_.value(field)));
    for (const TextFieldControl& f : c_.textFields)
        values << Assignment(f.field, QVariant(f.line ? f.line->text() : f.note->toPlainText()));
    values << Assignment(QStringLiteral("照片"), QVariant(portrait_));
    values << birthday_->encode();
    return values;
}

// Addresses the row by item number, not by position, and passes a failure on to toggleEdit(),
// which then stays in editing.
bool RecordEditor::writeShownRecord() {
    return database_.writeItem(shown_.itemNumber(), pageValues());
}
