// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QWidget>

class ContactDatabase;
class QLabel;
class ShownPerson;

// Three star pictures showing a level from -3 to 3: n gold stars from the left for n > 0,
// -n blue ones for n < 0, empty stars for the rest. A double-click asks for one more, releasing
// the right button over a star for one less.
class StarLevelWidget : public QWidget {
    Q_OBJECT
public:
    // The pictures are named `namePrefix` + firstNumber, + firstNumber + 1, + firstNumber + 2.
    StarLevelWidget(const QString& namePrefix, int firstNumber, QWidget* parent = nullptr);

    int level() const { return level_; }
    void setLevel(int level);

signals:
    void stepRequested(int delta);
    void hovered();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* stars_[3];
    int level_ = 0;
};

// The star of a level in lists: gold above 0, blue below, none at 0.
QIcon starIcon(int level);

// The caption "星级：" and the stars of the shown person at the top left of a page. The stars
// follow the shown person's level; a step changes it and, outside editing, writes it to every
// record of the person at once (while editing it is saved with the record).
StarLevelWidget* addStarRow(QWidget* page, int firstNumber, ContactDatabase& database,
                            ShownPerson& shown);
