#include "editor/RecordEditor.h"

#include "app/ProgramState.h"
#include "editor/BirthdayArea.h"
#include "editor/ChannelSlots.h"
#include "editor/OccupationLabels.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "tree/ContactTreeWidget.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Plain text fields and the control that shows each (a line edit or a note box).
struct PlainField {
    const char16_t* field;
    const char16_t* control;
};
constexpr PlainField plainFields[] = {
    {u"称呼称谓", u"称呼称谓编辑框"}, {u"与己关系", u"与己关系编辑框"},
    {u"居住地址", u"居住地址编辑框"}, {u"工作地址", u"工作地址编辑框"},
    {u"通讯地址", u"通讯地址编辑框"}, {u"常规备注", u"常规备注编辑框"},
    {u"身高体重", u"身高体重编辑框"}, {u"爱好", u"爱好编辑框"},
    {u"特长", u"特长编辑框"},         {u"学历", u"学历编辑框"},
    {u"毕业院校", u"毕业院校编辑框"}, {u"配偶", u"配偶编辑框"},
    {u"家庭成员", u"家庭成员编辑框"}, {u"国家地区", u"国家地区编辑框"},
    {u"家址邮编", u"家邮编辑框"},     {u"家庭住址", u"家庭住址编辑框"},
    {u"个人备注", u"个人备注编辑框"}, {u"单位名称", u"单位名称编辑框"},
    {u"单位邮编", u"单位邮编编辑框"}, {u"单位地址", u"单位地址编辑框"},
    {u"职业", u"职业编辑框"},         {u"职位", u"职位编辑框"},
    {u"部门", u"部门编辑框"},         {u"办公室", u"办公室编辑框"},
    {u"领导", u"领导编辑框"},         {u"同事", u"同事编辑框"},
    {u"工作内容", u"工作内容编辑框"}, {u"职业备注", u"职业备注编辑框"},
};

// Slot controls: button, box, page, family menu, the captions it offers (empty: all).
struct SlotSpec {
    const char16_t* button;
    const char16_t* box;
    int page;
    const char16_t* menu;
    std::initializer_list<const char16_t*> offered;
};
const SlotSpec slotSpecs[] = {
    {u"家电按钮1", u"家电编辑框1", 0, u"家电", {}},
    {u"移电按钮1", u"移电编辑框1", 0, u"个移", {}},
    {u"单电按钮1", u"单电编辑框1", 0, u"单电", {}},
    {u"单邮按钮1", u"单邮编辑框1", 0, u"单邮", {}},
    {u"单主按钮1", u"单主编辑框1", 0, u"单主", {}},
    {u"网讯按钮1", u"网讯编辑框1", 0, u"网通", {}},
    {u"个邮按钮1", u"个邮编辑框1", 0, u"电邮", {}},
    {u"个主按钮1", u"个主编辑框1", 0, u"个主", {}},
    {u"家电按钮2", u"家电编辑框2", 1, u"家电", {u"家庭电话"}},
    {u"家传按钮", u"家传编辑框", 1, u"家电", {u"家庭传真"}},
    {u"移电按钮2", u"移电编辑框2", 1, u"个移", {}},
    {u"网讯按钮2", u"网讯编辑框2", 1, u"网通", {}},
    {u"个邮按钮2", u"个邮编辑框2", 1, u"电邮", {}},
    {u"个主按钮2", u"个主编辑框2", 1, u"个主", {}},
    {u"单电按钮2", u"单电编辑框2", 2, u"单电", {u"单位电话", u"单位电话2"}},
    {u"单传按钮2", u"单传编辑框2", 2, u"单电", {u"单位传真", u"单位传真2"}},
    {u"单邮按钮2", u"单邮编辑框2", 2, u"单邮", {}},
    {u"单主按钮2", u"单主编辑框2", 2, u"单主", {}},
};

QString standardCaption(const QString& caption) {
    return channels::withPrefix(caption, QStringLiteral("单位"));
}

} // namespace

