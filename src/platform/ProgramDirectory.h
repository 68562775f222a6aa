// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The folder that holds SET.INI, the program icon, the help file and the work tables, resolved
// once: $QUELMORA_HOME when set; else the executable's folder when it holds ".portable" or SET.INI;
// else $XDG_DATA_HOME/quelmora (~/.local/share/quelmora), created on demand.
QString programDirectory();

// A folder only this user can enter, for sockets: $XDG_RUNTIME_DIR when it is such a folder,
// else a 0700 folder of the user's own in the temporary folder, else the program directory.
QString privateRuntimeFolder();

// Forgets the resolved folder (tests change QUELMORA_HOME between cases).
void resetProgramDirectory();
