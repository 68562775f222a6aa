// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class ContactDatabase;

// The File menu's 导出iCalendar日历: the plans and the starred persons' birthdays of the next
// twenty years written to the chosen .ics file, whole or not at all.
void exportCalendar(ContactDatabase& database);
