// The map compiler: turns a map source (text) into a binary map.
//
// The source format is described at the top of compiler.cpp and in
// data/maps/README.md. Compilation validates the whole source and reports
// every problem with the line and column it comes from; a source with any
// error produces no map.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mapformat.h"

namespace mapc {

struct Diagnostic {
  enum class Severity { Error, Warning };
  Severity severity = Severity::Error;
  int line = 0;    // 1-based; 0 when the problem concerns the whole map
  int column = 0;  // 1-based; 0 when no single column is to blame
  std::string message;
};

struct CompileResult {
  bool ok = false;  // no errors (warnings allowed)
  bool testMap = false;
  mapformat::MapData map;
  std::vector<Diagnostic> diagnostics;
  int errorCount() const;
  int warningCount() const;
};

// Compiles a whole source text. Never throws on bad input.
CompileResult compileSource(std::string_view text);

// "file:line:column: error: message" (line and column left out when 0).
std::string formatDiagnostic(const std::string& fileName, const Diagnostic& d);

// A map's name is its file name without folder and ".map": 1 to 64 letters,
// digits, '_' or '-', so that it stays inside the map folder and fits the
// play-list entries of the settings.
bool isValidMapName(std::string_view name);

}  // namespace mapc
