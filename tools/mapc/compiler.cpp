// Map source format
// =================
//
// A map source is a text file. Outside of grid blocks, '#' starts a comment
// that runs to the end of the line (except as the character of a "fill"
// line, where it is a wall), and blank lines are ignored. Cells are given as
// "column row", counted from 0 at the top-left corner.
//
// Header lines (each once, outside of repeat blocks):
//   size   <cols> <rows>     grid size, 1..256 each (required)
//   time   <seconds>         round time limit, 17..3600 (required)
//   author <text>            the author's name, up to 255 Latin-1 characters (required)
//   seed   <number>          picks tile and item variants (optional, default 0)
//   decals <percent>         share of full ground tiles that carry a decal,
//                            0..100 (optional, default 5; see tiling.h)
//   test                     marks a test map (see below)
//
// Ground and item grids, one character per cell:
//   ground                   a block of exactly <rows> lines of <cols> characters,
//   ...                      closed by a line "end"
//   end
//   ground at <col> <row>    a patch: lines may be of any length and a space
//   ...                      leaves the cell unchanged
//   end
//   items  /  items at <col> <row>     the same for the item layer
//   fill ground <char> [<col> <row> <width> <height>]    a rectangle (default:
//   fill items  <char> [<col> <row> <width> <height>]    the whole map)
//
// Ground characters: '.' grass, 'd' dirt, '~' water, '=' road, 's' sand,
// 'm' mud, '^' rock, 'g' gravel. Every cell needs ground. Transition tiles
// along the edges of a family are chosen automatically (see tiling.h); a
// family strip only one cell wide has no tile and is refused.
//
// Item characters: '.' (or a space in a whole grid) nothing, '#' wall,
// '%' damaged wall, '&' badly damaged wall, 'H' hard wall, 'o' boulder,
// 'b' bush, 'T' tree, 't' sapling, 'Y' tall tree, 'i' post, 'B' barrel,
// '*' mine, 'F' neutral flag, '1'..'4' start of player 1..4 (the tank covers
// that cell and the cells to its right and below). Walls connect to their
// wall neighbours automatically (bricks of all damage stages with each other,
// hard walls with hard walls); trees, bushes, saplings and boulders pick a
// variant per cell.
//
// Object lines:  <name> <col> <row> [key=value ...]
//   player number=1..4                      tank start (2 x 2 cells)
//   tree|bush|sapling [kind=1..3] [burnt=yes|no]
//   talltree|post|tower [burnt=yes|no]      tower: the machine-gun tower base
//   boulder [kind=1..3]   wreck [kind=1|2]   turretbase   carcass
//   decoration [kind=1|2]                   2 x 3 or 3 x 2 cells, drive-over
//   steer dir=n|ne|e|se|s|sw|w|nw            invisible gunship direction tile
//   gate axis=h|v gap=1..3                  the cell is the first gap cell; the
//                                           cells before and after the gap must
//                                           be walls (the gate's posts)
//   switch action=open|close                must reach a gate (the game's query rule)
//   turret kind=cannon|small|mg|rocket      fireball_source
//   gunship dir=...                         its hull must start on open water, and
//                                           its track (followed along the steer
//                                           tiles) should close into a loop on water
//   helicopter (with its flag and pad, 3 x 3)   helipad   teleport   repair
//   den (4 x 4)   monster   flag   mine   barrel   fire [size=big|small]
//   crate weapon=cannon|turbo_cannon|b_cannon|mine|plasma|plasma2|ga_rocket|
//                ag_rocket|aa_rocket|machine_gun|time_bomb|air_strike|1..12
//   multiplier factor=2|5|10|50|100|500|100000
//   powerup kind=shield|speed|invisibility
//
// Repetition:  repeat <count> <dcol> <drow> [at <col> <row>]  ...  end
//   runs the enclosed lines <count> times, shifting every cell of pass i by
//   (col, row) + i * (dcol, drow); blocks nest and their shifts add up.
//
// Test maps ("test") may also hold what only the game creates during a round
// (heli_shadow, jet, jet_shadow, pointer player=1..4, explosion kind=0..9,
// effect kind=..., shot kind=0..9, timebomb, flag owner=1..4) and raw records
// "id <typeid> <col> <row>" with any id and any cell up to 255; they need no
// player start and may have any time limit from 0.
//
// Records are written in this order: ground row by row, items row by row,
// then the object lines in source order.

#include "compiler.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>

#include "catalogue.h"
#include "tiling.h"

namespace mapc {
namespace {

constexpr int kMaxDiagnostics = 100;
constexpr int kMaxRepeatDepth = 8;
// Nested repeats multiply: cap the work (statements run plus cells written)
// and the number of object records so that no source can make mapc run for
// ages or write a file of millions of records.
constexpr long long kMaxWork = 20'000'000;
constexpr std::size_t kMaxObjects = 65536;
constexpr int kMinTimeSeconds = 17;
constexpr int kMaxTimeSeconds = 3600;
constexpr int kCellPixels = 20;

struct Token {
  std::string_view text;
  int column = 0;
};

struct Statement {
  enum class Kind { Grid, Fill, Object, RawId, Repeat };
  Kind kind = Kind::Object;
  int line = 0;
  int column = 1;
  // Grid and fill
  bool items = false;
  bool positioned = false;
  int col = 0, row = 0;  // grid position, fill rectangle origin, object cell
  int width = 0, height = 0;
  bool wholeMap = false;
  char fillChar = 0;
  std::vector<std::pair<int, std::string>> gridLines;  // (line number, text)
  // Object
  int typeId = 0;
  std::string name;
  // Repeat
  int count = 0, dcol = 0, drow = 0;
  std::vector<Statement> children;
};

struct Origin {
  int line = 0, column = 0;
};

struct PlacedObject {
  int typeId;
  int col, row;
  int line, column;
  std::string name;
  bool raw;
};

bool isSpace(char c) {
  return c == ' ' || c == '\t';
}

// Splits a directive line into words; '#' starts a comment, except as the
// character of a "fill" line (its third word), where it stands for a wall.
std::vector<Token> tokenize(std::string_view line) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && isSpace(line[i])) ++i;
    const bool fillChar = tokens.size() == 2 && tokens[0].text == "fill";
    if (i >= line.size() || (line[i] == '#' && !fillChar)) break;
    const std::size_t start = i;
    while (i < line.size() && !isSpace(line[i]) && (line[i] != '#' || (fillChar && i == start))) ++i;
    tokens.push_back({line.substr(start, i - start), int(start) + 1});
  }
  return tokens;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

