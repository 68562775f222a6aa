// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "planning/LevelScales.h"

#include <QString>
#include <QStringList>
#include <vector>

class RecordStore;

// The rows of the relationship-level window: every person (each 项目编号 once) with his energy,
// the benefit of dealing with him, his relationship level (星级) and a recommendation for the
// user's development direction.
namespace relationlevels {

QString windowTitle(int direction);

// 星级 −3…3 and its text in the list ("×3", "零级", …); gold for 1…3, blue for −1…−3.
QString levelText(int starLevel);
// The items of 交往级别设置组合框: 请选择, 金星×3 … 零级 … 蓝星×3.
QStringList levelChoices();
// The 星级 of combo item 1…7 (金星×3 is 3, 蓝星×3 is −3).
int starLevelOfChoice(int item);

// "密切交往", "增加交往", "一般交往" or "慎重交往", followed by "，防范风险" when the person is
// untrustworthy or his debts or legal risks outweigh a third of the user's energy.
QString recommendation(const levels::Values& values, int direction, int myEnergy, double myPower,
                       double myBusiness, double myTechnical);

struct Row {
    int itemNumber = 0;
    QString name;
    int gender = 0;
    int starLevel = 0;
    QString energy;                                  // "无数据" when all nine ratings are empty
    QString benefit;                                 // the same
    QString advice;                                  // empty when all nine ratings are empty
    std::array<QString, levels::scaleCount> ratings; // the label texts as stored
};

std::vector<Row> levelRows(RecordStore& store, int direction);

// The nine boxes of "评估此人": the label, or "未记录" for an empty field.
QString ratingShown(const QString& stored);

} // namespace relationlevels
