// The generated help page: present, self-contained and covering what a player needs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/settings.h"
#include "platform/input.h"

using namespace bv;

namespace {

// Reads the whole page as bytes. If the file is missing the page comes back empty, which the first
// test reports.
std::string readPage() {
  std::ifstream f(std::filesystem::path(BV_GAME_DIR) / "doc" / "en" / "index.html", std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  // The next search starts one past the previous match, so overlapping matches count: "aaa" holds
  // "aa" twice.
  for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
  return n;
}

TEST(DocsHelpPage, IsASelfContainedHtmlDocument) {
  const std::string page = readPage();
  ASSERT_FALSE(page.empty()) << "doc/en/index.html missing";
  // rfind from position 0 can only match at the start, so the doctype must open the page.
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(page.find("<title>"), std::string::npos);
  EXPECT_NE(page.find("<style>"), std::string::npos);
  EXPECT_NE(page.find("</html>"), std::string::npos);
  // Nothing is fetched from elsewhere and nothing runs.
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("src="), std::string::npos);
  EXPECT_EQ(page.find("http:"), std::string::npos);
  EXPECT_EQ(page.find("https:"), std::string::npos);
  EXPECT_EQ(page.find("<link"), std::string::npos);
  // Every in-page link has its target.
  for (size_t pos = page.find("href=\"#"); pos != std::string::npos; pos = page.find("href=\"#", pos + 1)) {
    // Adding 7 skips the `href="#` prefix; the anchor name runs up to the next quote.
    const size_t end = page.find('"', pos + 7);
    const std::string id = page.substr(pos + 7, end - pos - 7);
    EXPECT_NE(page.find("id=\"" + id + "\""), std::string::npos) << "no anchor " << id;
  }
  // Block elements are balanced.
  for (const char* tag : {"table", "tr", "dl", "ol", "ul", "h2", "h3", "main", "header", "nav", "footer"}) {
    // Opening tags count both bare and with attributes; the trailing '>' or space keeps a tag name
    // from matching a longer tag that begins with it.
    EXPECT_EQ(count(page, std::string("<") + tag + ">") + count(page, std::string("<") + tag + " "),
              count(page, std::string("</") + tag + ">"))
        << tag;
  }
}

TEST(DocsHelpPage, NamesEveryWeapon) {
  const std::string page = readPage();
  for (const char* name : {"Cannon", "Turbo Cannon", "B Cannon", "Mine", "Plasma Gun", "G/A Rocket",
                           "A/G Rocket", "A/A Rocket", "Machine Gun", "Time Bomb", "Air Strike",
                           "HMachine Gun", "TMachine Gun", "Fireball", "G/A TRocket"}) {
    // The angle brackets demand the whole element text: ">Cannon<" does not match inside ">Turbo
    // Cannon<".
    EXPECT_NE(page.find(std::string(">") + name + "<"), std::string::npos) << name << " is not named";
  }
}

// The page names actions, controllers and keys exactly as the key
// configuration screen writes them, and its key table holds the defaults.
TEST(DocsHelpPage, KeyTableUsesTheKeyScreensNamesAndTheDefaultKeys) {
  const std::string page = readPage();
  for (int set = 0; set < kKeySetCount; ++set)
    EXPECT_NE(page.find(std::string("<th>") + kControllerNames[set] + "</th>"), std::string::npos)
        << kControllerNames[set];
  for (int a = 0; a < kPlayerActionCount; ++a) {
    // One table row per action holds its three keys in key-set order.
    const size_t row = page.find(std::string("<tr><td>") + kActionNames[a] + "</td>");
    // This is an ASSERT because rowEnd and the key search below depend on the row being found.
    ASSERT_NE(row, std::string::npos) << kActionNames[a];
    const size_t rowEnd = page.find("</tr>", row);
    size_t at = row;
    for (int set = 0; set < kKeySetCount; ++set) {
      // The name of the default key for this action in this key set; it must exist to be searched
      // for.
      const char* key = keyName(kDefaultKeySets[set][a]);
      ASSERT_NE(key, nullptr);
      // Searching from the previous key's position makes the keys appear in key-set order. A key
      // that is missing yields npos, the largest size_t, so it fails EXPECT_LT just as a key found
      // past the row does.
      const size_t found = page.find(std::string("<kbd>") + key + "</kbd>", at);
      EXPECT_LT(found, rowEnd) << kActionNames[a] << " of key set " << set + 1 << " should be " << key;
      // After a miss the position is kept, so the remaining keys are still searched from the last
      // one found.
      at = found == std::string::npos ? at : found;
    }
  }
}

// The keys that work the menus without a mouse are listed.
TEST(DocsHelpPage, ListsTheMenuKeys) {
  const std::string page = readPage();
  // The menu keys are checked only between the element with id "menus" and the next closing table
  // tag.
  const size_t section = page.find("id=\"menus\"");
  ASSERT_NE(section, std::string::npos);
  // With no table after the anchor, end is npos and the substring runs to the page's end.
  const size_t end = page.find("</table>", section);
  const std::string table = page.substr(section, end - section);
  for (const char* key : {"<kbd>Tab</kbd>", "<kbd>Shift</kbd> + <kbd>Tab</kbd>", "<kbd>Up Arrow</kbd>",
                          "<kbd>Enter</kbd>", "<kbd>Esc</kbd>", "<kbd>Ctrl</kbd> + <kbd>Up Arrow</kbd>"})
    EXPECT_NE(table.find(key), std::string::npos) << key;
  // The brackets around "B" and "A or Start" demand a whole cell text, so a B inside another word
  // does not count.
  for (const char* pad : {"d-pad", ">A or Start<", ">B<"})
    EXPECT_NE(table.find(pad), std::string::npos) << pad;
}

}  // namespace
