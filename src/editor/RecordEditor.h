#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "store/RecordStore.h"

class BirthdayArea;
class ContactDatabase;
class ContactTreeWidget;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;
class QToolButton;
class QWidget;
struct ProgramState;
namespace channels {
struct Family;
}

// Shows one person on the pages 一般信息, 个人信息 and 职业信息 and runs the edit cycle:
// view mode, "开始修改", "保存" (one replaceWhere over every record of the person) and "取 消".
class RecordEditor : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<int()> starLevel;        // the level the star pictures show
        std::function<void(int)> setStarLevel; // put a stored level on the pictures
        std::function<void()> chooseAction;    // "开始修改" without a database
    };

    // A list field family (plans, customer data, products, orders) plugs into the cycle: read
    // when a record is shown, committed by the save, reverted by the cancel, and written as the
    // assignments it returns.
    struct ListPart {
        std::function<void(const RecordView&)> load;
        std::function<void()> commit;
        std::function<void()> revert;
        std::function<QList<Assignment>()> encode;
    };
    void addListPart(ListPart part) { listParts_.push_back(std::move(part)); }

    RecordEditor(QTabWidget* pages, ContactDatabase& database, ProgramState& state,
                 ContactTreeWidget* tree, QWidget* focusBox, Hooks hooks,
                 QObject* parent = nullptr);

    // False for a group (the pages keep the person they showed).
    bool showRecord(int position);
    // From the search results: select and expand the item, show page 0 and its record.
    void showFromSearch(int position);
    void clearRecordPages();
    void toggleEdit();
    void cancelEdit();
    bool isEditing() const;
    QMenu* slotMenu(const QString& family) const;
    QString slotBuffer(const QString& field) const { return buffers_.value(field); }

signals:
    // A person's record was put on the pages (also the same person again).
    void recordShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct SlotControl {
        const channels::Family* family = nullptr;
        QToolButton* button = nullptr;
        QLineEdit* box = nullptr;
        int page = 0;
        QStringList offered; // captions (standard prefix) this control may show; all when empty
        QList<SlotControl*> twins;
    };

    template <typename T> T* control(const QString& name) const;
    void buildSlots();
    void buildCovers();
    void openSlotMenu(SlotControl* slot);
    void showSlot(const channels::Family& family, const QString& caption);
    void followSlotText(SlotControl* slot);
    void setEditMode(bool editing);
    void showFields();
    void applyOccupationLabels(int type);
    void resetSlotCaptions();
    void fillSlot(SlotControl* slot, const QString& caption);
    QString valueOf(const QString& field) const;
    bool goToShownPerson();
    void stepAlternativeName(int step);
    void writeShownRecord();
    void portraitButtonClicked();
    void showPortrait();

    QTabWidget* pages_;
    ContactDatabase& database_;
    ProgramState& state_;
    ContactTreeWidget* tree_;
    QWidget* focusBox_;
    Hooks hooks_;
    QList<QWidget*> editorPages_;
    QList<QLabel*> covers_;
    BirthdayArea* birthday_ = nullptr;
    QByteArray portrait_; // the picture box's content: the image file's bytes, unchanged
    std::vector<std::unique_ptr<SlotControl>> slotStore_;
    QList<SlotControl*> slots_;
    QHash<QString, QMenu*> menus_;
    QHash<QString, QString> buffers_;
    QString prefix_ = QStringLiteral("单位");
    std::vector<ListPart> listParts_;
    int spinnerValue_ = 0;
};
