// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/RecordPages.h"

#include "editor/OccupationLabels.h"
#include "tree/StarLevelWidget.h"
#include "ui/AppIcons.h"
#include "ui/PictureBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Hands back the same pointer with its concrete type, so a widget can be created, named and stored
// in a typed member in one expression.
template <typename T> T* named(T* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

// The box is only parented and named here, so it stays unknown to c.textFields. Name, age, zodiac
// and alternative name boxes are made this way and reached through their own pointers; fieldEdit()
// is for boxes that show one fixed field.
QLineEdit* edit(QWidget* page, const QString& name) {
    return named(new QLineEdit(page), name);
}

// A box of a text field, registered with the field it shows.
QLineEdit* fieldEdit(QWidget* page, const QString& name, const QString& field, RecordControls& c) {
    QLineEdit* box = edit(page, name);
    // An entry carries two widget pointers and exactly one is set: here the line edit, in notes()
    // the plain text edit. Code that walks textFields has to test which one is there before using
    // it.
    c.textFields.append({field, box, nullptr});
    return box;
}

// Without a name the object name stays empty, so such a label can't be found by name later.
// Callers pass a name where the label has to be told apart.
QLabel* label(QWidget* page, const QString& text, const QString& name = QString()) {
    auto* l = new QLabel(text, page);
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

// What slot() needs for one button and box. Several rows may use the same familyMenu and differ
// only in `offered`: on the personal page 家庭电话 and 家庭传真 both use 家电, each with a list holding just
// its own caption. Rows that leave `offered` out get an empty list.
struct SlotRow {
    QString button;
    QString caption;
    QString box;
    QString familyMenu;
    QStringList offered = {};
};

// A slot button (its caption names the slot shown) with its box.
void slot(QGridLayout* grid, int row, int column, QWidget* page, PageId pageId,
          const SlotRow& entry, RecordControls& c) {
    auto* b = named(new QToolButton(page), entry.button);
    b->setText(entry.caption);
    b->setMinimumWidth(76);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    grid->addWidget(b, row, column);
    QLineEdit* box = edit(page, entry.box);
    grid->addWidget(box, row, column + 1);
    // The three pages append to one shared list, so the page id goes into the entry to tell which
    // page a button and box belong to. Entries follow the order in which the pages are built.
    c.slotControls.append({entry.familyMenu, entry.offered, pageId, b, box});
}

// A bare up/down spinner: only its steps matter, so it shows no number.
class Stepper : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    // Hides the number, but QSpinBox still reads its text back at times, so the two overrides
    // below have to agree with an empty text. Changing one of the three alone breaks the stepping.
    QString textFromValue(int) const override { return QString(); }
    // The empty text means "no change", never a value of its own.
    int valueFromText(const QString&) const override { return value(); }
    // QSpinBox by itself takes an empty text as unfinished input and would try to repair it.
    // Accepting everything leaves the value to the steps alone.
    QValidator::State validate(QString&, int&) const override { return QValidator::Acceptable; }
};

QSpinBox* spinner(QWidget* page, const QString& name) {
    auto* box = named(new Stepper(page), name);
    box->setFocusPolicy(Qt::NoFocus); // clicked, never typed into
    // A new QSpinBox runs from 0 to 99 and starts at 0, where the down arrow is disabled. A range
    // on both sides of 0 lets it step either way from the start.
    box->setRange(-100000, 100000);
    box->setFixedWidth(22);
    return box;
}

// Adding items to an empty combo box selects the first one, so each box made here starts at index
// 0 when its list isn't empty. The order of `items` therefore decides both the initial choice and
// what an index means.
QComboBox* combo(QWidget* page, const QString& name, const QStringList& items) {
    auto* c = named(new QComboBox(page), name);
    c->addItems(items);
    return c;
}

QPlainTextEdit* notes(QWidget* page, const QString& name, const QString& field, RecordControls& c) {
    auto* n = named(new QPlainTextEdit(page), name);
    n->setMinimumHeight(60);
    // Tab goes on to the next control (Ctrl+Tab types a tab, see the record editor).
    n->setTabChangesFocus(true);
    // The counterpart of fieldEdit(): the line edit pointer is null and the text edit is set, so
    // notes are handled in the same list as the one-line fields.
    c.textFields.append({field, nullptr, n});
    return n;
}

// The 开始修改 / 取 消 pair centred at the bottom of a page.
void editButtons(QVBoxLayout* column, QWidget* page, int number, RecordControls& c) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // `number` counts pages from 1 while the arrays count from 0: page 1 has its buttons at index
    // 0 under the names 开始修改1 and 取消1. The index is the one the page also uses in controls.pages,
    // so the three arrays must stay in step. A number below 1 would write before the array.
    c.editButtons[number - 1] = named(new QPushButton(QStringLiteral("开始修改"), page),
                                      QStringLiteral("开始修改%1").arg(number));
    row->addWidget(c.editButtons[number - 1]);
    row->addSpacing(40);
    c.cancelButtons[number - 1] =
        named(new QPushButton(QStringLiteral("取 消"), page), QStringLiteral("取消%1").arg(number));
    row->addWidget(c.cancelButtons[number - 1]);
    row->addStretch(1);
    column->addLayout(row);
}