RecordEditor::RecordEditor(QTabWidget* pages, ContactDatabase& database, ProgramState& state,
                           ContactTreeWidget* tree, QWidget* focusBox, Hooks hooks, QObject* parent)
    : QObject(parent), pages_(pages), database_(database), state_(state), tree_(tree),
      focusBox_(focusBox), hooks_(std::move(hooks)) {
    for (int page = 0; page < 3; ++page)
        editorPages_ << pages_->widget(page);
    buildSlots();
    buildCovers();
    birthday_ = new BirthdayArea(editorPages_[0], pages_, database_, state_, this);
    connect(control<QPushButton>(QStringLiteral("头像操作按钮")), &QPushButton::clicked, this,
            &RecordEditor::portraitButtonClicked);
    control<QLabel>(QStringLiteral("头像图片框"))->installEventFilter(this);
    for (int n = 1; n <= 3; ++n) {
        connect(control<QPushButton>(QStringLiteral("开始修改%1").arg(n)), &QPushButton::clicked,
                this, &RecordEditor::toggleEdit);
        connect(control<QPushButton>(QStringLiteral("取消%1").arg(n)), &QPushButton::clicked, this,
                &RecordEditor::cancelEdit);
    }
    // The name and gender of pages 0 and 1 mirror each other, from the page being worked on.
    auto* name1 = control<QLineEdit>(QStringLiteral("姓名编辑框1"));
    auto* name2 = control<QLineEdit>(QStringLiteral("姓名编辑框2"));
    connect(name1, &QLineEdit::textChanged, this, [this, name2](const QString& text) {
        if (pages_->currentIndex() == 0)
            name2->setText(text);
    });
    connect(name2, &QLineEdit::textChanged, this, [this, name1](const QString& text) {
        if (pages_->currentIndex() == 1)
            name1->setText(text);
    });
    auto* gender1 = control<QComboBox>(QStringLiteral("性别组合框1"));
    auto* gender2 = control<QComboBox>(QStringLiteral("性别组合框2"));
    connect(gender1, &QComboBox::activated, this, [this, gender2](int index) {
        if (pages_->currentIndex() == 0)
            gender2->setCurrentIndex(index);
    });
    connect(gender2, &QComboBox::activated, this, [this, gender1](int index) {
        if (pages_->currentIndex() == 1)
            gender1->setCurrentIndex(index);
    });
    auto* occupationBox = control<QComboBox>(QStringLiteral("职业类型组合框"));
    connect(occupationBox, &QComboBox::activated, this, &RecordEditor::applyOccupationLabels);
    occupationBox->view()->window()->installEventFilter(this); // its list closing

    auto* spinner = control<QSpinBox>(QStringLiteral("英文名调节器"));
    connect(spinner, &QSpinBox::valueChanged, this, [this](int value) {
        const int step = value > spinnerValue_ ? 1 : -1;
        spinnerValue_ = value;
        stepAlternativeName(step);
    });
    auto* altBox = control<QLineEdit>(QStringLiteral("英文名编辑框"));
    connect(altBox, &QLineEdit::textChanged, this, [this, altBox](const QString& text) {
        if (state_.editing && altBox->hasFocus())
            buffers_[control<QLabel>(QStringLiteral("英文名标签"))->text()] = text;
    });
    for (QWidget* page : editorPages_)
        for (QWidget* w : page->findChildren<QWidget*>())
            if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w))
                w->installEventFilter(this);
    setEditMode(false);
}

template <typename T> T* RecordEditor::control(const QString& name) const {
    for (QWidget* page : editorPages_)
        if (T* found = page->findChild<T*>(name))
            return found;
    return nullptr;
}

bool RecordEditor::isEditing() const {
    return state_.editing;
}

QMenu* RecordEditor::slotMenu(const QString& family) const {
    return menus_.value(family);
}

void RecordEditor::buildSlots() {
    for (const channels::Family& family : channels::families()) {
        auto* menu = new QMenu(pages_);
        menu->setObjectName(family.menu);
        for (const channels::Slot& entry : family.entries) {
            QAction* action = menu->addAction(entry.caption);
            action->setData(entry.caption);
            connect(action, &QAction::triggered, this,
                    [this, &family, action] { showSlot(family, action->data().toString()); });
        }
        menus_.insert(family.menu, menu);
    }
    for (const SlotSpec& def : slotSpecs) {
        slotStore_.push_back(std::make_unique<SlotControl>());
        SlotControl* s = slotStore_.back().get();
        s->family = channels::familyByMenu(QString::fromUtf16(def.menu));
        s->button = control<QToolButton>(QString::fromUtf16(def.button));
        s->box = control<QLineEdit>(QString::fromUtf16(def.box));
        s->page = def.page;
        for (const char16_t* caption : def.offered)
            s->offered << QString::fromUtf16(caption);
        slots_ << s;
        connect(s->button, &QToolButton::clicked, this, [this, s] { openSlotMenu(s); });
        connect(s->box, &QLineEdit::textChanged, this, [this, s] { followSlotText(s); });
    }
    for (SlotControl* a : slots_)
        for (SlotControl* b : slots_)
            if (a != b && a->family == b->family && (a->page == 0) != (b->page == 0))
                a->twins << b;
}