std::string quoted(std::string_view s) {
  return "'" + std::string(s) + "'";
}

std::string cellText(int col, int row) {
  return "(" + std::to_string(col) + ", " + std::to_string(row) + ")";
}

std::string describeChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u < 0x20 || u >= 0x7f) return "byte " + std::to_string(u);
  return quoted(std::string(1, c));
}

class Compiler {
 public:
  explicit Compiler(std::string_view text) {
    // Editors may start a UTF-8 file with a byte-order mark.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::size_t start = 0;
    while (start <= text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      lines_.push_back(line);
      if (end == text.size()) break;
      start = end + 1;
    }
  }

  CompileResult run() {
    std::vector<Statement> program = parseBlock(0, 0);
    if (!sizeLine_) {
      error(0, 0, "missing 'size <cols> <rows>'");
    }
    if (!timeLine_) error(0, 0, "missing 'time <seconds>'");
    if (!authorLine_) error(0, 0, "missing 'author <name>'");
    if (timeLine_) checkTimeLimit();
    if (sizeLine_ && cols_ > 0 && rows_ > 0) {
      ground_.assign(std::size_t(cols_) * rows_, 0);
      items_.assign(ground_.size(), 0);
      groundOrigin_.assign(ground_.size(), {});
      itemOrigin_.assign(ground_.size(), {});
      execute(program, 0, 0);
      if (!stopped()) finish();
    }
    result_.ok = result_.errorCount() == 0;
    result_.testMap = testMap_;
    if (!result_.ok) result_.map.records.clear();
    return std::move(result_);
  }

 private:
  // ---- diagnostics -------------------------------------------------------
  void report(Diagnostic::Severity severity, int line, int column, std::string message) {
    if (int(result_.diagnostics.size()) >= kMaxDiagnostics) return;
    result_.diagnostics.push_back({severity, line, column, std::move(message)});
    if (int(result_.diagnostics.size()) == kMaxDiagnostics)
      result_.diagnostics.push_back({Diagnostic::Severity::Error, 0, 0, "too many problems; stopping"});
  }
  void error(int line, int column, std::string message) {
    report(Diagnostic::Severity::Error, line, column, std::move(message));
  }
  void warning(int line, int column, std::string message) {
    report(Diagnostic::Severity::Warning, line, column, std::move(message));
  }
  bool stopped() const { return overBudget_ || int(result_.diagnostics.size()) > kMaxDiagnostics; }

  // Counts work done by the source; false (after one error) once it is too much.
  bool spend(long long amount, int line) {
    work_ += amount;
    if (work_ > kMaxWork && !overBudget_) {
      error(line, 1, "the source does too much work (nested repeats?); stopping");
      overBudget_ = true;
    }
    return !overBudget_;
  }

