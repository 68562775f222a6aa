#pragma once

#include <QString>

// The folder that holds SET.INI, ICON.DLL, the help file and the work tables, resolved once:
// $QUELMORA_HOME when set; else the executable's folder when it holds ".portable" or SET.INI;
// else $XDG_DATA_HOME/quelmora (~/.local/share/quelmora), created on demand.
QString programDirectory();

// Forgets the resolved folder (tests change QUELMORA_HOME between cases).
void resetProgramDirectory();