void RecordEditor::buildCovers() {
    // Transparent covers over the choices of pages 0–2 take their clicks in view mode.
    const std::pair<const char16_t*, QStringList> covers[] = {
        {u"掩盖透明标签a", {QStringLiteral("性别组合框1"), QStringLiteral("婚姻组合框")}},
        {u"掩盖透明标签b", {QStringLiteral("性别组合框2")}},
        {u"掩盖职业类型透明标签", {QStringLiteral("职业类型组合框")}},
    };
    for (const auto& [name, targets] : covers) {
        auto* cover = new QLabel(control<QWidget>(targets.first())->parentWidget());
        cover->setObjectName(QString::fromUtf16(name));
        cover->setProperty("targets", targets);
        for (const QString& target : targets) {
            QWidget* under = control<QWidget>(target);
            under->installEventFilter(this);
            under->setProperty("cover", QVariant::fromValue(static_cast<QObject*>(cover)));
        }
        covers_ << cover;
    }
}

void RecordEditor::showFromSearch(int position) {
    tree_->selectPosition(position);
    if (QTreeWidgetItem* item = tree_->itemAt(position))
        item->setExpanded(true);
    pages_->setCurrentIndex(0);
    showRecord(position);
}

void RecordEditor::openSlotMenu(SlotControl* slot) {
    QMenu* menu = menus_.value(slot->family->menu);
    const bool hideOthers = slot->family->menu == QStringLiteral("单电");
    for (QAction* action : menu->actions()) {
        const bool offered =
            slot->offered.isEmpty() || slot->offered.contains(action->data().toString());
        action->setVisible(offered || !hideOthers);
        action->setEnabled(offered);
    }
    menu->popup(slot->button->mapToGlobal(QPoint(slot->button->width(), 0)));
}

void RecordEditor::showSlot(const channels::Family& family, const QString& caption) {
    const int page = pages_->currentIndex();
    for (SlotControl* s : slots_) {
        if (s->family != &family || s->page != page)
            continue;
        if (page != 0 && !s->offered.isEmpty() && !s->offered.contains(caption))
            continue;
        fillSlot(s, caption);
        return;
    }
}

void RecordEditor::fillSlot(SlotControl* slot, const QString& standard) {
    const QString shown = slot->family->unit ? channels::withPrefix(standard, prefix_) : standard;
    slot->button->setText(shown);
    const QString field = channels::fieldForCaption(*slot->family, standard);
    slot->box->setText(state_.editing ? buffers_.value(field) : valueOf(field));
}

void RecordEditor::followSlotText(SlotControl* slot) {
    if (pages_->currentIndex() != slot->page)
        return;
    for (SlotControl* twin : slot->twins)
        if (twin->button->text() == slot->button->text())
            twin->box->setText(slot->box->text());
    if (state_.editing && slot->box->hasFocus()) {
        const QString field = channels::fieldForCaption(*slot->family, slot->button->text());
        if (!field.isEmpty())
            buffers_[field] = slot->box->text();
    }
}

bool RecordEditor::goToShownPerson() {
    RecordStore& store = database_.store();
    store.selectTable(ContactDatabase::alias());
    return contact::goToItemNumber(store, state_.shownItemNumber);
}

QString RecordEditor::valueOf(const QString& field) const {
    if (!const_cast<RecordEditor*>(this)->goToShownPerson())
        return QString();
    return database_.store().readText(field);
}

void RecordEditor::applyOccupationLabels(int type) {
    const auto labels = occupation::labelsFor(type);
    if (!labels)
        return;
    const std::pair<const char16_t*, QString> texts[] = {
        {u"单位名称标签", labels->unitName},       {u"单位职业标签", labels->occupation},
        {u"单位部门标签", labels->department},     {u"单位办公室标签", labels->office},
        {u"单位领导标签", labels->leader},         {u"单位同事标签", labels->colleagues},
        {u"单位工作内容标签", labels->workContent}};
    for (const auto& [name, text] : texts)
        control<QLabel>(QString::fromUtf16(name))->setText(text);
    prefix_ = labels->prefix;
    for (const channels::Family& family : channels::families()) {
        if (!family.unit)
            continue;
        for (QAction* action : menus_.value(family.menu)->actions())
            action->setText(channels::withPrefix(action->data().toString(), prefix_));
    }
    // Unit buttons go back to their family's first slot; the boxes follow them, so a second
    // slot's value is never left under a first-slot caption (the next keystroke would store it
    // into the wrong field).
    for (SlotControl* s : slots_) {
        if (!s->family->unit)
            continue;
        const QString first =
            s->offered.isEmpty() ? s->family->entries.first().caption : s->offered.first();
        const QSignalBlocker block(s->box);
        fillSlot(s, first);
    }
}

