// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SyncWindow.h"

#include "mail/PasswordVault.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "store/ContactDatabase.h"
#include "store/SettingsStore.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>
#include <condition_variable>
#include <mutex>

namespace {

// One vault for the program's run, so that a password kept only for the session (no keyring)
// survives closing the window.
PasswordVault& vault() {
    static PasswordVault kept(SyncWindow::keyringService());
    return kept;
}

const QString noKeyring =
    QStringLiteral("系统密钥环不可用：密码只在本次运行中保留，没有写入任何文件。");

// Refills a box after a 查找 and keeps the earlier choice where the server still has it. If `chosen`
// is not among three found entries, the first is selected; with nothing found the index is -1.
void fillCollections(QComboBox* box, const QList<davsync::CollectionInfo>& found,
                     const QString& chosen) {
    box->clear();
    for (const davsync::CollectionInfo& info : found) {
        const QString url = info.url.toString();
        const QString name = info.displayName.isEmpty() ? info.url.path() : info.displayName;
        // The path follows the name so that collections with equal names can be told apart: `Work
        // (/dav/work/)`. The full address is the item's data, which findData and filledAccount
        // rely on.
        box->addItem(name + QStringLiteral("  (") + info.url.path() + u')', url);
        box->setItemData(box->count() - 1, url, Qt::ToolTipRole);
    }
    const int at = box->findData(chosen);
    box->setCurrentIndex(at >= 0 ? at : (box->count() > 0 ? 0 : -1));
}

} // namespace

// The answer to the deletion question, handed from the window's thread to the run waiting for
// it. The first answer counts; stopping the run answers No.
struct SyncWindow::Question {
    // Guards `answer`, which the window's thread writes and the run's thread reads.
    std::mutex mutex;
    std::condition_variable answered;
    // Empty while the question is open; wait() returns only once it holds a value.
    std::optional<bool> answer;

    // Must come before a new question is posted, or wait() would return the answer to the previous
    // one.
    void reset() {
        const std::lock_guard lock(mutex);
        answer.reset();
    }
    void give(bool yes) {
        {
            const std::lock_guard lock(mutex);
            // A later answer is dropped: after a cancel has answered No, a Yes from the box still
            // on screen changes nothing.
            if (answer)
                return;
            answer = yes;
        }
        answered.notify_all();
    }
    bool wait() {
        std::unique_lock lock(mutex);
        // The condition is tested before sleeping too, so an answer given before the run gets here
        // is not missed.
        answered.wait(lock, [this] { return answer.has_value(); });
        return *answer;
    }
};

SyncWindow::SyncWindow(ContactDatabase& db, SettingsStore& settings, QWidget* parent)
    : QDialog(parent), db_(db), settings_(settings), question_(std::make_shared<Question>()) {
    setObjectName(QStringLiteral("同步窗口"));
    setWindowTitle(QStringLiteral("同步"));
    setWindowModality(Qt::ApplicationModal);
    build();
    // Needs the widgets made by build().
    loadAccount();
}

SyncWindow::~SyncWindow() {
    // The running work uses this object's members, so the thread must have ended before they are
    // destroyed.
    stopAndWait();
}

