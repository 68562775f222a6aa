// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

// The tools page's reference pages: GBK HTML the program carries, written as files into the
// folder 相关工具 beside the program. A file that exists is never overwritten, so a page the
// user changed is shown as changed; a missing one is written again when it is wanted.
namespace referencepages {

struct RawPage {
    const char16_t* fileName;
    const unsigned char* bytes;
    std::size_t size;
};
// The 35 pages in their order: capitals, dialling codes, abbreviations, service numbers, then
// the 31 provinces in the order of the province box.
const std::vector<RawPage>& rawPages();

QString folderOf(const QString& programDirectory);
QByteArray bytesOf(const QString& fileName);
// The province box's entries after "请选择省巿".
QStringList provinces();

// At start-up: when the folder is missing, it is made and every page written into it. False
// when it could not be made or a page could not be written.
bool writeFolderIfMissing(const QString& programDirectory);
// The page's file, written again from the program's copy when it is missing; empty when it
// could not be written.
QString pagePath(const QString& programDirectory, const QString& fileName);
// A page file's text: GBK as written, or UTF-8 when the user saved it so.
QString textOf(const QByteArray& bytes);

} // namespace referencepages
