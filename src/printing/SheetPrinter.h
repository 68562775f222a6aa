// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "printing/SheetLayout.h"

class QWidget;

// A sheet on paper: the print dialog, then the printer; or the preview window with its own
// print button.
void printSheet(const sheet::Layout& layout, bool preview, QWidget* parent);
