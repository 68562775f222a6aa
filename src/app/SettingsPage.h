// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Page.h"

class ContactDatabase;
class SettingsStore;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// Page 设置: every control writes SET.INI the moment it changes.
class SettingsPage : public Page {
    Q_OBJECT
public:
    SettingsPage(SettingsStore& settings, ContactDatabase& database, QWidget* parent = nullptr);

    // Puts the stored settings into the controls (start-up, in the order the window reads them).
    void applyColourSetting();
    void applyLoginAndRemind();
    void applyPageFlags();
    void applyGroups();
    void applyDefaultDirectory();

    // Shortcut boxes as the folders say; without a database the password area is covered.
    void opened() override;
    void refreshShortcutBoxes();
    void setPasswordCovered(bool covered);
    void setDatabasePath(const QString& path);
    // The ChooseActionWindow box changed the Login setting.
    void setLoginBoxChecked(bool checked);
    void setRemindBoxChecked(bool checked);
    // The interface colour in force: 0 for the traditional colours.
    int interfaceColour() const { return colour_; }

signals:
    void titleChanged(const QString& title);
    void colourChanged(int colour);
    void pageHiddenChanged(int page, bool hidden);
    void chooseActionRequested();
    void loginSettingChanged(bool showAtStart);
    // 选择框_显示提醒 clicked: whether today's reminders show after a database opens.
    void remindSettingChanged(bool remind);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Tells the user when a setting could not be written; returns `saved`.
    bool reportUnsaved(bool saved);
    void setTitle();
    void chooseTraditional();
    void pickColourAt(const QPoint& point);
    void chooseDefaultDirectory();
    void confirmGroups();
    void defaultGroupsToggled(bool checked);
    void customGroupsToggled(bool checked);
    void storeCustomGroups();
    void changePassword();
    // The picture the program's desktop entries show.
    QString iconFile() const;

    SettingsStore& settings_;
    ContactDatabase& database_;
    int colour_ = 0;
    QLineEdit* titleEdit_;
    QRadioButton* traditional_;
    QRadioButton* custom_;
    QLabel* swatch_;
    QLabel* colourBar_;
    QLabel* directoryLabel_;
    QCheckBox* defaultGroups_;
    QCheckBox* customGroups_;
    QLineEdit* groupEdit_;
    QLabel* groupCover_;
    QCheckBox* loginBox_;
    QCheckBox* remindBox_;
    QCheckBox* programsBox_;
    QCheckBox* quickLaunchBox_;
    QCheckBox* desktopBox_;
    QCheckBox* loginStartBox_;
    QCheckBox* hideBoxes_[6];
    QLineEdit* oldPassword_;
    QLineEdit* newPassword_;
    QLineEdit* repeatPassword_;
    QLabel* databasePath_;
    QLabel* passwordCover_;
    QWidget* passwordArea_;
};