  // ---- parsing -----------------------------------------------------------
  std::optional<long long> number(int line, const Token& t, long long min, long long max,
                                  std::string_view what) {
    long long value = 0;
    const char* first = t.text.data();
    const char* last = first + t.text.size();
    const auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last) {
      error(line, t.column, std::string(what) + ": expected a number, found " + quoted(t.text));
      return std::nullopt;
    }
    if (value < min || value > max) {
      error(line, t.column,
            std::string(what) + " " + std::string(t.text) + " is outside " + std::to_string(min) + ".." +
                std::to_string(max));
      return std::nullopt;
    }
    return value;
  }

  bool expectCount(int line, const std::vector<Token>& tokens, std::size_t min, std::size_t max,
                   std::string_view usage) {
    if (tokens.size() < min || tokens.size() > max) {
      const int column = tokens.size() > max ? tokens[max].column : tokens[0].column;
      error(line, column, "usage: " + std::string(usage));
      return false;
    }
    return true;
  }

  void headerOnce(std::optional<int>& seen, int line, const Token& keyword) {
    if (seen) {
      error(line, keyword.column,
            "duplicate " + quoted(keyword.text) + " (first given on line " + std::to_string(*seen) + ")");
    }
    seen = line;
  }

  // Parses lines until "end" (depth > 0) or the end of the file (depth 0).
  std::vector<Statement> parseBlock(int depth, int openLine) {
    std::vector<Statement> out;
    while (next_ < lines_.size() && !stopped()) {
      const int line = int(next_) + 1;
      const std::string_view text = lines_[next_++];
      const std::vector<Token> tokens = tokenize(text);
      if (tokens.empty()) continue;
      const std::string_view word = tokens[0].text;
      if (word == "end") {
        if (depth == 0) {
          error(line, tokens[0].column, "'end' without an open block");
          continue;
        }
        if (tokens.size() > 1) error(line, tokens[1].column, "unexpected text after 'end'");
        return out;
      }
      const bool header =
          word == "size" || word == "time" || word == "author" || word == "seed" || word == "decals" ||
          word == "test";
      if (header && depth > 0) {
        error(line, tokens[0].column, quoted(word) + " cannot appear inside a repeat block");
        continue;
      }
      if (word == "size") {
        headerOnce(sizeLine_, line, tokens[0]);
        if (!expectCount(line, tokens, 3, 3, "size <cols> <rows>")) continue;
        const auto c = number(line, tokens[1], 1, mapformat::kMaxCells, "map width");
        const auto r = number(line, tokens[2], 1, mapformat::kMaxCells, "map height");
        if (c && r) {
          cols_ = int(*c);
          rows_ = int(*r);
        } else {
          cols_ = rows_ = 0;
        }
      } else if (word == "time") {
        headerOnce(timeLine_, line, tokens[0]);
        if (!expectCount(line, tokens, 2, 2, "time <seconds>")) continue;
        timeToken_ = tokens[1];
        if (const auto t = number(line, tokens[1], 0, mapformat::kMaxTimeLimitSeconds, "time limit"))
          result_.map.timeLimitSeconds = std::int32_t(*t);
        else
          timeLine_.reset();
      } else if (word == "author") {
        headerOnce(authorLine_, line, tokens[0]);
        parseAuthor(line, text, tokens);
      } else if (word == "seed") {
        headerOnce(seedLine_, line, tokens[0]);
        if (!expectCount(line, tokens, 2, 2, "seed <number>")) continue;
        if (const auto s = number(line, tokens[1], 0, 0xFFFFFFFFll, "seed")) seed_ = std::uint32_t(*s);
      } else if (word == "decals") {
        headerOnce(decalsLine_, line, tokens[0]);
        if (!expectCount(line, tokens, 2, 2, "decals <percent>")) continue;
        if (const auto p = number(line, tokens[1], 0, 100, "decal share")) decalPercent_ = int(*p);
      } else if (word == "test") {
        if (!expectCount(line, tokens, 1, 1, "test")) continue;
        testMap_ = true;
      } else if (word == "ground" || word == "items") {
        parseGrid(line, tokens, out);
      } else if (word == "fill") {
        parseFill(line, tokens, out);
      } else if (word == "repeat") {
        const char* usage = "repeat <count> <dcol> <drow> [at <col> <row>]";
        if (!expectCount(line, tokens, 4, 7, usage)) continue;
        Statement s;
        s.kind = Statement::Kind::Repeat;
        s.line = line;
        const auto n = number(line, tokens[1], 0, 256, "repeat count");
        const auto dc = number(line, tokens[2], -255, 255, "column step");
        const auto dr = number(line, tokens[3], -255, 255, "row step");
        bool atOk = true;
        long long atCol = 0, atRow = 0;
        if (tokens.size() != 4) {
          if (tokens.size() != 7 || tokens[4].text != "at") {
            error(line, tokens[4].column, std::string("usage: ") + usage);
            atOk = false;
          } else {
            const auto c = number(line, tokens[5], -255, 255, "column");
            const auto r = number(line, tokens[6], -255, 255, "row");
            atOk = c && r;
            atCol = c.value_or(0);
            atRow = r.value_or(0);
          }
        }
        if (depth + 1 > kMaxRepeatDepth) error(line, tokens[0].column, "repeat blocks nest too deep");
        s.children = parseBlock(depth + 1, line);
        if (n && dc && dr && atOk && depth + 1 <= kMaxRepeatDepth) {
          s.col = int(atCol);
          s.row = int(atRow);
          s.count = int(*n);
          s.dcol = int(*dc);
          s.drow = int(*dr);
          out.push_back(std::move(s));
        }
      } else if (word == "id") {
        parseRawId(line, tokens, out);
      } else {
        parseObject(line, tokens, out);
      }
    }
    if (depth > 0 && !stopped()) error(openLine, 1, "block is not closed with 'end'");
    return out;
  }

  void parseAuthor(int line, std::string_view text, const std::vector<Token>& tokens) {
    std::string_view rest = text.substr(std::size_t(tokens[0].column - 1) + tokens[0].text.size());
    const std::size_t hash = rest.find('#');
    if (hash != std::string_view::npos) rest = rest.substr(0, hash);
    rest = trim(rest);
    if (rest.empty()) {
      error(line, tokens[0].column, "usage: author <name>");
      return;
    }
    // The source is UTF-8; the map stores Latin-1.
    std::string latin1;
    for (std::size_t i = 0; i < rest.size(); ++i) {
      const auto c = static_cast<unsigned char>(rest[i]);
      if (c < 0x80) {
        latin1 += char(c);
      } else if ((c == 0xC2 || c == 0xC3) && i + 1 < rest.size() &&
                 (static_cast<unsigned char>(rest[i + 1]) & 0xC0) == 0x80) {
        latin1 += char(((c & 0x1F) << 6) | (static_cast<unsigned char>(rest[i + 1]) & 0x3F));
        ++i;
      } else {
        const int column = int(rest.data() - text.data()) + int(i) + 1;
        error(line, column, "author name has a character that Latin-1 cannot hold");
        return;
      }
    }
    if (latin1.size() > mapformat::kAuthorBytes - 1) {
      error(line, tokens[1].column, "author name is longer than 255 characters");
      return;
    }
    result_.map.author = latin1;
  }

  void parseGrid(int line, const std::vector<Token>& tokens, std::vector<Statement>& out) {
    Statement s;
    s.kind = Statement::Kind::Grid;
    s.line = line;
    s.column = tokens[0].column;
    s.items = tokens[0].text == "items";
    bool ok = true;
    if (tokens.size() != 1) {
      if (tokens.size() != 4 || tokens[1].text != "at") {
        error(line, tokens[1].column, "usage: " + std::string(tokens[0].text) + " [at <col> <row>]");
        ok = false;
      } else {
        const auto c = number(line, tokens[2], -255, 255, "column");
        const auto r = number(line, tokens[3], -255, 255, "row");
        ok = c && r;
        s.positioned = true;
        s.col = ok ? int(*c) : 0;
        s.row = ok ? int(*r) : 0;
      }
    }
    bool closed = false;
    while (next_ < lines_.size()) {
      const int rowLine = int(next_) + 1;
      const std::string_view text = lines_[next_++];
      if (trim(text) == "end") {
        closed = true;
        break;
      }
      s.gridLines.emplace_back(rowLine, std::string(text));
    }
    if (!closed) {
      error(line, tokens[0].column, quoted(tokens[0].text) + " block is not closed with 'end'");
      return;
    }
    if (ok) out.push_back(std::move(s));
  }

  void parseFill(int line, const std::vector<Token>& tokens, std::vector<Statement>& out) {
    const char* usage = "fill ground|items <char> [<col> <row> <width> <height>]";
    if (tokens.size() != 3 && tokens.size() != 7) {
      error(line, tokens[0].column, std::string("usage: ") + usage);
      return;
    }
    Statement s;
    s.kind = Statement::Kind::Fill;
    s.line = line;
    s.column = tokens[2].column;
    if (tokens[1].text != "ground" && tokens[1].text != "items") {
      error(line, tokens[1].column,
            "fill what? expected 'ground' or 'items', found " + quoted(tokens[1].text));
      return;
    }
    s.items = tokens[1].text == "items";
    if (tokens[2].text.size() != 1) {
      error(line, tokens[2].column, "fill takes a single character, found " + quoted(tokens[2].text));
      return;
    }
    s.fillChar = tokens[2].text[0];
    if (!checkSymbol(s.items, s.fillChar, line, tokens[2].column, true)) return;
    if (tokens.size() == 3) {
      s.wholeMap = true;
    } else {
      const auto c = number(line, tokens[3], -255, 255, "column");
      const auto r = number(line, tokens[4], -255, 255, "row");
      const auto w = number(line, tokens[5], 1, 256, "width");
      const auto h = number(line, tokens[6], 1, 256, "height");
      if (!c || !r || !w || !h) return;
      s.col = int(*c);
      s.row = int(*r);
      s.width = int(*w);
      s.height = int(*h);
    }
    out.push_back(std::move(s));
  }

  bool checkSymbol(bool items, char c, int line, int column, bool allowDot) {
    if (items) {
      if ((c == '.' && allowDot) || findItemSymbol(c)) return true;
      error(line, column, "unknown item character " + describeChar(c));
      return false;
    }
    if (findGroundFamily(c)) return true;
    error(line, column, "unknown ground character " + describeChar(c));
    return false;
  }

  void parseRawId(int line, const std::vector<Token>& tokens, std::vector<Statement>& out) {
    if (!expectCount(line, tokens, 4, 4, "id <typeid> <col> <row>")) return;
    const auto id = number(line, tokens[1], -32768, 32767, "type id");
    const auto c = number(line, tokens[2], 0, 255, "column");
    const auto r = number(line, tokens[3], 0, 255, "row");
    if (!id || !c || !r) return;
    Statement s;
    s.kind = Statement::Kind::RawId;
    s.line = line;
    s.column = tokens[2].column;
    s.typeId = int(*id);
    s.col = int(*c);
    s.row = int(*r);
    s.name = "id " + std::to_string(s.typeId);
    out.push_back(std::move(s));
  }

  void parseObject(int line, const std::vector<Token>& tokens, std::vector<Statement>& out) {
    const ObjectKind* kind = findObjectKind(tokens[0].text);
    if (!kind) {
      error(line, tokens[0].column, "unknown object or directive " + quoted(tokens[0].text));
      return;
    }
    if (tokens.size() < 3) {
      error(line, tokens[0].column, "usage: " + std::string(kind->name) + " <col> <row> [key=value ...]");
      return;
    }
    const auto c = number(line, tokens[1], -255, 255, "column");
    const auto r = number(line, tokens[2], -255, 255, "row");
    int id = kind->baseId;
    bool ok = c && r;
    std::vector<bool> given(kind->params.size(), false);
    for (std::size_t i = 3; i < tokens.size(); ++i) {
      const Token& t = tokens[i];
      const std::size_t eq = t.text.find('=');
      if (eq == std::string_view::npos) {
        error(line, t.column, "expected key=value, found " + quoted(t.text));
        ok = false;
        continue;
      }
      const std::string_view key = t.text.substr(0, eq), value = t.text.substr(eq + 1);
      std::size_t p = 0;
      while (p < kind->params.size() && kind->params[p].key != key) ++p;
      if (p == kind->params.size()) {
        error(line, t.column, quoted(kind->name) + " has no parameter " + quoted(key));
        ok = false;
        continue;
      }
      if (given[p]) {
        error(line, t.column, "parameter " + quoted(key) + " given twice");
        ok = false;
        continue;
      }
      given[p] = true;
      const ParamSpec& param = kind->params[p];
      const ParamValue* found = nullptr;
      for (const ParamValue& v : param.values)
        if (v.text == value) found = &v;
      if (!found) {
        std::string allowed;
        for (const ParamValue& v : param.values)
          allowed += (allowed.empty() ? "" : "|") + std::string(v.text);
        error(line, t.column + int(eq) + 1,
              "bad value " + quoted(value) + " for " + quoted(key) + " (one of " + allowed + ")");
        ok = false;
        continue;
      }
      id += found->offset;
    }
    for (std::size_t p = 0; p < kind->params.size(); ++p) {
      if (given[p]) continue;
      if (kind->params[p].required) {
        error(line, tokens[0].column,
              quoted(kind->name) + " needs " + std::string(kind->params[p].key) + "=...");
        ok = false;
      } else {
        id += kind->params[p].defaultOffset;
      }
    }
    if (!ok) return;
    Statement s;
    s.kind = Statement::Kind::Object;
    s.line = line;
    s.column = tokens[1].column;
    s.typeId = id;
    s.col = int(*c);
    s.row = int(*r);
    s.name = std::string(kind->name);
    out.push_back(std::move(s));
  }

  void checkTimeLimit() {
    const int t = result_.map.timeLimitSeconds;
    if (!testMap_ && (t < kMinTimeSeconds || t > kMaxTimeSeconds)) {
      error(*timeLine_, timeToken_.column,
            "time limit " + std::to_string(t) + " s is outside " + std::to_string(kMinTimeSeconds) + ".." +
                std::to_string(kMaxTimeSeconds));
    }
  }

  // ---- execution ---------------------------------------------------------
  bool inMap(int col, int row) const { return col >= 0 && row >= 0 && col < cols_ && row < rows_; }
  std::size_t index(int col, int row) const { return std::size_t(row) * cols_ + col; }
  std::string outside(int col, int row) const {
    return "cell " + cellText(col, row) + " is outside the " + std::to_string(cols_) + " x " +
           std::to_string(rows_) + " map";
  }

  void setCell(bool items, int col, int row, char c, int line, int column) {
    const std::size_t i = index(col, row);
    if (items) {
      items_[i] = c == '.' ? 0 : c;
      itemOrigin_[i] = {line, column};
    } else {
      ground_[i] = c;
      groundOrigin_[i] = {line, column};
    }
  }

  void execute(const std::vector<Statement>& program, int dcol, int drow) {
    for (const Statement& s : program) {
      if (stopped() || !spend(1, s.line)) return;
      switch (s.kind) {
        case Statement::Kind::Grid:
          executeGrid(s, dcol, drow);
          break;
        case Statement::Kind::Fill:
          executeFill(s, dcol, drow);
          break;
        case Statement::Kind::Object:
        case Statement::Kind::RawId:
          executeObject(s, dcol, drow);
          break;
        case Statement::Kind::Repeat:
          for (int i = 0; i < s.count && !stopped(); ++i)
            execute(s.children, dcol + s.col + i * s.dcol, drow + s.row + i * s.drow);
          break;
      }
    }
  }

  void executeGrid(const Statement& s, int dcol, int drow) {
    const int baseCol = s.col + dcol, baseRow = s.row + drow;
    const std::string_view layer = s.items ? "items" : "ground";
    if (!s.positioned && int(s.gridLines.size()) != rows_) {
      error(s.line, s.column,
            std::string(layer) + " grid has " + std::to_string(s.gridLines.size()) + " rows, the map has " +
                std::to_string(rows_) + " (use '" + std::string(layer) + " at <col> <row>' for a patch)");
    }
    for (std::size_t j = 0; j < s.gridLines.size() && !stopped(); ++j) {
      const auto& [line, text] = s.gridLines[j];
      if (!spend((long long)text.size(), line)) return;
      const int row = baseRow + int(j);
      if (!s.positioned && int(text.size()) != cols_) {
        error(line, std::min(int(text.size()), cols_) + 1,
              std::string(layer) + " row has " + std::to_string(text.size()) + " cells, the map is " +
                  std::to_string(cols_) + " wide");
      }
      for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const int column = int(i) + 1;
        if (s.positioned && c == ' ') continue;
        const int col = baseCol + int(i);
        if (!inMap(col, row)) {
          if (s.positioned || int(i) < cols_) error(line, column, outside(col, row));
          break;
        }
        const char symbol = (s.items && c == ' ') ? '.' : c;
        if (!checkSymbol(s.items, symbol, line, column, true)) continue;
        setCell(s.items, col, row, symbol, line, column);
      }
    }
  }

  void executeFill(const Statement& s, int dcol, int drow) {
    int col = 0, row = 0, width = cols_, height = rows_;
    if (!s.wholeMap) {
      col = s.col + dcol;
      row = s.row + drow;
      width = s.width;
      height = s.height;
      if (!inMap(col, row) || !inMap(col + width - 1, row + height - 1)) {
        error(s.line, s.column,
              "fill rectangle " + cellText(col, row) + "-" + cellText(col + width - 1, row + height - 1) +
                  " reaches outside the " + std::to_string(cols_) + " x " + std::to_string(rows_) + " map");
        return;
      }
    }
    if (!spend((long long)width * height, s.line)) return;
    for (int r = row; r < row + height; ++r)
      for (int c = col; c < col + width; ++c) setCell(s.items, c, r, s.fillChar, s.line, s.column);
  }

  void executeObject(const Statement& s, int dcol, int drow) {
    const int col = s.col + dcol, row = s.row + drow;
    const bool raw = s.kind == Statement::Kind::RawId;
    if (raw && !testMap_) {
      error(s.line, 1, "raw 'id' records are allowed in test maps only");
      return;
    }
    if (!raw && isGameCreatedId(s.typeId) && !testMap_) {
      error(s.line, 1,
            quoted(s.name) + " (id " + std::to_string(s.typeId) +
                ") is created by the game during a round; only test maps may hold it");
      return;
    }
    if (raw) {
      // Test maps may place raw records outside the grid (the loader keeps them).
      if (col < 0 || row < 0 || col > 255 || row > 255) {
        error(s.line, s.column, "cell " + cellText(col, row) + " cannot be addressed (0..255)");
        return;
      }
    } else {
      if (!inMap(col, row)) {
        error(s.line, s.column, outside(col, row));
        return;
      }
      const Footprint f = footprintOfId(s.typeId);
      const int c0 = col + f.dcol, r0 = row + f.drow, c1 = c0 + f.cols - 1, r1 = r0 + f.rows - 1;
      if (!inMap(c0, r0) || !inMap(c1, r1)) {
        error(s.line, s.column,
              quoted(s.name) + " at " + cellText(col, row) + " covers cells " + cellText(c0, r0) + "-" +
                  cellText(c1, r1) + ", which reach outside the map");
        return;
      }
    }
    if (objects_.size() >= kMaxObjects) {
      error(s.line, s.column, "more than " + std::to_string(kMaxObjects) + " objects");
      overBudget_ = true;
      return;
    }
    objects_.push_back({s.typeId, col, row, s.line, s.column, s.name, raw});
  }

  // ---- checks and output -------------------------------------------------
  const GroundFamily* familyAt(int col, int row) const { return findGroundFamily(ground_[index(col, row)]); }
  const ItemSymbol* itemAt(int col, int row) const {
    const char c = items_[index(col, row)];
    return c ? findItemSymbol(c) : nullptr;
  }

  void finish() {
    std::size_t missing = 0;
    int firstCol = -1, firstRow = -1;
    for (int r = 0; r < rows_; ++r)
      for (int c = 0; c < cols_; ++c)
        if (!ground_[index(c, r)]) {
          if (missing++ == 0) firstCol = c, firstRow = r;
        }
    if (missing) {
      error(0, 0,
            "cell " + cellText(firstCol, firstRow) + " has no ground (" + std::to_string(missing) +
                " cells without ground)");
      return;
    }
    result_.map.cols = cols_;
    result_.map.rows = rows_;
    emitGround();
    emitItems();
    checkObjects();
    for (const PlacedObject& o : objects_)
      result_.map.records.push_back({std::int16_t(o.typeId), std::uint8_t(o.col), std::uint8_t(o.row)});
  }

  void emitGround() {
    for (int r = 0; r < rows_; ++r) {
      for (int c = 0; c < cols_; ++c) {
        const GroundFamily* f = familyAt(c, r);
        const std::uint32_t hash = cellHash(c, r, seed_);
        int pair = 0;
        if (f->hasTransitions) {
          unsigned same = 0;
          static constexpr int kDirs[8][2] = {{0, -1}, {1, -1}, {1, 0},  {1, 1},
                                              {0, 1},  {-1, 1}, {-1, 0}, {-1, -1}};
          for (int d = 0; d < 8; ++d) {
            const int nc = c + kDirs[d][0], nr = r + kDirs[d][1];
            if (!inMap(nc, nr) || familyAt(nc, nr) == f) same |= 1u << d;
          }
          pair = transitionPair(same);
          if (pair < 0) {
            const Origin& o = groundOrigin_[index(c, r)];
            error(o.line, o.column,
                  std::string(f->name) + " at cell " + cellText(c, r) +
                      " is a strip one cell wide: no transition tile fits (make it at least two cells wide)");
            continue;
          }
        }
        result_.map.records.push_back(
            {transitionTileId(f->firstId, pair, hash, decalPercent_), std::uint8_t(c), std::uint8_t(r)});
      }
    }
  }

  bool wallGroupAt(int col, int row, WallGroup group) const {
    if (!inMap(col, row)) return false;
    const ItemSymbol* s = itemAt(col, row);
    return s && s->wall == group;
  }

  void emitItems() {
    for (int r = 0; r < rows_; ++r) {
      for (int c = 0; c < cols_; ++c) {
        const ItemSymbol* s = itemAt(c, r);
        if (!s) continue;
        int id = s->ids[0];
        if (s->wall != WallGroup::None) {
          id += int(wallConnectionBits(wallGroupAt(c, r - 1, s->wall), wallGroupAt(c + 1, r, s->wall),
                                       wallGroupAt(c, r + 1, s->wall), wallGroupAt(c - 1, r, s->wall)));
        } else if (s->idCount > 1) {
          id = s->ids[(cellHash(c, r, seed_) >> 8) % unsigned(s->idCount)];
        }
        const Origin& o = itemOrigin_[index(c, r)];
        if (isPlayerStartId(id)) {
          // Player starts of the grid join the object lines (ahead of them, in
          // grid order) so that they go through the same checks.
          objects_.insert(objects_.begin() + std::ptrdiff_t(gridPlayers_++),
                          {id, c, r, o.line, o.column, std::string(s->name), false});
          continue;
        }
        result_.map.records.push_back({std::int16_t(id), std::uint8_t(c), std::uint8_t(r)});
      }
    }
  }

  // Cells that ground vehicles cannot enter: water, rock, blocking items and objects.
  std::vector<int> blockerMap() const {
    std::vector<int> blocked(ground_.size(), 0);  // 0 free, 1 ground, 2 item, 3 object
    for (int r = 0; r < rows_; ++r)
      for (int c = 0; c < cols_; ++c) {
        if (familyAt(c, r)->blocksVehicles) blocked[index(c, r)] = 1;
        if (const ItemSymbol* s = itemAt(c, r); s && blocksVehiclesId(s->ids[0])) blocked[index(c, r)] = 2;
      }
    return blocked;
  }

  void forFootprint(const PlacedObject& o, auto&& fn) const {
    const Footprint f = footprintOfId(o.typeId);
    for (int r = o.row + f.drow; r < o.row + f.drow + f.rows; ++r)
      for (int c = o.col + f.dcol; c < o.col + f.dcol + f.cols; ++c)
        if (inMap(c, r)) fn(c, r);
  }

  // Whether a switch's request reaches a gate: the game asks every cell
  // within 30 pixels of the switch's hot spot and tells the gate when its
  // picture lies in one of those cells and its hot spot lies within 30
  // pixels grown by the gate's box (the circle query's rule).
  static bool switchReachesGate(const PlacedObject& sw, const PlacedObject& gate) {
    struct GateShape {
      int cellX, cellY, hotX, hotY, width, height, boxWidth, boxHeight;
    };
    static constexpr GateShape kShapes[6] = {
        {10, 12, 30, 12, 60, 20, 20, 16}, {20, 12, 40, 12, 80, 20, 40, 16}, {30, 12, 50, 12, 100, 20, 60, 16},
        {10, 12, 10, 32, 20, 60, 16, 20}, {10, 22, 10, 42, 20, 80, 16, 40}, {10, 32, 10, 52, 20, 100, 16, 60},
    };
    constexpr int kReach = 30;
    const GateShape& g = kShapes[gate.typeId - 592];
    const int sx = sw.col * kCellPixels + 10, sy = sw.row * kCellPixels + 10;
    const int gx = gate.col * kCellPixels + g.cellX, gy = gate.row * kCellPixels + g.cellY;
    const auto cellOf = [](int px) {
      return px >= 0 ? px / kCellPixels : -((-px + kCellPixels - 1) / kCellPixels);
    };
    const int left = gx - g.hotX, top = gy - g.hotY;
    const bool cellsMeet =
        cellOf(left) <= cellOf(sx + kReach) && cellOf(left + g.width - 1) >= cellOf(sx - kReach) &&
        cellOf(top) <= cellOf(sy + kReach) && cellOf(top + g.height - 1) >= cellOf(sy - kReach);
    const long long dx = sx - gx, dy = sy - gy, h = (g.boxWidth + g.boxHeight) / 2;
    return cellsMeet && dx * dx + dy * dy <= kReach * kReach + 2 * h * h + 3 * h;
  }

  // What the per-object checks look at: the cells that vehicles cannot
  // enter (1) and which object blocks each cell (index into objects_ + 1, 0
  // for none), to tell an object from its own footprint.
  struct CellUse {
    std::vector<int> blocked;
    std::vector<int> objectAt;
  };
  CellUse cellUse() const {
    CellUse use{blockerMap(), std::vector<int>(ground_.size(), 0)};
    for (std::size_t i = 0; i < objects_.size(); ++i) {
      const PlacedObject& o = objects_[i];
      if (o.raw || !blocksVehiclesId(o.typeId)) continue;
      forFootprint(o, [&](int c, int r) { use.objectAt[index(c, r)] = int(i) + 1; });
    }
    return use;
  }
  // The object blocking a cell, or null.
  const PlacedObject* objectOn(const CellUse& use, int c, int r) const {
    const int at = use.objectAt[index(c, r)];
    return at ? &objects_[std::size_t(at - 1)] : nullptr;
  }
  // How a message names an object: its quoted name and its cell.
  static std::string describe(const PlacedObject& o) {
    return quoted(o.name) + " at " + cellText(o.col, o.row);
  }

  // Every object where the game can use it, then the map as a whole: each
  // gate has a switch within reach and each switch a gate, gunship tracks
  // stay in open water, a teleport has a partner, both player starts exist.
  void checkObjects() {
    const CellUse use = cellUse();
    std::optional<std::size_t> playerObject[4];
    int teleports = 0;
    std::vector<const PlacedObject*> switches, gates;
    for (std::size_t i = 0; i < objects_.size(); ++i) {
      const PlacedObject& o = objects_[i];
      if (o.typeId == 598 || o.typeId == 599) switches.push_back(&o);
      if (o.typeId >= 592 && o.typeId <= 597) gates.push_back(&o);
      if (o.raw) continue;  // raw test records are written as given
      if (isPlayerStartId(o.typeId)) {
        std::optional<std::size_t>& first = playerObject[o.typeId - 500];
        if (first) {
          error(o.line, o.column,
                "second start for player " + std::to_string(o.typeId - 500 + 1) + " (first on line " +
                    std::to_string(objects_[*first].line) + ")");
          continue;
        }
        first = i;
        checkPlayerStart(o, use);
      } else if (o.typeId == 598 || o.typeId == 599) {
        checkSwitch(o, use);
      } else if (o.typeId == 860 || o.typeId == 861) {
        if (o.typeId == 860) ++teleports;
        checkPad(o, use);
      } else if (o.typeId >= 710 && o.typeId <= 717) {
        checkHullOnWater(o, i, use);
      } else if (o.typeId >= 592 && o.typeId <= 597) {
        checkGate(o);
      } else if (o.typeId == 1311 || o.typeId == 1312 || o.typeId == 1316 || o.typeId == 1318 ||
                 o.typeId == 1319) {
        warning(o.line, o.column, describe(o) + ": tanks do not carry this weapon (or never run out of it)");
      }
      if (o.typeId >= 1340 && o.typeId <= 1346) checkMultiplier(o);
    }
    checkSwitchesReachGates(switches, gates);
    for (const PlacedObject& o : objects_)
      if (!o.raw && o.typeId >= 710 && o.typeId <= 717) checkGunshipTrack(o);
    if (teleports == 1) warning(0, 0, "a single teleport has nowhere to send anyone");
    if (!testMap_) {
      for (int p = 0; p < 2; ++p)
        if (!playerObject[p]) error(0, 0, "missing player start for player " + std::to_string(p + 1));
    }
  }

  // A tank's 2 x 2 cells lie inside the map on ground it can enter, free of
  // items (but its own start marker), mines and blocking objects.
  void checkPlayerStart(const PlacedObject& o, const CellUse& use) {
    const std::string what = describe(o);
    if (!inMap(o.col + 1, o.row + 1)) {
      error(o.line, o.column, what + ": the tank's 2 x 2 cells reach outside the map");
      return;
    }
    const auto mineAt = [&](int c, int r) -> const PlacedObject* {
      for (const PlacedObject& m : objects_)
        if ((m.typeId == 1300 || m.typeId == 1302) && m.col == c && m.row == r) return &m;
      return nullptr;
    };
    forFootprint(o, [&](int c, int r) {
      const ItemSymbol* item = itemAt(c, r);
      if (use.blocked[index(c, r)] == 1) {
        error(o.line, o.column,
              what + ": the tank would stand on " + std::string(familyAt(c, r)->name) + " at " +
                  cellText(c, r));
      } else if (item && !(c == o.col && r == o.row && isPlayerStartId(item->ids[0]))) {
        error(o.line, o.column,
              what + ": the tank would stand on the " + std::string(item->name) + " at " + cellText(c, r));
      } else if (const PlacedObject* mine = mineAt(c, r)) {
        error(o.line, o.column,
              what + ": the tank would stand on the " + quoted(mine->name) + " of line " +
                  std::to_string(mine->line));
      } else if (const PlacedObject* other = objectOn(use, c, r)) {
        error(o.line, o.column,
              what + ": the tank would stand on the " + quoted(other->name) + " of line " +
                  std::to_string(other->line));
      }
    });
  }

  // A switch works only under a tank: it must lie where tanks can drive.
  void checkSwitch(const PlacedObject& o, const CellUse& use) {
    const std::string what = describe(o);
    if (use.blocked[index(o.col, o.row)] == 1)
      error(o.line, o.column,
            what + ": no tank can press a switch on " + std::string(familyAt(o.col, o.row)->name));
    else if (const ItemSymbol* item = itemAt(o.col, o.row); item && blocksVehiclesId(item->ids[0]))
      error(o.line, o.column, what + ": no tank can press a switch under the " + std::string(item->name));
    else if (const PlacedObject* other = objectOn(use, o.col, o.row))
      error(o.line, o.column, what + ": no tank can press a switch under the " + quoted(other->name));
  }

  // A tank on a pad (its box wholly inside the pad's for a teleport,
  // overlapping it for a repair pad) always covers part of the middle cell: a
  // pad whose middle no tank can enter never works. Nothing may stand on a
  // teleport's nine cells.
  void checkPad(const PlacedObject& o, const CellUse& use) {
    const std::string what = describe(o);
    const int mc = o.col + 1, mr = o.row + 1;
    if (inMap(mc, mr)) {
      const ItemSymbol* item = itemAt(mc, mr);
      if (use.blocked[index(mc, mr)] == 1)
        error(o.line, o.column,
              what + ": no tank can stand on the pad, its middle " + cellText(mc, mr) + " is " +
                  std::string(familyAt(mc, mr)->name));
      else if (o.typeId == 861 && item && blocksVehiclesId(item->ids[0]))
        error(o.line, o.column,
              what + ": no tank can stand on the pad, the " + std::string(item->name) + " at " +
                  cellText(mc, mr) + " fills its middle");
    }
    if (o.typeId != 860) return;
    forFootprint(o, [&](int c, int r) {
      const ItemSymbol* item = itemAt(c, r);
      if (item && (blocksVehiclesId(item->ids[0]) || item->symbol == 'F'))
        error(o.line, o.column,
              what + ": the " + std::string(item->name) + " at " + cellText(c, r) + " would occupy the pad");
      else if (const PlacedObject* other = objectOn(use, c, r))
        error(o.line, o.column,
              what + ": the " + quoted(other->name) + " at " + cellText(c, r) + " would occupy the pad");
    });
  }

  // A gunship's hull (object `self`) lies on open water, clear of items and
  // of other objects.
  void checkHullOnWater(const PlacedObject& o, std::size_t self, const CellUse& use) {
    const std::string what = describe(o);
    forFootprint(o, [&](int c, int r) {
      const ItemSymbol* item = itemAt(c, r);
      if (familyAt(c, r)->symbol != '~')
        error(o.line, o.column,
              what + ": the hull needs water, but " + cellText(c, r) + " is " +
                  std::string(familyAt(c, r)->name));
      else if (item)
        error(o.line, o.column,
              what + ": the " + std::string(item->name) + " at " + cellText(c, r) + " blocks the hull");
      else if (use.objectAt[index(c, r)] && use.objectAt[index(c, r)] != int(self) + 1)
        error(o.line, o.column,
              what + ": the " + quoted(objectOn(use, c, r)->name) + " at " + cellText(c, r) +
                  " blocks the hull");
    });
  }

  // A gate's two posts stand on walls and its opening holds no item.
  void checkGate(const PlacedObject& o) {
    const std::string what = describe(o);
    const auto isWallItem = [&](int c, int r) {
      const ItemSymbol* s = inMap(c, r) ? itemAt(c, r) : nullptr;
      return s && s->wall != WallGroup::None;
    };
    const bool horizontal = o.typeId <= 594;
    const int gap = horizontal ? o.typeId - 591 : o.typeId - 594;
    const int c0 = horizontal ? o.col - 1 : o.col, r0 = horizontal ? o.row : o.row - 1;
    const int c1 = horizontal ? o.col + gap : o.col, r1 = horizontal ? o.row : o.row + gap;
    for (const auto& [c, r] : {std::pair{c0, r0}, std::pair{c1, r1}})
      if (!isWallItem(c, r))
        error(o.line, o.column, what + ": the gate's post at " + cellText(c, r) + " must stand on a wall");
    forFootprint(o, [&](int c, int r) {
      if (const ItemSymbol* item = itemAt(c, r))
        error(o.line, o.column,
              what + ": the " + std::string(item->name) + " at " + cellText(c, r) +
                  " is in the gate's opening");
    });
  }

  // A multiplier multiplies a crate or power-up next to it.
  void checkMultiplier(const PlacedObject& o) {
    for (const PlacedObject& p : objects_)
      if (((p.typeId >= 1311 && p.typeId <= 1322) || (p.typeId >= 1350 && p.typeId <= 1352)) &&
          std::abs(p.col - o.col) <= 1 && std::abs(p.row - o.row) <= 1)
        return;
    warning(o.line, o.column, describe(o) + ": no crate or power-up next to this multiplier");
  }

  // Each gate has a switch within reach and each switch a gate.
  void checkSwitchesReachGates(const std::vector<const PlacedObject*>& switches,
                               const std::vector<const PlacedObject*>& gates) {
    for (const PlacedObject* g : gates) {
      bool reached = false;
      for (const PlacedObject* s : switches) reached = reached || switchReachesGate(*s, *g);
      if (!reached && !g->raw) warning(g->line, g->column, describe(*g) + ": no switch within reach");
    }
    for (const PlacedObject* s : switches) {
      bool reaches = false;
      for (const PlacedObject* g : gates) reaches = reaches || switchReachesGate(*s, *g);
      if (!reaches && !s->raw) warning(s->line, s->column, describe(*s) + ": no gate within its reach");
    }
  }

  // Follows a gunship cell by cell along its heading, turning on direction
  // tiles as the ship does (by 45 or 90 degrees only), until the track closes
  // into a loop; warns where the hull would leave open water.
  void checkGunshipTrack(const PlacedObject& ship) {
    static constexpr int kStep[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
    std::map<std::pair<int, int>, int> steer;  // cell -> direction 0..7 (north, then clockwise)
    for (const PlacedObject& o : objects_)
      if (o.typeId >= 800 && o.typeId <= 807) steer[{o.col, o.row}] = o.typeId - 800;
    const auto openWater = [&](int c, int r) {
      return inMap(c, r) && familyAt(c, r)->symbol == '~' && !itemAt(c, r);
    };
    int dir = ship.typeId - 710;
    // The hull's centre starts in this cell (its position inside the record cell).
    int col = ship.col + (dir == 0 || dir == 4 ? 1 : 2), row = ship.row + (dir == 2 || dir == 6 ? 1 : 2);
    std::vector<bool> seen(ground_.size() * 8, false);
    const std::string what = quoted(ship.name) + " at " + cellText(ship.col, ship.row);
    for (;;) {
      if (const auto it = steer.find({col, row}); it != steer.end()) {
        const int turn = (it->second - dir + 8) % 8;
        if (turn == 1 || turn == 2 || turn == 6 || turn == 7) dir = it->second;
      }
      const std::size_t state = index(col, row) * 8 + std::size_t(dir);
      if (seen[state]) return;  // the track is a closed loop
      seen[state] = true;
      // The hull reaches about two cells ahead and behind and one to each
      // side when it sails straight, about one cell all round on a diagonal.
      const bool diagonal = dir % 2 == 1;
      const bool vertical = dir == 0 || dir == 4;
      const int reachCols = diagonal ? 1 : (vertical ? 1 : 2), reachRows = diagonal ? 1 : (vertical ? 2 : 1);
      for (int dr = -reachRows; dr <= reachRows; ++dr)
        for (int dc = -reachCols; dc <= reachCols; ++dc)
          if (!openWater(col + dc, row + dr)) {
            warning(ship.line, ship.column,
                    what + ": its track runs aground at " + cellText(col + dc, row + dr) +
                        " (hull centre at " + cellText(col, row) + ")");
            return;
          }
      col += kStep[dir][0];
      row += kStep[dir][1];
    }
  }

  std::vector<std::string_view> lines_;
  std::size_t next_ = 0;
  CompileResult result_;
  std::optional<int> sizeLine_, timeLine_, authorLine_, seedLine_, decalsLine_;
  Token timeToken_;
  bool testMap_ = false;
  int cols_ = 0, rows_ = 0;
  std::uint32_t seed_ = 0;
  int decalPercent_ = kDefaultDecalPercent;
  std::vector<char> ground_, items_;
  std::vector<Origin> groundOrigin_, itemOrigin_;
  std::vector<PlacedObject> objects_;
  std::size_t gridPlayers_ = 0;
  long long work_ = 0;
  bool overBudget_ = false;
};

}  // namespace

int CompileResult::errorCount() const {
  return int(std::count_if(diagnostics.begin(), diagnostics.end(),
                           [](const Diagnostic& d) { return d.severity == Diagnostic::Severity::Error; }));
}

int CompileResult::warningCount() const {
  return int(diagnostics.size()) - errorCount();
}

CompileResult compileSource(std::string_view text) {
  return Compiler(text).run();
}

std::string formatDiagnostic(const std::string& fileName, const Diagnostic& d) {
  std::string out = fileName;
  if (d.line > 0) {
    out += ":" + std::to_string(d.line);
    if (d.column > 0) out += ":" + std::to_string(d.column);
  }
  out += d.severity == Diagnostic::Severity::Error ? ": error: " : ": warning: ";
  return out + d.message;
}

bool isValidMapName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

}  // namespace mapc