QVBoxLayout* pageColumn(QWidget* page) {
    auto* column = new QVBoxLayout(page);
    // The top margin of 40 keeps a strip free for widgets placed by hand outside the layout. On
    // the general page the two pictures sit at y = 12 and are 17 high, so they end above 30. A
    // smaller margin could let the first row run under them.
    column->setContentsMargins(24, 40, 24, 10);
    column->setSpacing(6);
    return column;
}

// Both gender boxes take this list, so an index means the same gender on the general and the
// personal page. Reordering it changes the meaning of every index used with either box.
const QStringList genders = {QStringLiteral("未知"), QStringLiteral("男"), QStringLiteral("女")};

// A label (named when it changes with the occupation type), the box beside it and its field.
struct Pair {
    QString caption;
    QString box;
    QString field;
    // Written once while the page is built, so the pointer's target has to exist only then. Null
    // means that nobody needs the label back, which suits captions that stay as they are;
    // labelName can still be given without it.
    QLabel** labelOut = nullptr; // where a named label is handed back
    QString labelName = QString();
};

QLabel* pairLabel(QWidget* page, const Pair& pair) {
    QLabel* l = label(page, pair.caption, pair.labelName);
    if (pair.labelOut)
        *pair.labelOut = l;
    return l;
}

// Pairs two to a row from `cell` (row = cell / 2); returns the first free row.
int addPairs(QGridLayout* grid, QWidget* page, int cell, const QList<Pair>& pairs,
             RecordControls& c) {
    for (const Pair& pair : pairs) {
        // A cell is half a grid row: a label column and a box column. Cell 3 gives row 1 with the
        // label in column 2 and the box in column 3; cell 4 gives row 2, columns 0 and 1.
        grid->addWidget(pairLabel(page, pair), cell / 2, (cell % 2) * 2);
        grid->addWidget(fieldEdit(page, pair.box, pair.field, c), cell / 2, (cell % 2) * 2 + 1);
        ++cell;
    }
    // Rounds up so that a half-filled row counts as used. Eight pairs from cell 3 end with cell at
    // 11, which gives 6: the last pair went to cell 10, the left half of row 5. Plain cell / 2
    // would return 5 and put the next widgets on top of that pair.
    return (cell + 1) / 2;
}

// Pairs one to a row, the box across the page.
int addWidePairs(QGridLayout* grid, QWidget* page, int row, const QList<Pair>& pairs,
                 RecordControls& c) {
    for (const Pair& pair : pairs) {
        grid->addWidget(pairLabel(page, pair), row, 0);
        // The row advances only here, after the label has used it in the statement above. The box
        // spans columns 1 to 3, so it lines up with both halves of the paired rows.
        grid->addWidget(fieldEdit(page, pair.box, pair.field, c), row++, 1, 1, 3);
    }
    return row;
}