void RecordEditor::resetSlotCaptions() {
    for (SlotControl* s : slots_) {
        const QString first =
            s->offered.isEmpty() ? s->family->entries.first().caption : s->offered.first();
        const QSignalBlocker block(s->box);
        fillSlot(s, first);
    }
}

bool RecordEditor::showRecord(int position) {
    RecordStore& store = database_.store();
    store.selectTable(ContactDatabase::alias());
    store.goToFirst();
    if (!store.findRecord(
            [position](const RecordView& r) { return r.integer(contact::itemIndex) == position; }))
        return false;
    if (!contact::isPersonIcon(store.readInt(contact::iconIndex)))
        return false;
    state_.shownName = store.readText(contact::itemName);
    for (const ListPart& part : listParts_)
        if (part.load)
            part.load(store.currentRecord());
    const int number = store.readInt(contact::itemNumber);
    if (number != state_.shownItemNumber) {
        state_.shownItemNumber = number;
        pages_->setCurrentIndex(0);
    }
    state_.shownPosition = position;
    showFields();
    emit recordShown();
    return true;
}

void RecordEditor::showFields() {
    if (!goToShownPerson())
        return;
    RecordStore& store = database_.store();
    const RecordView r = store.currentRecord();
    auto* occupationBox = control<QComboBox>(QStringLiteral("职业类型组合框"));
    const int type = r.integer(QStringLiteral("职业类型"));
    if (type >= 0 && type < occupationBox->count())
        occupationBox->setCurrentIndex(type);
    applyOccupationLabels(type);
    resetSlotCaptions();
    for (const PlainField& p : plainFields) {
        const QString text = r.text(QString::fromUtf16(p.field));
        if (auto* line = control<QLineEdit>(QString::fromUtf16(p.control)))
            line->setText(text);
        else if (auto* note = control<QPlainTextEdit>(QString::fromUtf16(p.control)))
            note->setPlainText(text);
    }
    control<QLineEdit>(QStringLiteral("姓名编辑框1"))->setText(r.text(contact::name));
    control<QLineEdit>(QStringLiteral("姓名编辑框2"))->setText(r.text(contact::name));
    const int gender = qBound(0, r.integer(contact::gender), 2);
    control<QComboBox>(QStringLiteral("性别组合框1"))->setCurrentIndex(gender);
    control<QComboBox>(QStringLiteral("性别组合框2"))->setCurrentIndex(gender);
    control<QComboBox>(QStringLiteral("婚姻组合框"))
        ->setCurrentIndex(qBound(0, r.integer(QStringLiteral("婚姻")), 2));
    birthday_->showBirthFields(r);
    portrait_ = r.bytes(QStringLiteral("照片"));
    showPortrait();
    // The messenger slots open on the first channel that holds something.
    const QString im = channels::imCaptionFor(r);
    for (SlotControl* s : slots_)
        if (s->family->menu == QStringLiteral("网通")) {
            const QSignalBlocker block(s->box);
            fillSlot(s, im);
        }
    QString alternative = channels::alternativeNames().first();
    for (const QString& name : channels::alternativeNames())
        if (!r.text(name).isEmpty()) {
            alternative = name;
            break;
        }
    control<QLabel>(QStringLiteral("英文名标签"))->setText(alternative);
    control<QLineEdit>(QStringLiteral("英文名编辑框"))->setText(r.text(alternative));
    if (hooks_.setStarLevel)
        hooks_.setStarLevel(r.integer(contact::starLevel));
}

void RecordEditor::stepAlternativeName(int step) {
    auto* label = control<QLabel>(QStringLiteral("英文名标签"));
    const QString next = channels::stepAlternativeName(label->text(), step);
    label->setText(next);
    control<QLineEdit>(QStringLiteral("英文名编辑框"))
        ->setText(state_.editing ? buffers_.value(next) : valueOf(next));
}

