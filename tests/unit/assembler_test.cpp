/*
 * Assembles small programs from text and checks the binary image that comes out, or the message
 * when the text must be refused. Open turns a text into bytes and opens them as a ProgramImage;
 * Text, Imports and ExpectTree read that image back, so that a test can state the expected
 * contents as literal tables. Many numbers in those tables are indexes into other sections, so a
 * declaration or element added in the middle of the sample shifts rows and indexes after it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "program/program_image.h"
#include "test_support.h"

namespace tobik {
namespace {

// The bytes stay beside the image opened from them; the scrambled test also looks at them
// directly.
struct Assembled {
  std::vector<uint8_t> bytes;
  ProgramImage image;
};

// The result comes back through `a` because ASSERT_TRUE can only be used in a function that
// returns void.
void Open(Assembled& a, const std::string& text) {
  a.bytes = test::Assemble(text);
  ProgramError error;
  ASSERT_TRUE(OpenProgramImage(a.bytes.data(), a.bytes.size(), a.image, error)) << error.message;
}

std::string Text(const ProgramImage& image, int32_t k, size_t block = 0) {
  if (k < 0) return "<none>";
  const uint8_t* p = image.At(image.textBlocks[block].records[size_t(k)]);
  return std::string(reinterpret_cast<const char*>(p + 4), ReadU32(p));
}

// Names lie back to back, each after a single length byte, so the walk has to start at the first
// one.
std::vector<std::string> Imports(const ProgramImage& image) {
  std::vector<std::string> names;
  const uint8_t* p = image.At(image.sections[kSecImport].offset);
  for (uint32_t i = 0; i < image.Count(kSecImport); ++i) {
    names.emplace_back(reinterpret_cast<const char*>(p + 1), p[0]);
    p += 1 + p[0];
  }
  return names;
}

// One expected record, its fields in the order the rows are written. The row for `limit` reads:
// import 0 ("real"), its value in section 6 at index 0, no icon (-1), element 43.
struct Want {
  uint32_t flags;
  int32_t refSection, refIndex, dataSection, dataIndex, icon;
  const char* name;
  int32_t element;
};

// The sizes are asserted first, so the loop cannot index past the shorter list. Field checks go on
// after a mismatch, and `where` names the section and record.
void ExpectTree(const ProgramImage& image, int section, const std::vector<Want>& want) {
  const auto& tree = image.Tree(section);
  ASSERT_EQ(tree.size(), want.size()) << kSectionNames[section];
  for (size_t i = 0; i < want.size(); ++i) {
    const ProgItem& it = tree[i];
    const Want& w = want[i];
    std::string where = std::string(kSectionNames[section]) + " record " + std::to_string(i);
    EXPECT_EQ(it.flags, w.flags) << where;
    EXPECT_EQ(it.refSection, w.refSection) << where;
    EXPECT_EQ(it.refIndex, w.refIndex) << where;
    EXPECT_EQ(it.dataSection, w.dataSection) << where;
    EXPECT_EQ(it.dataIndex, w.dataIndex) << where;
    EXPECT_EQ(it.icon, w.icon) << where;
    EXPECT_EQ(Text(image, it.name), w.name) << where;
    EXPECT_EQ(it.elementId, w.element) << where;
  }
}

// The records of a hand-written program, field by field.
TEST(Assembler, RecordsAreWhatTheTextSays) {
  Assembled a;
  Open(a, R"(languages en cs
global
  number limit = 3
  list items size 0.4 index 2 step -1
    text label = "x" cs:"ch"
  function twice
    in
      number a = 1
    out
      number result
    local
      logical seen = true
    code
      $result
        +
          $a
          $a
main "Counter" cs:"Počítadlo"
  local
    number i
    icon picture
  code
    console
    $twice
      $a
        $i
    list_index $items
      num "-"
    "done"
)");
  const ProgramImage& im = a.image;
  EXPECT_EQ(im.start[0], 'T');
  EXPECT_EQ(im.headerSize, 528u);
  ASSERT_EQ(im.textBlocks.size(), 2u);
  EXPECT_EQ(im.textBlocks[0].language, 9u);
  EXPECT_EQ(im.textBlocks[1].language, 5u);
  EXPECT_EQ(im.textBlocks[1].codePage, 1250u);
  EXPECT_EQ(im.Count(kSecPalette), 224u);
  // Texts in order of first appearance in GLOBAL, LOCAL, PROGRAM; equal
  // strings share one record.
  ExpectTree(im, kSecGlobal,
             {
                 {kFlagHasNext, 0, 0, 6, 0, -1, "limit", 43},
                 {kFlagHasNext | kFlagHasChildren, 0, 1, -1, -1, -1, "items", 56},
                 {kFlagHasNext, 0, 2, -1, -1, -1, "0.4", 255},
                 {kFlagHasNext, 0, 3, 6, 1, -1, "2", 256},
                 {kFlagHasNext, 0, 4, 6, 2, -1, "-1", 257},
                 {0, 0, 5, 7, 6, -1, "label", 51},
                 {kFlagHasNext, 0, 6, 3, 3, -1, "twice", 47},
                 {0, 0, 6, 3, 0, -1, "Counter", 47},
             });
  // One record number serves both languages: record 6 is "x" in the first block and "ch" in the
  // second.
  EXPECT_EQ(Text(im, im.Tree(kSecGlobal)[5].dataIndex, 1), "ch");
  // The name is stored in code page 1250, where č is the byte 0xE8 and í is 0xED.
  EXPECT_EQ(Text(im, im.Tree(kSecGlobal)[7].name, 1), "Po\xE8\xEDtadlo");
  // The locals of main come first although `twice` stands earlier in the text. The links run both
  // ways: global record 7 ("Counter") points at local record 0 and "twice" at local record 3,
  // while these two point on at program records 0 and 8, where their code starts.
  ExpectTree(im, kSecLocal,
             {
                 {kFlagHasNext | kFlagHasChildren, 0, 6, 4, 0, -1, "<none>", 47},
                 {kFlagHasNext, 0, 0, 6, 3, -1, "i", 43},
                 {0, 0, 7, 9, 0, -1, "picture", 44},
                 {kFlagHasChildren, 0, 6, 4, 8, -1, "<none>", 47},
                 {kFlagHasNext | kFlagHasChildren, 0, 8, -1, -1, -1, "<none>", 53},
                 {0, 0, 0, 6, 4, -1, "a", 43},
                 {kFlagHasNext | kFlagHasChildren, 0, 9, -1, -1, -1, "<none>", 54},
                 {0, 0, 0, 6, 5, -1, "result", 43},
                 {0, 0, 10, 8, 0, -1, "seen", 63},
             });
  // Reference section 0 is an import, 2 a global record and 3 a local one. `$twice` is therefore
  // {2, 6}, and the `$a` below it is {3, 5}, the parameter of `twice`, with {3, 1}, the `i` of
  // main, as its child. The body of `twice` begins at record 8, after all of main.
  ExpectTree(im, kSecProgram,
             {
                 {kFlagHasNext | kFlagHasChildren, 0, 6, -1, -1, -1, "<none>", 47},
                 {kFlagHasNext, 0, 11, -1, -1, -1, "<none>", 576},
                 {kFlagHasNext | kFlagHasChildren, 2, 6, -1, -1, -1, "<none>", 47},
                 {kFlagHasChildren, 3, 5, -1, -1, -1, "<none>", 43},
                 {0, 3, 1, -1, -1, -1, "<none>", 43},
                 {kFlagHasNext | kFlagHasChildren, 2, 1, -1, -1, -1, "<none>", 256},
                 {0, 0, 12, -1, -1, -1, "-", 16},
                 {0, 0, 13, -1, -1, -1, "done", 64},
                 {kFlagHasChildren, 0, 6, -1, -1, -1, "<none>", 47},
                 {kFlagHasChildren, 3, 7, -1, -1, -1, "<none>", 43},
                 {kFlagHasChildren, 0, 14, -1, -1, -1, "<none>", 39},
                 {kFlagHasNext, 3, 5, -1, -1, -1, "<none>", 43},
                 {0, 3, 5, -1, -1, -1, "<none>", 43},
             });
  // Imports follow first use through the global, local and program records, not the source text:
  // "+" is last although `twice` is written before main.
  EXPECT_EQ(Imports(im), (std::vector<std::string>{"real", "list_variable", "list_size", "list_index", "list_step", "text_variable",
                                                     "function", "picture", "iparam", "oparam", "logical_variable", "console",
                                                     "num", "text_constant", "+"}));
  // Numbers: limit, index, step, i, a, result.
  std::vector<double> reals;
  for (uint32_t k = 0; k < im.Count(kSecReal); ++k) reals.push_back(ReadF64(im.At(im.sections[kSecReal].offset + 8 * k)));
  // Unlike equal texts, equal numbers are not shared: `i` and `result` have no initial value and
  // each holds its own 0.
  EXPECT_EQ(reals, (std::vector<double>{3, 2, -1, 0, 1, 0}));
  EXPECT_EQ(im.Count(kSecBool), 1u);
  EXPECT_EQ(im.At(im.sections[kSecBool].offset)[0], 1);
  EXPECT_EQ(im.Count(kSecPicture), 1u);
}

TEST(Assembler, ScrambledAndSmallFiles) {
  Assembled a;
  Open(a, "scrambled\nmain\n  code\n    \"abc\"\n");
  EXPECT_EQ(std::memcmp(a.bytes.data(), "REL\x01", 4), 0);
  EXPECT_GE(a.bytes.size(), 500u);
  const uint8_t* p = a.image.At(a.image.textBlocks[0].records[0]);
  EXPECT_EQ(ReadU32(p), 3u);
  // Only the characters are scrambled: the length above reads as a plain 3, while each byte is the
  // key minus the character, cut to eight bits.
  EXPECT_EQ(p[4], uint8_t(kScrambleKey - 'a'));
}

TEST(Assembler, ErrorsNameLineAndColumn) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Positions are line:column, both counted from 1. In "languages en xx" the bad tag starts at
  // column 14. A character the code page lacks is reported at the opening quote, column 5, but a
  // bad UTF-8 byte at its own place, column 9 for the one after `caf`.
  const Case cases[] = {
      {"main\n  code\n\tprint\n", "test.tobs:3:1: tabs are not allowed"},
      {"main\n    code\n  local\n", "test.tobs:3:3: indentation matches no enclosing line"},
      {"main\n  code\n    frobnicate\n", "test.tobs:3:5: unknown element \"frobnicate\""},
      {"languages en xx\nmain\n", "test.tobs:1:14: unknown language tag"},
      {"main\n  code\n    \"x\" de:\"y\"\n", "test.tobs:3:9: language de has no block"},
      {"main\n  code\n    \"Жук\"\n", "test.tobs:3:5: the text has a character that code page 1252 cannot hold"},
      {"global\n  number a\n  text a\nmain\n", "test.tobs:3:8: \"a\" is declared twice"},
      {"global\n  number a\n", "no main"},
      {"main\n  code\n    \"open\n", "test.tobs:3:5: string has no closing quote"},
      {"main\n  code\n    \"\\q\"\n", "unknown escape \\q"},
      {"main\n  code\n    print [bogus=1]\n", "unknown attribute \"bogus\""},
      {"global\n  number n = x\nmain\n", "test.tobs:2:14: expected a number"},
      {"global\n  list l\nmain\n", "a list needs a size"},
      {"global\n  function f\n    out\n      number a\n      number b\nmain\n", "at most one variable of each type"},
      {"main\n  code\n    $f.body\n", "unknown name \"f\""},
      {"main\n  local\n    number n\n  code\n    $n.body\n", "\"n\" is not a function"},
      {"global\n  icon i = file \"x.png\"\nmain\n", "test.tobs:2:17: cannot open x.png"},
      {"main\nmain\n", "test.tobs:2:1: main is given twice"},
      {"main\nlanguages en\n", "languages must come before global and main"},
      // Unknown names with the closest known one, declarations in code, bytes
      // that are not UTF-8.
      {"main\n  code\n    sqroot\n", "test.tobs:3:5: unknown element \"sqroot\"; did you mean \"sqrt\"?"},
      {"main\n  code\n    status\n", "unknown element \"status\"; did you mean \"status_text\"?"},
      {"main\n  code\n    draw_lines\n", "did you mean \"draw_line\"?"},
      {"main\n  code\n    qqqqqqqq\n", "unknown element \"qqqqqqqq\"\n"},
      {"main\n  local\n    number score\n  code\n    $scroe\n", "unknown name \"scroe\"; did you mean \"score\"?"},
      {"main\n  code\n    number n\n", "test.tobs:3:5: a declaration goes under local (or global), not under code"},
      {"main\n  code\n    \"caf\xe9\"\n", "test.tobs:3:9: invalid UTF-8: byte 0xE9"},
      {"main\n  code\n    \"\xed\xa0\x80\"\n", "test.tobs:3:6: invalid UTF-8: byte 0xED"},
      {"main\n  code\n    \"\xc0\xaf\"\n", "test.tobs:3:6: invalid UTF-8: byte 0xC0"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_FALSE(AssembleProgram(c.text, "test.tobs", file, error)) << c.text;
    // The expected text may be any part of the message, so a case without a position checks the
    // wording alone. The added newline lets a case ending in "\n" match only at the end of a line,
    // which proves that `qqqqqqqq` gets no suggestion.
    EXPECT_NE((error + "\n").find(c.error), std::string::npos) << c.text << "\n  got: " << error;
  }
}

TEST(Assembler, RawAttributesOverrideDerivedFields) {
  Assembled a;
  Open(a, "main\n  code\n    e300 [refsec=5 refidx=-7] [datasec=6 dataidx=9 icon=4 name=-1 flags=0x84]\n");
  // Record 0 is main itself, so the element is record 1. Its attributes are spread over two
  // brackets and both must apply, with values taken as written, even the negative index.
  const ProgItem& it = a.image.Tree(kSecProgram)[1];
  EXPECT_EQ(it.refSection, 5);
  EXPECT_EQ(it.refIndex, -7);
  EXPECT_EQ(it.dataSection, 6);
  EXPECT_EQ(it.dataIndex, 9);
  EXPECT_EQ(it.icon, 4);
  EXPECT_EQ(it.name, -1);
  EXPECT_EQ(it.flags, 0x84u);
  // `e300` names an element by its number.
  EXPECT_EQ(it.elementId, 300);
}

}  // namespace
}  // namespace tobik
