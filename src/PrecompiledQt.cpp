// SPDX-License-Identifier: GPL-3.0-or-later
// Only the carrier of the shared precompiled header (src/CMakeLists.txt).