// Slot buttons with their boxes, two to a row.
int addSlots(QGridLayout* grid, QWidget* page, PageId pageId, int row,
             const QList<SlotRow>& slotRows, RecordControls& c) {
    // Each slot takes two columns, so i = 5 lands two rows below the start in columns 2 and 3, the
    // right half.
    for (qsizetype i = 0; i < slotRows.size(); ++i)
        slot(grid, row + static_cast<int>(i / 2), static_cast<int>(i % 2) * 2, page, pageId,
             slotRows[i], c);
    // An odd count still uses its whole last row: five slots take (5 + 1) / 2 = 3 rows, and six
    // take 3 as well.
    return row + static_cast<int>((slotRows.size() + 1) / 2);
}

// The grid, the notes below it and the edit buttons at the bottom.
void finishPage(QVBoxLayout* column, QGridLayout* grid, QWidget* page, const QString& notesName,
                const QString& notesField, int number, RecordControls& c) {
    // Only the box columns stretch, so spare width goes to the boxes and the captions keep their
    // natural size. This relies on the layout of label, box, label, box that the add functions
    // share.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    column->addLayout(grid);
    column->addWidget(label(page, QStringLiteral("备注")));
    // The stretch factor gives the notes the height left over by the grid and the buttons, which
    // keeps the buttons at the bottom when the page grows.
    column->addWidget(notes(page, notesName, notesField, c), 1);
    editButtons(column, page, number, c);
}

} // namespace

