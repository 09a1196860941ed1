// The run log "loki.txt": fixed one-line messages written while the game runs,
// each flushed at once so that the file is complete up to its last line if the
// process dies. An orderly end closes and deletes it.
#pragma once

#include <string_view>

namespace bv {

// Creates "loki.txt" in the working folder (truncating an old one). False when
// it cannot be created; later lines are then dropped.
bool openLog();
// Writes one line: the text (cp1252 bytes), a line feed, then a flush. Does
// nothing while the log is not open.
void writeLog(std::string_view text);
// True while the log is open.
bool logOpen();
// Closes the log and deletes "loki.txt" (the orderly end). Safe to call twice.
void closeAndDeleteLog();
// Closes the log and keeps the file (tests).
void closeLog();

}  // namespace bv
