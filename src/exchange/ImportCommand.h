// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange/ImportRules.h"

class ContactDatabase;
class QWidget;

// The File menu's 导入CSV通讯簿 and 导入Excel名单: the file chosen, read and imported as a new
// group, the user told when the file is refused or the import could not be written. The
// 项目索引 of the new group; -1 when nothing was imported.
int importContacts(ContactDatabase& database, importrules::Source source, QWidget* parent);

// The File menu's 导入vCard名片: the .vcf file chosen, its cards imported as a new group with
// progress, then "导入N人，M项无法对应" with what found no field; a refused file is said and
// changes nothing. The 项目索引 of the new group; -1 when nothing was imported.
int importVcardFile(ContactDatabase& database, QWidget* parent);