namespace {

// Widgets are created in reading order, and Qt's default Tab order follows creation order. Moving
// a block here also moves its place in the Tab sequence, even if its grid cell stays the same.
void buildGeneralPage(QWidget* page, RecordControls& c) {
    QVBoxLayout* column = pageColumn(page);
    auto* top = new QHBoxLayout;
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->addWidget(label(page, QStringLiteral("姓名")), 0, 0);
    // Name and gender appear on the personal page too, so each copy has its own pointer instead of
    // an entry in textFields, where one field would then have two boxes.
    c.name1 = edit(page, QStringLiteral("姓名编辑框1"));
    grid->addWidget(c.name1, 0, 1);
    grid->addWidget(label(page, QStringLiteral("性别")), 0, 2);
    c.gender1 = combo(page, QStringLiteral("性别组合框1"), genders);
    grid->addWidget(c.gender1, 0, 3);
    grid->addWidget(label(page, QStringLiteral("婚姻")), 1, 0);
    c.marriage = combo(page, QStringLiteral("婚姻组合框"),
                       {QStringLiteral("未知"), QStringLiteral("未婚"), QStringLiteral("已婚")});
    grid->addWidget(c.marriage, 1, 1);
    grid->addWidget(label(page, QStringLiteral("出生日")), 1, 2);
    // The birthday area: labels and switches outside editing, the date box while editing.
    BirthdayControls& b = c.birthday;
    auto* birth = new QHBoxLayout;
    birth->setSpacing(4);
    b.calendarLabel = label(page, QStringLiteral("公历"), QStringLiteral("公历农历标签"));
    birth->addWidget(b.calendarLabel);
    b.calendarSpinner = spinner(page, QStringLiteral("公历农历调节器"));
    birth->addWidget(b.calendarSpinner);
    b.yearLabel = label(page, QString(), QStringLiteral("年标签"));
    b.monthLabel = label(page, QString(), QStringLiteral("月标签"));
    b.dayLabel = label(page, QString(), QStringLiteral("日标签"));
    for (QLabel* part : {b.yearLabel, b.monthLabel, b.dayLabel})
        birth->addWidget(part);
    b.exactBox =
        named(new QCheckBox(QStringLiteral("准确"), page), QStringLiteral("准确生日选择框"));
    birth->addWidget(b.exactBox);
    b.dateBox = named(new QDateEdit(page), QStringLiteral("生日日期框"));
    b.dateBox->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    // QDateEdit starts with a minimum in 1752 and would refuse earlier birthdays. Year 100 is the
    // lowest minimum it accepts; a lower one has no effect.
    b.dateBox->setMinimumDate(QDate(100, 1, 1));
    b.dateBox->setCalendarPopup(true);
    birth->addWidget(b.dateBox);
    // The lunar date of the date box sits on a tinted background of its own.
    auto* lunarBack = named(new QFrame(page), QStringLiteral("农历底色标签"));
    // QLabel derives from QFrame, so this selector also matches the lunar label inside and tints
    // it like the frame around it.
    lunarBack->setStyleSheet(QStringLiteral("QFrame { background: rgb(255, 248, 220); }"));
    auto* lunarLayout = new QHBoxLayout(lunarBack);
    lunarLayout->setContentsMargins(4, 0, 4, 0);
    b.lunarBack = lunarBack;
    // The frame is the parent, not the page, so hiding or showing lunarBack takes the text with
    // it.
    b.lunarLabel = label(lunarBack, QString(), QStringLiteral("农历标签"));
    lunarLayout->addWidget(b.lunarLabel);
    birth->addWidget(lunarBack);
    birth->addStretch(1);
    grid->addLayout(birth, 1, 3);
    grid->addWidget(label(page, QStringLiteral("年龄")), 2, 0);
    auto* age = new QHBoxLayout;
    age->setSpacing(2);
    b.ageBox = edit(page, QStringLiteral("年龄编辑框"));
    b.ageBox->setMaximumWidth(60);
    age->addWidget(b.ageBox);
    b.ageSpinner = spinner(page, QStringLiteral("年龄调节器"));
    age->addWidget(b.ageSpinner);
    b.yearsLabel = label(page, QStringLiteral("岁"), QStringLiteral("岁标签"));
    age->addWidget(b.yearsLabel);
    b.unknownAgeLabel = label(page, QStringLiteral(" 未知"), QStringLiteral("未知岁标签"));
    age->addWidget(b.unknownAgeLabel);
    age->addStretch(1);
    grid->addLayout(age, 2, 1);
    auto* sign = new QHBoxLayout;
    sign->addWidget(label(page, QStringLiteral("生肖")));
    b.zodiacBox = edit(page, QStringLiteral("生肖编辑框"));
    sign->addWidget(b.zodiacBox);
    sign->addWidget(label(page, QStringLiteral("星座")));
    b.constellationBox = edit(page, QStringLiteral("星座编辑框"));
    sign->addWidget(b.constellationBox);
    grid->addLayout(sign, 2, 2, 1, 2);
    b.reminderNote = label(page, QString(), QStringLiteral("生日提醒说明标签"));
    b.reminderNote->setStyleSheet(QStringLiteral("QLabel { color: rgb(160, 60, 0); }"));
    // The row holds nine items at this point, the stretch last, so the note goes in at index 8.
    // Anything added to `birth` after the stretch would make count() - 1 point to the wrong place.
    birth->insertWidget(birth->count() - 1, b.reminderNote); // beside 准确, before the stretch
    // Rows 0 to 2 are taken by name, birthday and age, so the eight slots fill rows 3 to 6. The
    // returned row isn't needed because the remaining fields go into a grid of their own.
    addSlots(grid, page, PageId::General, 3,
             {{QStringLiteral("家电按钮1"), QStringLiteral("家庭电话"),
               QStringLiteral("家电编辑框1"), QStringLiteral("家电")},
              {QStringLiteral("移电按钮1"), QStringLiteral("移动电话"),
               QStringLiteral("移电编辑框1"), QStringLiteral("个移")},
              {QStringLiteral("个邮按钮1"), QStringLiteral("个人电邮"),
               QStringLiteral("个邮编辑框1"), QStringLiteral("电邮")},
              {QStringLiteral("网讯按钮1"), QStringLiteral("QQ"), QStringLiteral("网讯编辑框1"),
               QStringLiteral("网通")},
              {QStringLiteral("个主按钮1"), QStringLiteral("个人主页"),
               QStringLiteral("个主编辑框1"), QStringLiteral("个主")},
              {QStringLiteral("单电按钮1"), QStringLiteral("单位电话"),
               QStringLiteral("单电编辑框1"), QStringLiteral("单电")},
              {QStringLiteral("单邮按钮1"), QStringLiteral("单位电邮"),
               QStringLiteral("单邮编辑框1"), QStringLiteral("单邮")},
              {QStringLiteral("单主按钮1"), QStringLiteral("单位主页"),
               QStringLiteral("单主编辑框1"), QStringLiteral("单主")}},
             c);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    top->addLayout(grid, 1);
    auto* portrait = new QVBoxLayout;
    c.portrait = named(new QLabel(page), QStringLiteral("头像图片框"));
    // A label's size hint follows its pixmap. The fixed size keeps a large or missing portrait
    // from shifting the rest of the page.
    c.portrait->setFixedSize(120, 150);
    c.portrait->setFrameShape(QFrame::Box);
    c.portrait->setAlignment(Qt::AlignCenter);
    portrait->addWidget(c.portrait);
    c.portraitButton =
        named(new QPushButton(QStringLiteral("导出图片"), page), QStringLiteral("头像操作按钮"));
    portrait->addWidget(c.portraitButton);
    portrait->addStretch(1);
    top->addSpacing(12);
    top->addLayout(portrait);
    column->addLayout(top);

    // A separate grid lets these rows run the full page width below the portrait, with column
    // widths independent of the grid above. That is also why this page adds its notes and buttons
    // itself instead of calling finishPage().
    auto* fields = new QGridLayout;
    fields->addWidget(label(page, QStringLiteral("称呼称谓")), 0, 0);
    fields->addWidget(
        fieldEdit(page, QStringLiteral("称呼称谓编辑框"), QStringLiteral("称呼称谓"), c), 0, 1);
    fields->addWidget(label(page, QStringLiteral("与己关系")), 0, 2);
    fields->addWidget(
        fieldEdit(page, QStringLiteral("与己关系编辑框"), QStringLiteral("与己关系"), c), 0, 3);
    fields->addWidget(label(page, QStringLiteral("居住地址")), 1, 0);
    fields->addWidget(
        fieldEdit(page, QStringLiteral("居住地址编辑框"), QStringLiteral("居住地址"), c), 1, 1, 1,
        3);
    fields->addWidget(label(page, QStringLiteral("工作地址"), QStringLiteral("工作地址标签")), 2,
                      0);
    fields->addWidget(
        fieldEdit(page, QStringLiteral("工作地址编辑框"), QStringLiteral("工作地址"), c), 2, 1, 1,
        3);
    fields->addWidget(label(page, QStringLiteral("通讯地址")), 3, 0);
    fields->addWidget(
        fieldEdit(page, QStringLiteral("通讯地址编辑框"), QStringLiteral("通讯地址"), c), 3, 1, 1,
        3);
    column->addLayout(fields);
    column->addWidget(label(page, QStringLiteral("备注")));
    column->addWidget(notes(page, QStringLiteral("常规备注编辑框"), QStringLiteral("常规备注"), c),
                      1);
    editButtons(column, page, 1, c);
}

void buildPersonalPage(QWidget* page, RecordControls& c) {
    QVBoxLayout* column = pageColumn(page);
    auto* grid = new QGridLayout;
    grid->addWidget(label(page, QStringLiteral("姓名")), 0, 0);
    c.name2 = edit(page, QStringLiteral("姓名编辑框2"));
    grid->addWidget(c.name2, 0, 1);
    grid->addWidget(label(page, QStringLiteral("性别")), 0, 2);
    c.gender2 = combo(page, QStringLiteral("性别组合框2"), genders);
    grid->addWidget(c.gender2, 0, 3);
    auto* names = new QHBoxLayout;
    c.alternativeLabel = label(page, QStringLiteral("英文名"), QStringLiteral("英文名标签"));
    names->addWidget(c.alternativeLabel);
    c.alternativeSpinner = spinner(page, QStringLiteral("英文名调节器"));
    names->addWidget(c.alternativeSpinner);
    grid->addLayout(names, 1, 0);
    // Kept only as c.alternativeBox, so a loop over textFields doesn't fill or read it. It has to
    // be handled together with its label and spinner.
    c.alternativeBox = edit(page, QStringLiteral("英文名编辑框"));
    grid->addWidget(c.alternativeBox, 1, 1);
    // Starts at cell 3, since row 0 holds name and gender and the left half of row 1 holds the
    // alternative name. The pairs end in row 5, the wide pairs take rows 6 and 7, and the slots
    // begin at row 8. The caption 邮编 is also used on the occupation page, but the fields differ:
    // 家址邮编 here, 单位邮编 there.
    int row = addPairs(
        grid, page, 3,
        {{QStringLiteral("身高体重"), QStringLiteral("身高体重编辑框"), QStringLiteral("身高体重")},
         {QStringLiteral("爱好"), QStringLiteral("爱好编辑框"), QStringLiteral("爱好")},
         {QStringLiteral("特长"), QStringLiteral("特长编辑框"), QStringLiteral("特长")},
         {QStringLiteral("学历"), QStringLiteral("学历编辑框"), QStringLiteral("学历")},
         {QStringLiteral("毕业院校"), QStringLiteral("毕业院校编辑框"), QStringLiteral("毕业院校")},
         {QStringLiteral("配偶"), QStringLiteral("配偶编辑框"), QStringLiteral("配偶")},
         {QStringLiteral("国家地区"), QStringLiteral("国家地区编辑框"), QStringLiteral("国家地区")},
         {QStringLiteral("邮编"), QStringLiteral("家邮编辑框"), QStringLiteral("家址邮编")}},
        c);
    row = addWidePairs(
        grid, page, row,
        {{QStringLiteral("家庭成员"), QStringLiteral("家庭成员编辑框"), QStringLiteral("家庭成员")},
         {QStringLiteral("家庭住址"), QStringLiteral("家庭住址编辑框"),
          QStringLiteral("家庭住址")}},
        c);
    addSlots(grid, page, PageId::Personal, row,
             {{QStringLiteral("家电按钮2"),
               QStringLiteral("家庭电话"),
               QStringLiteral("家电编辑框2"),
               QStringLiteral("家电"),
               {QStringLiteral("家庭电话")}},
              {QStringLiteral("家传按钮"),
               QStringLiteral("家庭传真"),
               QStringLiteral("家传编辑框"),
               QStringLiteral("家电"),
               {QStringLiteral("家庭传真")}},
              {QStringLiteral("移电按钮2"), QStringLiteral("移动电话"),
               QStringLiteral("移电编辑框2"), QStringLiteral("个移")},
              {QStringLiteral("个邮按钮2"), QStringLiteral("个人电邮"),
               QStringLiteral("个邮编辑框2"), QStringLiteral("电邮")},
              {QStringLiteral("网讯按钮2"), QStringLiteral("QQ"), QStringLiteral("网讯编辑框2"),
               QStringLiteral("网通")},
              {QStringLiteral("个主按钮2"), QStringLiteral("个人主页"),
               QStringLiteral("个主编辑框2"), QStringLiteral("个主")}},
             c);
    finishPage(column, grid, page, QStringLiteral("个人备注编辑框"), QStringLiteral("个人备注"), 2,
               c);
}

void buildOccupationPage(QWidget* page, RecordControls& c) {
    QVBoxLayout* column = pageColumn(page);
    auto* grid = new QGridLayout;
    grid->addWidget(label(page, QStringLiteral("职业类型")), 0, 0);
    c.occupationType = combo(page, QStringLiteral("职业类型组合框"), occupation::typeNames());
    grid->addWidget(c.occupationType, 0, 1);
    // labelsFor(0) is dereferenced unchecked, so type 0 must always have a set of labels. The
    // combo box above also starts at index 0.
    const occupation::Labels standard = *occupation::labelsFor(0);
    OccupationLabelControls& l = c.occupationLabels;
    // Cell 2 is the left half of row 1, which leaves the space beside the occupation type empty.
    // Pairs that pass an address such as &l.unitName hand their label back so that its caption can
    // be replaced later; 邮编 and 职位 pass null and keep theirs.
    int row = addPairs(grid, page, 2,
                       {{standard.unitName, QStringLiteral("单位名称编辑框"),
                         QStringLiteral("单位名称"), &l.unitName, QStringLiteral("单位名称标签")},
                        {QStringLiteral("邮编"), QStringLiteral("单位邮编编辑框"),
                         QStringLiteral("单位邮编"), nullptr, QStringLiteral("单位邮编标签")},
                        {standard.occupation, QStringLiteral("职业编辑框"), QStringLiteral("职业"),
                         &l.occupation, QStringLiteral("单位职业标签")},
                        {QStringLiteral("职位"), QStringLiteral("职位编辑框"),
                         QStringLiteral("职位"), nullptr, QStringLiteral("职位标签")},
                        {standard.department, QStringLiteral("部门编辑框"), QStringLiteral("部门"),
                         &l.department, QStringLiteral("单位部门标签")},
                        {standard.office, QStringLiteral("办公室编辑框"), QStringLiteral("办公室"),
                         &l.office, QStringLiteral("单位办公室标签")},
                        {standard.leader, QStringLiteral("领导编辑框"), QStringLiteral("领导"),
                         &l.leader, QStringLiteral("单位领导标签")},
                        {standard.colleagues, QStringLiteral("同事编辑框"), QStringLiteral("同事"),
                         &l.colleagues, QStringLiteral("单位同事标签")}},
                       c);
    row = addWidePairs(
        grid, page, row,
        {{QStringLiteral("地址"), QStringLiteral("单位地址编辑框"), QStringLiteral("单位地址"),
          nullptr, QStringLiteral("单位地址标签")},
         {standard.workContent, QStringLiteral("工作内容编辑框"), QStringLiteral("工作内容"),
          &l.workContent, QStringLiteral("单位工作内容标签")}},
        c);
    // Phone and fax share the family 单电, and each button offers two captions of its own, such as
    // 单位电话 and 单位电话2. The other two rows give no list.
    addSlots(grid, page, PageId::Occupation, row,
             {{QStringLiteral("单电按钮2"),
               QStringLiteral("单位电话"),
               QStringLiteral("单电编辑框2"),
               QStringLiteral("单电"),
               {QStringLiteral("单位电话"), QStringLiteral("单位电话2")}},
              {QStringLiteral("单传按钮2"),
               QStringLiteral("单位传真"),
               QStringLiteral("单传编辑框2"),
               QStringLiteral("单电"),
               {QStringLiteral("单位传真"), QStringLiteral("单位传真2")}},
              {QStringLiteral("单邮按钮2"), QStringLiteral("单位电邮"),
               QStringLiteral("单邮编辑框2"), QStringLiteral("单邮")},
              {QStringLiteral("单主按钮2"), QStringLiteral("单位主页"),
               QStringLiteral("单主编辑框2"), QStringLiteral("单主")}},
             c);
    finishPage(column, grid, page, QStringLiteral("职业备注编辑框"), QStringLiteral("职业备注"), 3,
               c);
}

} // namespace

