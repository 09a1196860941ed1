// Compiles the input as a map source. Every diagnostic must point inside the
// text, and a map that compiles must survive the binary format unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compiler.h"
#include "mapformat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 64 * 1024) return 0;
  // An exact-size copy, so a read past the text's end is caught.
  const std::vector<char> copy(data, data + size);
  const std::string_view text(copy.data(), copy.size());
  const mapc::CompileResult result = mapc::compileSource(text);
  int lines = 1;
  for (char c : text) lines += c == '\n';
  for (const mapc::Diagnostic& d : result.diagnostics) {
    if (d.line < 0 || d.line > lines || d.column < 0 || d.message.empty()) __builtin_trap();
    (void)mapc::formatDiagnostic("fuzz.txt", d);
  }
  if (result.ok != (result.errorCount() == 0)) __builtin_trap();
  if (!result.ok) return 0;
  const std::vector<std::uint8_t> bytes = mapformat::encodeMap(result.map);
  mapformat::MapData back;
  std::string error;
  if (!mapformat::decodeMap(bytes, back, error)) __builtin_trap();
  if (back.cols != result.map.cols || back.rows != result.map.rows || back.records != result.map.records ||
      back.timeLimitSeconds != result.map.timeLimitSeconds)
    __builtin_trap();
  return 0;
}
