#include <gtest/gtest.h>

#include <string>

#include "base/languages.h"
#include "engine/compiler.h"
#include "engine/text.h"
#include "test_support.h"

namespace tobik {
namespace {

TEST(Text, SharingAndCopyOnWrite) {
  Text a("program", -1);
  a.SetSourceIndex(4);
  Text b = a;
  EXPECT_EQ(a.Data(), b.Data());
  b.AppendChar('!');
  EXPECT_EQ(a.View(), "program");
  EXPECT_EQ(a.SourceIndex(), 4);
  EXPECT_EQ(b.View(), "program!");
  EXPECT_EQ(b.SourceIndex(), -1);
  Text empty;
  EXPECT_EQ(empty.Data(), &EmptyTextData);
  EXPECT_EQ(Text('\0').Length(), 0);
  b = b;  // self-assignment keeps the record alive
  EXPECT_EQ(b.View(), "program!");
  b.AppendBytes(b.Chars(), 3);  // from itself
  EXPECT_EQ(b.View(), "program!pro");
}

TEST(Text, EditsInPlace) {
  Text t("  \x01 hello world \t", -1);
  t.TrimLeft();
  EXPECT_EQ(t.View(), "hello world \t");
  t.TrimRight();
  EXPECT_EQ(t.View(), "hello world");
  t.Delete(5, 100);
  EXPECT_EQ(t.View(), "hello");
  t.Delete(-3, 2);
  EXPECT_EQ(t.View(), "llo");
  t.Delete(9, 2);
  EXPECT_EQ(t.View(), "llo");
  Text d;
  d.AppendTwoDigits(7);
  d.AppendTwoDigits(123);   // as a signed byte: 123
  d.AppendTwoDigits(200);   // as a signed byte: -56
  d.AppendTwoDigitsSpaced(5);
  d.AppendFourDigits(2026);
  d.AppendFourDigits(70000);  // as a signed 16-bit value: 4464
  EXPECT_EQ(d.View(), "079900 520264464");
  EXPECT_EQ(Text::FromHex8(0xBEEF).View(), "0000BEEF");
}

TEST(Text, CaseFollowsTheCodePage) {
  ResetLanguages();
  SelectLanguage(FindLanguageRow(5));  // Czech, code page 1250
  Text t("\x9A\xE8\xF8", 3);           // š č ř
  t.Upper();
  EXPECT_EQ(t.View(), "\x8A\xC8\xD8");
  t.Lower();
  EXPECT_EQ(t.View(), "\x9A\xE8\xF8");
  SelectLanguage(FindLanguageRow(25));  // Russian, code page 1251
  Text r("\xE0\xE1", 2);                // а б
  r.Upper();
  EXPECT_EQ(r.View(), "\xC0\xC1");
  ResetLanguages();
}

TEST(Text, WideConversions) {
  ResetLanguages();
  SelectLanguage(FindLanguageRow(5));
  Text t = Text::FromWide(u"Žluť", -1);
  EXPECT_EQ(t.View(), "\x8Elu\x9D");
  char16_t back[8];
  EXPECT_EQ(t.ToWide(back), 4);
  EXPECT_EQ(std::u16string(back), u"Žluť");
  ResetLanguages();
}

// Appending in place gives what Concat gives: the characters, no program
// text number, the shared empty text for nothing; a record another text
// shares is left as it was.
TEST(Text, AppendInPlaceJoinsAsConcat) {
  struct Case {
    const char* a;
    int32_t aLength;
    bool fromProgram;
    bool shared;
    const char* b;
    int32_t bLength;
  };
  const Case cases[] = {
      {"", 0, false, false, "", 0},        {"", 0, false, false, "xyz", 3},
      {"abc", 3, false, false, "", 0},     {"abc", 3, true, false, "", 0},
      {"", 0, true, false, "", 0},         {"abc", 3, true, true, "de", 2},
      {"abc", 3, false, true, "de", 2},    {"a\0b", 3, false, false, "\0c", 2},
  };
  for (const Case& c : cases) {
    Text a = c.fromProgram ? Text::FromProgram(c.a, c.aLength, 7) : Text(c.a, c.aLength);
    Text b(c.b, c.bLength);
    Text other = a;
    if (!c.shared) other.Clear();
    Text joined = Text::Concat(a, b);
    a.AppendInPlace(b);
    EXPECT_EQ(a.View(), joined.View()) << c.a << "+" << c.b;
    EXPECT_EQ(a.SourceIndex(), -1) << c.a << "+" << c.b;
    EXPECT_EQ(a.Data() == &EmptyTextData, joined.Data() == &EmptyTextData) << c.a << "+" << c.b;
    if (c.shared) {
      EXPECT_EQ(other.View(), std::string_view(c.a, size_t(c.aLength)));
      EXPECT_EQ(other.SourceIndex(), c.fromProgram ? 7 : -1);
    }
  }
  EXPECT_EQ(EmptyTextData.length, 0);
  EXPECT_EQ(EmptyTextData.chars[0], 0);
}

TEST(Text, AppendInPlaceGrowsWithRoomToSpare) {
  Text t;
  std::string want;
  int moves = 0;
  for (int i = 0; i < 100000; ++i) {
    const TextData* before = t.Data();
    Text piece(i % 7 ? "abc" : "defghijklmnop", -1);
    t.AppendInPlace(piece);
    want += piece.View();
    moves += t.Data() != before;
  }
  EXPECT_EQ(t.View(), want);
  EXPECT_EQ(t.Chars()[t.Length()], 0);
  // A copy for every append would be 100000 moves; growth by half again
  // from a few bytes to 600 kB is a few dozen.
  EXPECT_LT(moves, 60);

  // Room to spare in a shared record is not written: each sharer gets its
  // own copy.
  Text shared = t;
  t.AppendInPlace(Text("X", 1));
  shared.AppendInPlace(Text("Y", 1));
  EXPECT_EQ(t.View(), want + "X");
  EXPECT_EQ(shared.View(), want + "Y");

  // A text appended to itself.
  Text self("ab", 2);
  self.AppendInPlace(Text("c", 1));
  self.AppendInPlace(self);
  EXPECT_EQ(self.View(), "abcabc");
}

// Evaluates the first logical expression of main's code.
uint8_t EvaluateLogical(const std::string& expression, bool& reachedEnd) {
  test::CompileListing("main\n  code\n    e9999\n" + expression);
  int32_t start = Items.count;
  EXPECT_TRUE(CompileAs(Kind::Logical, 2));
  CurrentItem = Items.items + start;
  uint8_t r = RunLogical();
  reachedEnd = CurrentItem == Items.items + Items.count;
  return r;
}

TEST(Text, ComparisonsStopEarly) {
  struct Case {
    const char* expression;
    uint8_t result;
  };
  const Case cases[] = {
      {"      text_equal\n        \"a\"\n        \"a\"\n        \"a\"\n", 1},
      {"      text_equal\n        \"a\"\n        \"b\"\n        \"a\"\n", 0},
      {"      text_equal\n        \"\"\n", 1},
      {"      text_equal\n        \"x\"\n", 0},
      {"      text_after\n        \"c\"\n        \"b\"\n        \"a\"\n", 1},
      {"      text_after\n        \"a\"\n        \"b\"\n        \"c\"\n", 0},
      {"      text_after\n        \"b\"\n        \"b\"\n", 0},
      {"      text_after\n        \"\"\n", 0},
  };
  for (const Case& c : cases) {
    // The expression is a child of e9999, the first record after the code root.
    bool end;
    EXPECT_EQ(EvaluateLogical(c.expression, end), c.result) << c.expression;
    EXPECT_TRUE(end) << c.expression;
  }
}

}  // namespace
}  // namespace tobik