void RecordEditor::clearRecordPages() {
    for (QWidget* page : editorPages_) {
        for (QLineEdit* line : page->findChildren<QLineEdit*>())
            line->clear();
        for (QPlainTextEdit* note : page->findChildren<QPlainTextEdit*>())
            note->clear();
    }
    for (const char16_t* name : {u"性别组合框1", u"性别组合框2", u"婚姻组合框", u"职业类型组合框"})
        control<QComboBox>(QString::fromUtf16(name))->setCurrentIndex(0);
    portrait_.clear();
    showPortrait();
    applyOccupationLabels(0);
    const int shown = state_.shownItemNumber;
    state_.shownItemNumber = 0; // captions only: no record to read
    resetSlotCaptions();
    state_.shownItemNumber = shown;
    control<QLabel>(QStringLiteral("英文名标签"))->setText(QStringLiteral("英文名"));
}

void RecordEditor::setEditMode(bool editing) {
    state_.editing = editing;
    for (QWidget* page : editorPages_) {
        for (QLineEdit* line : page->findChildren<QLineEdit*>())
            line->setReadOnly(!editing || line->objectName() == QStringLiteral("生肖编辑框") ||
                              line->objectName() == QStringLiteral("星座编辑框"));
        for (QPlainTextEdit* note : page->findChildren<QPlainTextEdit*>())
            note->setReadOnly(!editing);
        // In view mode the combo boxes look as always but take no clicks (covers lie over
        // them); the spinners stay usable: 公历/农历 works outside editing, the others check.
        for (QWidget* choice : page->findChildren<QWidget*>())
            if (qobject_cast<QComboBox*>(choice) || qobject_cast<QDateEdit*>(choice))
                choice->setFocusPolicy(editing ? Qt::StrongFocus : Qt::NoFocus);
    }
    for (QLabel* cover : covers_) {
        cover->setVisible(!editing);
        cover->raise();
    }
    birthday_->setEditing(editing);
    showPortrait();
    for (int n = 1; n <= 3; ++n)
        control<QPushButton>(QStringLiteral("开始修改%1").arg(n))
            ->setText(editing ? QStringLiteral("保存") : QStringLiteral("开始修改"));
    tree_->setEnabled(!editing);
    tree_->setStyleSheet(editing ? QString()
                                 : QStringLiteral("QTreeWidget { background: white; }"));
}

void RecordEditor::showPortrait() {
    auto* box = control<QLabel>(QStringLiteral("头像图片框"));
    QPixmap picture;
    if (!portrait_.isEmpty() && picture.loadFromData(portrait_))
        box->setPixmap(picture.scaled(box->size() - QSize(2, 2), Qt::KeepAspectRatio,
                                      Qt::SmoothTransformation));
    else
        box->clear();
    control<QPushButton>(QStringLiteral("头像操作按钮"))
        ->setText(!state_.editing       ? QStringLiteral("导出图片")
                  : portrait_.isEmpty() ? QStringLiteral("导入图片")
                                        : QStringLiteral("更换图片"));
}

void RecordEditor::portraitButtonClicked() {
    const QString filter = QStringLiteral("*.bmp;*.jpg;*gif;*.ico;*.cur");
    if (state_.editing) {
        const QString path =
            dialogs().openFileName(QStringLiteral("导入图片"), shell().documentsFolder(),
                                   QStringLiteral("图片|") + filter);
        QFile file(path);
        if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
            return;
        portrait_ = file.readAll();
        showPortrait();
        return;
    }
    if (portrait_.isEmpty()) {
        dialogs().showMessage(QStringLiteral("尚未加入图片。"), infoCaption());
        return;
    }
    QString path = dialogs().saveFileName(QStringLiteral("保存图片"), shell().documentsFolder(),
                                          QString(), QStringLiteral("图片(%1)|%1").arg(filter));
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".bmp");
    // The stored bytes as they are, whatever the chosen extension says.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(portrait_) != portrait_.size())
        dialogs().showMessage(QStringLiteral("图片保存失败：") + path, infoCaption());
}

