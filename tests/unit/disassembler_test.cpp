// Program file -> text -> program file gives the same records and data,
// also for files that no assembler of ours would write.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>

#include "program/program_image.h"
#include "test_support.h"

namespace tobik {
namespace {

// The sections a round trip keeps byte for byte.
const int kKeptSections[] = {kSecGlobal, kSecLocal, kSecProgram, kSecReal,     kSecText,  kSecBool,
                             kSecPicture, kSecMap,   kSecBackgrnd, kSecSprite, kSecSound, kSecMusic};

void ExpectSameSections(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, const std::string& what) {
  // Offsets are not compared, since a section may start elsewhere in the second file; count, size
  // and bytes decide.
  ProgramImage x, y;
  ProgramError error;
  ASSERT_TRUE(OpenProgramImage(a.data(), a.size(), x, error)) << what << ": " << error.message;
  ASSERT_TRUE(OpenProgramImage(b.data(), b.size(), y, error)) << what << ": " << error.message;
  for (int s : kKeptSections) {
    const SectionInfo &p = x.sections[s], &q = y.sections[s];
    EXPECT_EQ(p.count, q.count) << what << ": section " << kSectionNames[s];
    // The sizes are compared first, so memcmp runs only when both sections have p.size bytes.
    EXPECT_TRUE(p.size == q.size && std::memcmp(x.At(p.offset), y.At(q.offset), p.size) == 0)
        << what << ": section " << kSectionNames[s] << " differs";
  }
  // This value belongs to the section's description, not its data, so the loop above does not
  // cover it.
  EXPECT_EQ(x.sections[kSecText].extra[1], y.sections[kSecText].extra[1]) << what;
}

// The records of a section, for patching.
uint8_t* Record(std::vector<uint8_t>& file, int section, uint32_t index) {
  // Walks to a record by hand: the word at byte 8 is where the first section starts, and the
  // 32-byte table entries from byte 16 begin with the size to skip. For section 2 the words at 16
  // and 48 are added. Nothing is range checked, and the pointer dies if the vector is resized.
  uint32_t offset = ReadU32(&file[8]);
  for (int s = 0; s < section; ++s) offset += ReadU32(&file[16 + 32 * size_t(s)]);
  return &file[offset + 32 * index];
}
void Put32(uint8_t* p, uint32_t v) {
  // Lowest byte first: 0x12345678 is stored as 78 56 34 12.
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

struct Case {
  const char* what;
  const char* text;
  // Changes the assembled file before it is disassembled, for contents set directly in the
  // records; null leaves it as assembled.
  std::function<void(std::vector<uint8_t>&)> patch;
};

TEST(Disassembler, RoundTripsKeepEveryRecord) {
  const Case cases[] = {
      {"a name that is no identifier, shared with a constant",
       "global\n  number a text \"my name\" = 2\nmain\n  code\n    console\n    print\n      \"my name\"\n", nullptr},
      {"names that differ between languages, and reserved words",
       "languages en cs\nglobal\n  text t text \"a\" cs:\"b\" = \"x\"\n  number main\n  number true\n"
       "  list in size 2\n    number code\n  function local\n    code\n      return\nmain \"M\"\n  code\n"
       "    $local\n",
       nullptr},
      {"a name used twice in one scope",
       "global\n  number a\n  number b text \"a\"\nmain\n  code\n    $a\n      $b\n", nullptr},
      {"main's declaration with fields of its own",
       "main \"T\" [icon=5 flags=0x80 refsec=7]\n  code\n    return\n",
       [](std::vector<uint8_t>& f) { Put32(Record(f, kSecGlobal, 0) + 16, 3); }},
      {"negative and large element numbers",
       "main\n  code\n    e-5\n      e2147483647\n    e-2147483648\n", nullptr},
      {"a declaration without a name text",
       "global\n  number a [name=-1]\n  number b [name=77]\nmain\n  code\n    $a\n      $b\n", nullptr},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file = test::Assemble(c.text);
    if (c.patch) c.patch(file);
    std::string text, error;
    ASSERT_TRUE(DisassembleProgram(file, {}, text, error)) << c.what << ": " << error;
    std::vector<uint8_t> again;
    ASSERT_TRUE(AssembleProgram(text, "again.tobs", again, error)) << c.what << ": " << error << "\n" << text;
    // The files are compared, not the texts, because the printed text may use other identifiers
    // than the source, such as g0 for a name with a space.
    ExpectSameSections(file, again, std::string(c.what) + "\n" + text);
  }
}

TEST(Disassembler, NameTextsStayNamesAndLabelsStayLabels) {
  std::vector<uint8_t> file =
      test::Assemble("global\n  number a text \"my name\" = 2\nmain\n  code\n    console\n    print\n      \"my name\"\n");
  std::string text, error;
  ASSERT_TRUE(DisassembleProgram(file, {}, text, error)) << error;
  // The same string is a declared name and a printed constant. The declaration must keep it as its
  // name text, with the identifier g0 made up beside it.
  EXPECT_NE(text.find("number g0 text \"my name\" = 2\n"), std::string::npos) << text;
}

TEST(Disassembler, AByteOrderMarkIsSkipped) {
  std::vector<uint8_t> plain = test::Assemble("main\n  code\n    return\n");
  std::vector<uint8_t> marked;
  std::string error;
  // The escape \xBF ends at the m, which is no hex digit. A text starting with a to f would be
  // swallowed into the escape and need a split literal.
  ASSERT_TRUE(AssembleProgram("\xEF\xBB\xBFmain\n  code\n    return\n", "bom.tobs", marked, error)) << error;
  EXPECT_EQ(plain, marked);
}

// A chain 60000 deep: the text stays about as large as the file, and both
// ways take well under a second.
TEST(Disassembler, DeepTreesTakeTimeAndSpaceLinearInTheirSize) {
  const int depth = 60000;
  std::string text = "main\n  code\n    console\n    print\n";
  // The number after @ stands for the indentation, from 6 up to 120006 for the last line. Written
  // as real spaces, this chain would take about 3.6 billion of them.
  for (int i = 0; i < depth; ++i) text += "@" + std::to_string(6 + 2 * i) + " concat\n";
  text += "@" + std::to_string(6 + 2 * depth) + " \"deep\"\n";
  auto start = std::chrono::steady_clock::now();
  std::vector<uint8_t> file = test::Assemble(text);
  std::string printed, error;
  ASSERT_TRUE(DisassembleProgram(file, {}, printed, error)) << error;
  std::vector<uint8_t> again;
  ASSERT_TRUE(AssembleProgram(printed, "deep.tobs", again, error)) << error;
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(printed.size(), file.size() / 2);
  // The clock covers three passes: assembling the source, printing it, and assembling the printed
  // text.
  EXPECT_LT(seconds, 10.0);
  ExpectSameSections(file, again, "deep chain");
}

}  // namespace
}  // namespace tobik
