// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;

// A progress window for work over many rows; for a few hundred rows or less none is shown.
class LongWork {
public:
    LongWork(const QString& label, int total, QWidget* parent);
    ~LongWork();
    LongWork(const LongWork&) = delete;
    LongWork& operator=(const LongWork&) = delete;

    // What the work calls as it goes: rows done of all.
    std::function<void(int done, int total)> progress();

private:
    std::unique_ptr<QProgressDialog> dialog_;
};