// The page fills its part of `controls` while it is constructed. RecordEditor holds its
// RecordControls by value, so the pages have to exist before the editor is created, or its copy
// would lack their widgets.
GeneralPage::GeneralPage(RecordControls& controls, ContactDatabase& database, ShownPerson& shown,
                         QWidget* parent)
    : Page(PageId::General, parent) {
    buildGeneralPage(this, controls);
    controls.pages[0] = this;
    // Has to follow buildGeneralPage(), which sets name1. The page keeps this one pointer for
    // focusTarget() and doesn't store the reference to `controls`.
    name_ = controls.name1;
    StarLevelWidget* stars = addStarRow(this, 1, database, shown);
    connect(stars, &StarLevelWidget::hovered, this, [this] {
        emit statusMessage(QStringLiteral(" 注：双击此图标可增加星级，右击此图标可减少星级。"));
    });
    plansPicture_ = new PictureBox(QStringLiteral("联系图片框"), this);
    plansPicture_->setFixedSize(22, 17);
    // Beyond the whole star row as placed (its width is not its hint: it has no layout).
    plansPicture_->move(stars->geometry().right() + 12, 12);
    // Sets the flag and the pixmap together, so the picture isn't blank before the first real
    // state arrives.
    showPlansDue(false);
    connect(plansPicture_, &PictureBox::hovered, this, [this] {
        emit statusMessage(QStringLiteral(" 注：双击此图标可显示人际处理子选择夹"));
    });
    connect(plansPicture_, &PictureBox::doubleClicked, this,
            [this] { emit pageRequested(PageId::Interpersonal); });
    customerPicture_ = new PictureBox(QStringLiteral("客户图片框"), this);
    customerPicture_->setFixedSize(22, 17);
    // Placed relative to the first picture: 30 is its width of 22 plus a gap of 8. It therefore
    // has to come after plansPicture_ has been moved, and it follows if that position changes.
    customerPicture_->move(plansPicture_->x() + 30, 12);
    showCustomer(false);
    connect(customerPicture_, &PictureBox::hovered, this, [this] {
        emit statusMessage(QStringLiteral(" 注：双击此图标可显示客户处理子选择夹"));
    });
    connect(customerPicture_, &PictureBox::doubleClicked, this,
            [this] { emit pageRequested(PageId::Customers); });
}