void SyncWindow::build() {
    auto* form = new QFormLayout;
    auto line = [this](const char* name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromUtf8(name));
        return edit;
    };
    url_ = line("服务器地址编辑框");
    url_->setPlaceholderText(QStringLiteral("https://dav.example.org/"));
    user_ = line("同步用户名编辑框");
    password_ = line("同步密码编辑框");
    password_->setEchoMode(QLineEdit::Password);
    caFile_ = line("证书文件编辑框");
    caFile_->setPlaceholderText(QStringLiteral("可不填：服务器用自签名证书时选择它的证书"));
    browse_ = new QPushButton(QStringLiteral("浏览…"), this);
    browse_->setObjectName(QStringLiteral("浏览证书按钮"));
    auto* caRow = new QHBoxLayout;
    caRow->addWidget(caFile_, 1);
    caRow->addWidget(browse_);
    find_ = new QPushButton(QStringLiteral("查找"), this);
    find_->setObjectName(QStringLiteral("查找通讯簿按钮"));
    find_->setToolTip(QStringLiteral("在服务器上查找通讯簿和日历"));
    books_ = new QComboBox(this);
    books_->setObjectName(QStringLiteral("通讯簿选择框"));
    calendars_ = new QComboBox(this);
    calendars_->setObjectName(QStringLiteral("日历选择框"));
    for (QComboBox* box : {books_, calendars_}) {
        // Long collection names would otherwise widen the whole window.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(20);
    }
    auto* bookRow = new QHBoxLayout;
    bookRow->addWidget(books_, 1);
    bookRow->addWidget(find_);
    form->addRow(QStringLiteral("服务器地址："), url_);
    form->addRow(QStringLiteral("用户名："), user_);
    form->addRow(QStringLiteral("密码："), password_);
    form->addRow(QStringLiteral("CA 证书文件："), caRow);
    form->addRow(QStringLiteral("通讯簿："), bookRow);
    form->addRow(QStringLiteral("日历："), calendars_);
    timeout_ = new QSpinBox(this);
    timeout_->setObjectName(QStringLiteral("同步时限框"));
    timeout_->setRange(1, SettingsStore::syncTimeoutMostMinutes);
    timeout_->setSuffix(QStringLiteral(" 分钟"));
    // Set before valueChanged is connected below, so that showing the stored value does not write
    // it back.
    timeout_->setValue(settings_.syncTimeoutMinutes());
    timeout_->setToolTip(QStringLiteral("一次同步最多用这么长时间，超时即停止"));
    form->addRow(QStringLiteral("时限："), timeout_);

    keyringNote_ = new QLabel(this);
    keyringNote_->setObjectName(QStringLiteral("密钥环提示标签"));
    keyringNote_->setWordWrap(true);
    keyringNote_->hide();
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("同步进度条"));
    progress_->setRange(0, 1);
    progress_->setValue(0);
    phase_ = new QLabel(this);
    phase_->setObjectName(QStringLiteral("同步阶段标签"));
    result_ = new QPlainTextEdit(this);
    result_->setObjectName(QStringLiteral("同步结果框"));
    result_->setReadOnly(true);
    sync_ = new QPushButton(QStringLiteral("同步"), this);
    sync_->setObjectName(QStringLiteral("开始同步按钮"));
    close_ = new QPushButton(QStringLiteral("关闭"), this);
    close_->setObjectName(QStringLiteral("关闭同步按钮"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(sync_);
    buttons->addWidget(close_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(keyringNote_);
    layout->addWidget(progress_);
    layout->addWidget(phase_);
    layout->addWidget(result_, 1);
    layout->addLayout(buttons);
    resize(560, 480);

    connect(timeout_, &QSpinBox::valueChanged, this, [this](int minutes) {
        if (!settings_.setSyncTimeoutMinutes(minutes))
            dialogs().showMessage(unsavedSettingsMessage(settings_), infoCaption());
    });
    connect(browse_, &QPushButton::clicked, this, &SyncWindow::browseCaFile);
    connect(find_, &QPushButton::clicked, this, &SyncWindow::find);
    connect(sync_, &QPushButton::clicked, this, &SyncWindow::sync);
    connect(close_, &QPushButton::clicked, this, [this] {
        // During a run the button only asks it to stop; the window stays open until workEnded, and
        // a further click closes it.
        if (running())
            cancelRun();
        else
            reject();
    });
    // Collections found on another server mean nothing for this one.
    connect(url_, &QLineEdit::textEdited, this, [this] {
        books_->clear();
        calendars_->clear();
    });
}

void SyncWindow::loadAccount() {
    const davsync::StoredAccount stored = davsync::storedAccount(db_);
    // Without a readable state the fields stay empty and the reason stands in the result box.
    if (!stored.account) {
        result_->setPlainText(stored.failure);
        return;
    }
    const davsync::Account& a = *stored.account;
    url_->setText(a.url);
    user_->setText(a.user);
    caFile_->setText(a.caFile);
    // The name of a collection is known only after a 查找; until then its address stands for it.
    for (auto [box, url] : {std::pair{books_, a.addressBook}, std::pair{calendars_, a.calendar}})
        if (!url.isEmpty())
            box->addItem(QUrl(url).path(), url);
    // The vault key is made of both address and user, so without either there is nothing to look
    // up.
    if (!a.url.isEmpty() && !a.user.isEmpty()) {
        const std::optional<QString> kept = vault().read(davsync::vaultKey(a.url, a.user));
        if (kept)
            password_->setText(*kept);
        // The note is set after the read, because only an attempt shows whether the keyring
        // answers.
        keyringNote_->setText(noKeyring);
        keyringNote_->setVisible(!vault().keyringAnswered());
    }
}

// Collects the account from the fields, or names the first thing wrong with them and returns
// nothing. The password is only checked for presence here; takeAccount copies it.
std::optional<davsync::Account> SyncWindow::filledAccount() {
    davsync::Account a;
    a.url = url_->text().trimmed();
    a.user = user_->text().trimmed();
    a.caFile = caFile_->text().trimmed();
    QString missing;
    const QUrl url(a.url);
    if (a.url.isEmpty())
        missing = QStringLiteral("请填写服务器地址。");
    else if (!url.isValid() || url.host().isEmpty() ||
             (url.scheme() != u"https" && url.scheme() != u"http"))
        missing = QStringLiteral("服务器地址无效，应为 https://服务器/路径 的形式。");
    else if (a.user.isEmpty())
        missing = QStringLiteral("请填写用户名。");
    else if (password_->text().isEmpty())
        missing = QStringLiteral("请填写密码。");
    else if (!a.caFile.isEmpty() && !QFileInfo(a.caFile).isFile())
        missing = QStringLiteral("找不到证书文件：") + a.caFile;
    if (!missing.isEmpty()) {
        dialogs().showMessage(missing, infoCaption());
        return std::nullopt;
    }
    // Made absolute because the account is stored, and a relative path would depend on the folder
    // of a later start.
    if (!a.caFile.isEmpty())
        a.caFile = QFileInfo(a.caFile).absoluteFilePath();
    // An empty box has no current data and gives an empty string, which leaves the choice to the
    // run: it takes the first collection found.
    a.addressBook = books_->currentData().toString();
    a.calendar = calendars_->currentData().toString();
    return a;
}

// Called only after the server has accepted the login, so a mistyped password does not replace a
// good one. The note appears when the keyring did not take it.
void SyncWindow::keepPassword(const davsync::Account& account, const QString& password) {
    const bool inKeyring = vault().write(davsync::vaultKey(account.url, account.user), password);
    keyringNote_->setText(noKeyring);
    keyringNote_->setVisible(!inKeyring);
}

void SyncWindow::browseCaFile() {
    const QString path = dialogs().openFileName(
        QStringLiteral("选择CA证书文件"), QFileInfo(caFile_->text()).absolutePath(),
        QStringLiteral("证书文件 (*.pem *.crt *.cer)|*.pem;*.crt;*.cer|所有文件 (*.*)|*.*"));
    // An empty path means the choice was cancelled; the field then keeps its text.
    if (!path.isEmpty())
        caFile_->setText(path);
}

void SyncWindow::setBusy(bool busy) {
    // 关闭 is left out of the list: as 取消 it is the way to stop the run.
    for (QWidget* w : std::initializer_list<QWidget*>{url_, user_, password_, caFile_, browse_,
                                                      find_, books_, calendars_, timeout_, sync_})
        w->setEnabled(!busy);
    close_->setText(busy ? QStringLiteral("取消") : QStringLiteral("关闭"));
}

// Starts `work` on a thread of its own; workEnded follows on the window's thread. takeAccount must
// have succeeded first, since the connection is built from running_ and runPassword_.
void SyncWindow::start(std::function<void()> work, const QString& phase) {
    // workEnded tells a 查找 from a sync by which of the two results is filled, so both must be
    // empty at the start.
    found_.reset();
    outcome_.reset();
    question_->reset();
    // A new flag for each run: callbacks left from an earlier run keep their own, already set flag
    // and are not revived.
    cancelled_ = std::make_shared<std::atomic_bool>(false);
    http_ = davsync::connectionFor(running_, runPassword_, std::chrono::minutes(timeout_->value()));
    progress_->setRange(0, 0); // busy until the first step reports
    phase_->setText(phase);
    result_->clear();
    setBusy(true);
    thread_ = QThread::create(std::move(work));
    // Connected before the start, so even work that ends at once is noticed.
    connect(thread_, &QThread::finished, this, &SyncWindow::workEnded);
    thread_->start();
}

bool SyncWindow::takeAccount() {
    if (running())
        return false;
    const std::optional<davsync::Account> account = filledAccount();
    if (!account)
        return false;
    // Copies for the run: its thread must not read the widgets, and the password kept afterwards
    // must be the one that was used.
    running_ = *account;
    runPassword_ = password_->text();
    return true;
}

void SyncWindow::find() {
    if (!takeAccount())
        return;
    // The result is written on the other thread and read only in workEnded, after that thread has
    // finished, so it needs no lock.
    start([this] { found_ = davsync::discover(*http_, QUrl(running_.url)); },
          QStringLiteral("正在查找通讯簿和日历"));
}

// Runs a whole sync on the work thread. Its callbacks reach the user by posting to the window's
// thread: progress is posted and forgotten, while the two questions block the run until an answer
// comes.
void SyncWindow::sync() {
    if (!takeAccount())
        return;
    start(
        [this] {
            davsync::SyncControl control;
            // The callbacks hold shared copies, so a posted question still has its flag and answer
            // slot whatever happens to the window's members.
            const std::shared_ptr<std::atomic_bool> cancelled = cancelled_;
            const std::shared_ptr<Question> question = question_;
            control.cancelled = [cancelled] {
                return cancelled->load();
            };
            control.progress = [this](int done, int total, const QString& phase) {
                // Widgets may be touched only on the window's thread, and a queued call does not
                // hold up the run.
                QMetaObject::invokeMethod(
                    this,
                    [this, done, total, phase] {
                        // A range of 0 to 0 would show the busy bar again, so the maximum is at
                        // least 1; 7 done of 5 shows as 5.
                        progress_->setRange(0, std::max(total, 1));
                        progress_->setValue(std::min(done, std::max(total, 1)));
                        phase_->setText(phase);
                    },
                    Qt::QueuedConnection);
            };
            // The question is asked on the window's thread; the run waits for the answer.
            // The time the user takes to answer does not count against the run's limit.
            const std::shared_ptr<davsync::DavHttp> http = http_;
            control.allowDeletions = [this, cancelled, question, http](int here, int there,
                                                                       int persons) {
                // The reset must precede the look at the flag. A cancel sets the flag before it
                // answers No, so if the reset wipes that No, the flag is already seen here; a
                // cancel after this check leaves its No for wait().
                question->reset();
                if (cancelled->load())
                    return false;
                QMetaObject::invokeMethod(
                    this,
                    [cancelled, question, here, there, persons] {
                        // The flag is looked at again because the cancel may come while the call
                        // is still in the queue; the box is then not shown.
                        const bool yes =
                            !cancelled->load() &&
                            dialogs().askQuestion(
                                QStringLiteral("这次同步要删除本机 %1 人、服务器上 %2 人"
                                               "（共同步 %3 人），超过十分之一。\r\n"
                                               "确定要删除吗？选“否”则两边都不删除。")
                                    .arg(here)
                                    .arg(there)
                                    .arg(persons),
                                questionCaption(), Dialogs::Buttons::YesNo);
                        question->give(yes);
                    },
                    Qt::QueuedConnection);
                // The clock is stopped only around the wait and must be resumed for Yes and No
                // alike.
                http->holdClock();
                const bool yes = question->wait();
                http->resumeClock();
                return yes;
            };
            control.allowRebuild = [this, cancelled, question] {
                // Same order as in allowDeletions: reset first, then the flag, so that a cancel
                // cannot be lost.
                question->reset();
                if (cancelled->load())
                    return false;
                QMetaObject::invokeMethod(
                    this,
                    [cancelled, question] {
                        question->give(!cancelled->load() &&
                                       dialogs().askQuestion(davsync::olderDatabaseQuestion(),
                                                             questionCaption(),
                                                             Dialogs::Buttons::YesNo));
                    },
                    Qt::QueuedConnection);
                return question->wait();
            };
            // The session is opened and run here, off the window's thread. open() comes first and
            // may ask the rebuild question, which is why the callbacks are ready by now.
            davsync::SyncSession session(db_);
            if (session.open(control.allowRebuild, davsync::olderDatabaseDeclined())) {
                outcome_ = session.run(running_, http_, control, Clock::today());
            } else {
                // A session that did not open is reported as an outcome too, so workEnded shows it
                // the same way as a failed run.
                outcome_.emplace();
                outcome_->failure = session.failure();
            }
        },
        QStringLiteral("正在同步"));
}

void SyncWindow::cancelRun() {
    if (!running())
        return;
    // The flag goes first, so that whatever the next two calls wake up already finds the run
    // cancelled.
    cancelled_->store(true);
    http_->cancel();
    // Frees a run that is waiting for the user; without a question open, the next reset clears it.
    question_->give(false);
    phase_->setText(QStringLiteral("正在取消…"));
}

void SyncWindow::stopAndWait() {
    if (!running())
        return;
    // Needed before the wait: this thread is about to block and could no longer show or answer a
    // question, so a run waiting for one would never end.
    cancelRun();
    thread_->wait();
    // Called directly because the finished signal is delivered through the event loop, which is
    // not running here. When it arrives later, thread_ is null and it does nothing.
    workEnded();
}

void SyncWindow::reject() {
    // Esc and the window's close button come through here as well, so no run outlives the visible
    // window.
    stopAndWait();
    QDialog::reject();
}

void SyncWindow::workEnded() {
    if (!thread_)
        return; // already taken by stopAndWait
    // The thread has finished, but its signal may be the one being handled, so it is deleted from
    // the event loop.
    thread_->deleteLater();
    thread_ = nullptr;
    setBusy(false);
    // Stopped by the user or by closing: the window says so, no message box holds up the close.
    const bool stopped = cancelled_ && cancelled_->load();
    if (found_) {
        if (found_->ok()) {
            // Finding collections proves the login, so the password is kept from this point.
            keepPassword(running_, runPassword_);
            showDiscovered(*found_->value);
        } else {
            // Leaves the busy display that start() switched on.
            progress_->setRange(0, 1);
            progress_->setValue(0);
            phase_->setText(QStringLiteral("查找没有完成"));
            const QString text = QStringLiteral("查找失败：") + found_->error.message;
            result_->setPlainText(text);
            if (!stopped)
                dialogs().showMessage(text, infoCaption());
        }
    } else if (outcome_) {
        showOutcome(*outcome_, stopped);
    }
    // Only after the branches above, which hand the password to keepPassword. It is not held
    // between runs.
    runPassword_.clear();
    http_.reset();
    emit runEnded();
}

void SyncWindow::showDiscovered(const davsync::Discovered& found) {
    // The choice made before the search is kept if the server still lists it.
    fillCollections(books_, found.addressBooks, running_.addressBook);
    fillCollections(calendars_, found.calendars, running_.calendar);
    progress_->setRange(0, 1);
    progress_->setValue(1);
    phase_->setText(QStringLiteral("找到 %1 个通讯簿、%2 个日历")
                        .arg(found.addressBooks.size())
                        .arg(found.calendars.size()));
    if (found.addressBooks.isEmpty())
        dialogs().showMessage(QStringLiteral("服务器上没有找到通讯簿。"), infoCaption());
}

void SyncWindow::showOutcome(const davsync::SessionOutcome& outcome, bool stopped) {
    // Even a failed sync keeps the password once connected, because the login was accepted.
    if (outcome.connected)
        keepPassword(running_, runPassword_);
    const bool ok = outcome.failure.isEmpty();
    QStringList lines;
    // Before a connection there is no summary to show, only the failure, which otherwise stands
    // above the summary lines.
    if (outcome.connected)
        lines = davsync::summaryLines(outcome.summary);
    if (!ok)
        lines.prepend(outcome.failure);
    result_->setPlainText(lines.join(u'\n'));
    progress_->setRange(0, 1);
    progress_->setValue(ok ? 1 : 0);
    phase_->setText(ok ? QStringLiteral("同步完成") : QStringLiteral("同步没有完成"));
    // The collections the run chose (the first ones found where none was chosen) are shown.
    for (auto [box, url] : {std::pair{books_, outcome.account.addressBook},
                            std::pair{calendars_, outcome.account.calendar}}) {
        // A run without a calendar leaves that box as it is.
        if (url.isEmpty())
            continue;
        // A collection the box does not list yet is added under its path; one already listed keeps
        // its name and is not added twice.
        if (box->findData(url) < 0)
            box->addItem(QUrl(url).path(), url);
        box->setCurrentIndex(box->findData(url));
    }
    // Does not depend on success: a run that failed midway may already have changed persons here,
    // and the listeners must reload them.
    if (outcome.connected && outcome.localChanged())
        emit databaseChanged();
    // After a stop the failure is shown in the result box only, so that closing is not held up by
    // a message.
    if (!ok && !stopped)
        dialogs().showMessage(outcome.failure, infoCaption());
    else if (ok && outcome.summary.stateRebuilt)
        dialogs().showMessage(davsync::rebuiltLine(), infoCaption());
}
