// mapc: compiles a map source into a binary map file.
//
//   mapc [--strict] <source> -o <name>.map    compile (warnings fail with --strict)
//   mapc [--strict] --check <source>          validate only
//   mapc --dump <file>.map                    print a binary map as text
//
// Exit status 0 on success, 1 when the source has errors, 2 on bad usage or I/O errors.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "compiler.h"
#include "mapformat.h"

namespace {

int usage() {
  std::cerr << "usage: mapc [--strict] <source> -o <name>.map\n"
               "       mapc [--strict] --check <source>\n"
               "       mapc --dump <file>.map\n";
  return 2;
}

int dump(const std::string& path) {
  mapformat::MapData map;
  std::string error;
  if (!mapformat::readMapFile(path, map, error)) {
    std::cerr << path << ": " << error << "\n";
    return 1;
  }
  std::cout << "size " << map.cols << " " << map.rows << "\n"
            << "time " << map.timeLimitSeconds << "\n"
            << "author " << map.author << "\n"
            << "records " << map.records.size() << "\n";
  for (const mapformat::MapRecord& r : map.records)
    std::cout << r.typeId << " " << int(r.col) << " " << int(r.row) << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool strict = false, check = false;
  std::string source, output, dumpPath;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--strict") {
      strict = true;
    } else if (arg == "--check") {
      check = true;
    } else if (arg == "--dump" && i + 1 < argc) {
      dumpPath = argv[++i];
    } else if (arg == "-o" && i + 1 < argc) {
      output = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && source.empty()) {
      source = arg;
    } else {
      return usage();
    }
  }
  if (!dumpPath.empty()) return source.empty() && output.empty() && !check ? dump(dumpPath) : usage();
  if (source.empty() || check == !output.empty()) return usage();

  std::ifstream in(source, std::ios::binary);
  if (!in) {
    std::cerr << source << ": cannot open\n";
    return 2;
  }
  std::stringstream text;
  text << in.rdbuf();

  std::string outName;
  if (!output.empty()) {
    const std::filesystem::path outPath(output);
    outName = outPath.stem().string();
    if (outPath.extension() != ".map" || !mapc::isValidMapName(outName)) {
      std::cerr << output << ": a map file is named <name>.map, with 1 to 64 letters, digits, '_' or '-'\n";
      return 2;
    }
  }

  const mapc::CompileResult result = mapc::compileSource(text.str());
  for (const mapc::Diagnostic& d : result.diagnostics) std::cerr << mapc::formatDiagnostic(source, d) << "\n";
  if (!result.ok || (strict && result.warningCount() > 0)) return 1;
  if (check) return 0;

  // Write next to the target and rename, so that a failed run never leaves a half-written map.
  const std::string temporary = output + ".tmp";
  std::string error;
  if (!mapformat::writeMapFile(temporary, result.map, error)) {
    std::cerr << error << "\n";
    std::remove(temporary.c_str());
    return 2;
  }
  std::error_code ec;
  std::filesystem::rename(temporary, output, ec);
  if (ec) {
    std::cerr << output << ": " << ec.message() << "\n";
    std::remove(temporary.c_str());
    return 2;
  }
  return 0;
}
