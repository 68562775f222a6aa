// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Page.h"

#include <QStringList>
#include <QThreadPool>
#include <atomic>
#include <memory>

class ContactDatabase;
class QComboBox;
class QImage;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class ShownPerson;

// Page 相关资料: the shown person's four lists of file paths, one at a time, with thumbnails or
// file-type icons. Every change is written at once; no edit mode.
class RelatedFilesPage : public Page {
    Q_OBJECT
public:
    RelatedFilesPage(ContactDatabase& database, ShownPerson& shown, QWidget* parent = nullptr);
    ~RelatedFilesPage() override;

    // The page was opened: back to 图片资料 and, with a database open, its list.
    void opened() override;
    void cleared() override { clear(); }
    // Fills the list of the chosen kind for the shown person; thumbnails arrive one by one.
    void loadRelatedFiles();
    // Ends a load still running; the rows built so far stay.
    void stopLoading();
    // No person shown: an empty list.
    void clear();
    void addRelatedFiles();
    void removeRelatedFiles();
    void openCurrentFile();
    void openCurrentFileWith();

    bool isLoading() const { return loading_; }
    // No thumbnail is being made: a stopped load's worker has seen the stop and ended.
    bool isWorkerIdle() const { return worker_.activeThreadCount() == 0; }
    QStringList shownPaths() const { return paths_; }
    QMenu* operationsMenu() const { return menu_; }

signals:
    // "添加" without a database.
    void chooseActionRequested();
    // A load ran to its end (stopped loads do not report).
    void loadFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int kind() const;
    void clearList();
    void continueLoading(); // rows for the paths that have none yet
    void appendRow(int index, const QImage& picture);
    void thumbnailReady(int generation, int index, const QImage& picture);
    void finishLoading();
    void cancelWorker();
    bool writeList(const QStringList& list);
    void currentRowChanged(int row);

    ContactDatabase& database_;
    ShownPerson& shown_;
    QComboBox* kinds_ = nullptr;
    QListWidget* list_ = nullptr;
    QLabel* waiting_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* removeButton_ = nullptr;
    QMenu* menu_ = nullptr;
    QStringList paths_; // the shown list; rows 0 … count−1 stand for its first paths
    int currentRow_ = -1;
    bool loading_ = false;
    int generation_ = 0; // results of an ended load are ignored
    std::shared_ptr<std::atomic_bool> cancelled_;
    QThreadPool worker_;
};
