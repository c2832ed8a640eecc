/*
 * Checks the element list against the lookups between names and numbers. One test walks the whole
 * list: each name must be unique, readable in the text form and spelled by the rules, and must
 * lead to its number and back. The other gives the same lookup a few fixed texts, including ones
 * it must refuse.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "engine/element_names.h"
#include "engine/value_kinds.h"
#include "tools/program_text.h"

namespace tobik {
namespace {

// Names the text form reads otherwise: declaration keywords (three element
// names were given those long ago and keep them) and the words of lines.
bool ClashesWithTheTextForm(const std::string& name) {
  if (ValueKindOfKeyword(name) && name != "picture" && name != "map" && name != "sprite") return true;
  return name == "list" || name == "languages" || name == "global" || name == "main" || name == "local" ||
         name == "code" || name == "in" || name == "out" || IsNumberLiteral(name);
}

TEST(ElementNames, EveryElementHasOneNameOfItsOwn) {
  std::set<std::string> seen;
  for (const NamedElement& e : ElementList()) {
    // Stops here on a null name, since building a std::string from null is undefined.
    ASSERT_NE(e.name, nullptr) << "element " << e.id << " has no name";
    std::string name = e.name;
    SCOPED_TRACE(name);
    EXPECT_TRUE(seen.insert(name).second) << "two elements are called " << name;
    EXPECT_FALSE(ClashesWithTheTextForm(name));
    bool word = std::isalpha(uint8_t(name[0]));
    // isalpha lets a capital first letter through, but this loop begins at that letter again and
    // demands lower case.
    for (char c : name) word &= std::islower(uint8_t(c)) || std::isdigit(uint8_t(c)) || c == '_';
    bool symbol = name.find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos;
    EXPECT_TRUE(word || symbol) << "names are lower-case words joined by _, or operator symbols";
    // eN is element N, never a name.
    EXPECT_FALSE(name.size() > 1 && name[0] == 'e' && std::isdigit(uint8_t(name[1])));
    int32_t id = -1;
    EXPECT_TRUE(ElementIdOf(name, id));
    EXPECT_EQ(id, e.id);
    EXPECT_EQ(ElementClassName(e.id), name);
  }
}

TEST(ElementNames, NumbersStillNameElements) {
  struct Case {
    const char* text;
    bool known;
    int32_t id;
  };
  // e2147483648 is one above the largest int32_t, so it must be refused, not wrapped round; status
  // is only the beginning of status_text and names nothing.
  const Case cases[] = {
      {"e294", true, 294}, {"status_text", true, 294}, {"e308", true, 308}, {"draw_line", true, 308},
      {"line", true, 381}, {"e-5", true, -5},          {"e2147483648", false, 0}, {"e", false, 0},
      {"e12x", false, 0},  {"status", false, 0},
  };
  for (const Case& c : cases) {
    int32_t id = 0;
    EXPECT_EQ(ElementIdOf(c.text, id), c.known) << c.text;
    if (c.known) EXPECT_EQ(id, c.id) << c.text;
  }
}

}  // namespace
}  // namespace tobik
