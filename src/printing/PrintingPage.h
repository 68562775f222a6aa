// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "printing/PrintGrid.h"
#include "printing/SheetLayout.h"
#include "ui/Page.h"

#include <QStringList>
#include <optional>

class ContactDatabase;
class QCheckBox;
class QRadioButton;
class QTableWidget;
class ShownPerson;

// Page 打印: which data of the shown person go on paper (资料高表) and which of the person's
// pictures (图片高表); each printed or previewed as one sheet.
class PrintingPage : public Page {
    Q_OBJECT
public:
    PrintingPage(ContactDatabase& database, const ShownPerson& shown, QWidget* parent = nullptr);

    void opened() override;

    // 资料高表 for the shown person, its ticks from the saved selection when there is one.
    void buildPrintGrid();
    // 图片高表 for the shown person (empty in the mode 我不打印图片).
    void buildPictureGrid();
    // The sheet of the shown person with the ticked items.
    sheet::Layout personSheet();
    // The ticked pictures in grid order; nothing (after the message) when none or more than
    // eight are ticked, or in the mode 我不打印图片 (silently).
    std::optional<sheet::Layout> pictureSheet();

    QTableWidget* dataGrid() const { return dataGrid_; }
    QTableWidget* pictureGrid() const { return pictureGrid_; }
    const std::vector<printgrid::Row>& rows() const { return rows_; }

signals:
    // A sheet to print (`preview` false) or to preview.
    void printRequested(const sheet::Layout& layout, bool preview);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    printgrid::Ticks currentTicks() const;
    void showTicks(const printgrid::Ticks& ticks);
    void saveSelection();
    void onCellChanged(int row, int column);
    void switchDataMode(bool allMode);
    void switchPictureMode(bool printPictures);
    void setColumnWidths();
    void print(bool preview);
    void printPictures(bool preview);

    ContactDatabase& database_;
    const ShownPerson& shown_;
    QTableWidget* dataGrid_;
    QTableWidget* pictureGrid_;
    QRadioButton* nonEmptyMode_;
    QRadioButton* allMode_;
    QRadioButton* noPictures_;
    QRadioButton* withPictures_;
    QCheckBox* tickAll_;
    QCheckBox* tickNone_;
    std::vector<printgrid::Row> rows_;
    QStringList picturePaths_;
    int slots_ = 0;
    bool showingAll_ = false;
    bool printingPictures_ = false;
    bool filling_ = false; // the grids are being filled: no user change to record
    std::optional<printgrid::Ticks> selection_;         // PrintSelection
    std::optional<std::vector<bool>> pictureSelection_; // PictureSelection
};