// The flag and the picture change only together here, so the stored state matches what is on
// screen. The same holds for showPlansDue().
void GeneralPage::showCustomer(bool customer) {
    customer_ = customer;
    customerPicture_->setPixmap(appicons::customerPicture(customer));
}

void GeneralPage::showPlansDue(bool due) {
    plansDue_ = due;
    plansPicture_->setPixmap(appicons::plansPicture(due));
}

// Null outside editing means the page names no widget of its own for the keyboard, so the caller
// has to be ready for it. The other two pages follow the same rule.
QWidget* GeneralPage::focusTarget(bool editing) const {
    return editing ? name_ : nullptr;
}

PersonalPage::PersonalPage(RecordControls& controls, QWidget* parent)
    : Page(PageId::Personal, parent) {
    buildPersonalPage(this, controls);
    controls.pages[1] = this;
    name_ = controls.name2;
}

QWidget* PersonalPage::focusTarget(bool editing) const {
    return editing ? name_ : nullptr;
}

OccupationPage::OccupationPage(RecordControls& controls, QWidget* parent)
    : Page(PageId::Occupation, parent) {
    buildOccupationPage(this, controls);
    controls.pages[2] = this;
    // Here editing starts at the occupation type instead of a name box, as this page has none. The
    // pointer is valid only after buildOccupationPage() has run.
    type_ = controls.occupationType;
}

QWidget* OccupationPage::focusTarget(bool editing) const {
    return editing ? type_ : nullptr;
}