bool RecordEditor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick && state_.editing &&
        watched->objectName() == QStringLiteral("头像图片框")) {
        portrait_.clear();
        showPortrait();
        return true;
    }
    if (event->type() == QEvent::Hide &&
        watched == control<QComboBox>(QStringLiteral("职业类型组合框"))->view()->window()) {
        focusBox_->setFocus();
        return false;
    }
    // A cover follows the choices it lies over.
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
        event->type() == QEvent::Show) {
        if (auto* cover = qobject_cast<QLabel*>(watched->property("cover").value<QObject*>())) {
            // Only the choices themselves are covered, not what lies between them.
            QRegion area;
            for (const QString& name : cover->property("targets").toStringList())
                area += control<QWidget>(name)->geometry();
            cover->setGeometry(area.boundingRect());
            cover->setMask(area.translated(-area.boundingRect().topLeft()));
            if (cover->isVisible())
                cover->raise();
        }
    }
    // Zodiac and constellation follow from the birthday; they are never typed.
    const bool derived = watched->objectName() == QStringLiteral("生肖编辑框") ||
                         watched->objectName() == QStringLiteral("星座编辑框");
    if (derived && state_.editing && event->type() == QEvent::MouseButtonPress) {
        dialogs().showMessage(QStringLiteral("请通过修改出生日来设置生肖和星座。"), infoCaption());
        return true;
    }
    // Read-only boxes hand the keyboard to the focus box.
    if ((!state_.editing || derived) && event->type() == QEvent::FocusIn)
        focusBox_->setFocus();
    return QObject::eventFilter(watched, event);
}

void RecordEditor::toggleEdit() {
    if (!database_.isOpen()) {
        if (hooks_.chooseAction)
            hooks_.chooseAction();
        return;
    }
    if (state_.shownItemNumber == 0)
        return;
    if (!state_.editing) {
        setEditMode(true);
        buffers_.clear();
        if (goToShownPerson())
            for (const QString& field : channels::bufferedFields())
                buffers_.insert(field, database_.store().readText(field));
        return;
    }
    setEditMode(false);
    for (const ListPart& part : listParts_)
        if (part.commit)
            part.commit();
    writeShownRecord();
    if (goToShownPerson())
        showRecord(database_.store().readInt(contact::itemIndex));
    buffers_.clear();
}

void RecordEditor::cancelEdit() {
    if (!state_.editing)
        return;
    setEditMode(false);
    buffers_.clear();
    for (const ListPart& part : listParts_)
        if (part.revert)
            part.revert();
    // Every box shows again what the record holds under the caption it has now.
    const QStringList captions = [this] {
        QStringList list;
        for (SlotControl* s : slots_)
            list << standardCaption(s->button->text());
        return list;
    }();
    showFields();
    for (qsizetype i = 0; i < slots_.size(); ++i) {
        const QSignalBlocker block(slots_[i]->box);
        fillSlot(slots_[i], captions[i]);
    }
}

void RecordEditor::writeShownRecord() {
    RecordStore& store = database_.store();
    store.selectTable(ContactDatabase::alias());
    const int gender = control<QComboBox>(QStringLiteral("性别组合框1"))->currentIndex();
    const int icon = gender == 2 ? contact::FemaleIcon : contact::MaleIcon;
    QList<Assignment> values = {
        Assignment(contact::iconIndex, QVariant(icon)),
        Assignment(contact::selectedIconIndex, QVariant(icon + 1)),
        Assignment(contact::name,
                   QVariant(control<QLineEdit>(QStringLiteral("姓名编辑框1"))->text())),
        Assignment(contact::gender, QVariant(gender)),
        Assignment(QStringLiteral("婚姻"),
                   QVariant(control<QComboBox>(QStringLiteral("婚姻组合框"))->currentIndex())),
        Assignment(QStringLiteral("职业类型"),
                   QVariant(control<QComboBox>(QStringLiteral("职业类型组合框"))->currentIndex())),
    };
    if (hooks_.starLevel)
        values << Assignment(contact::starLevel, QVariant(hooks_.starLevel()));
    for (const ListPart& part : listParts_)
        if (part.encode)
            values << part.encode();
    for (const QString& field : channels::bufferedFields())
        values << Assignment(field, QVariant(buffers_.value(field)));
    for (const PlainField& p : plainFields) {
        QString text;
        if (auto* line = control<QLineEdit>(QString::fromUtf16(p.control)))
            text = line->text();
        else if (auto* note = control<QPlainTextEdit>(QString::fromUtf16(p.control)))
            text = note->toPlainText();
        values << Assignment(QString::fromUtf16(p.field), QVariant(text));
    }
    // A date box left at today's date means no birthday was entered.
    values << Assignment(QStringLiteral("照片"), QVariant(portrait_));
    const QDate birthday = birthday_->dateBoxDate();
    if (birthday != Clock::today())
        values << Assignment(contact::birthday, QVariant(birthday));
    const int number = state_.shownItemNumber;
    store.replaceWhere(contact::itemNumberIs(number), values);
    for (store.goToFirst(); store.findRecord(contact::itemNumberIs(number)); store.skipRecord())
        tree_->setItemIcons(store.readInt(contact::itemIndex), icon);
}
