// The RTF reader and writer of rich-text controls, their plain text and find.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/rich_text.h"

namespace tobik {
namespace {

// A record as one line: paragraphs separated by '|', each run as its format
// in angle brackets (b i u s for the flags, f font, c colour, z size when
// not the control's own) followed by its text.
std::string Describe(const RichText& t) {
  std::string out;
  for (size_t p = 0; p < t.paragraphs.size(); ++p) {
    if (p) out += '|';
    for (const RichRun& r : t.paragraphs[p].runs) {
      out += '<';
      if (r.bold) out += 'b';
      if (r.italic) out += 'i';
      if (r.underline) out += 'u';
      if (r.strikeOut) out += 's';
      if (r.font >= 0) out += " f" + std::to_string(r.font);
      if (r.colour) out += " c" + std::to_string(r.colour);
      if (r.size) out += " z" + std::to_string(r.size);
      out += '>';
      out += r.text;
    }
  }
  return out;
}

std::string Fonts(const RichText& t) {
  std::string out;
  for (const RichFont& f : t.fonts)
    out += f.name + "/" + std::to_string(f.charset) + "/" + std::to_string(f.family) + "/" + std::to_string(f.pitch) + ";";
  return out;
}

// The rules a record from the reader keeps, which the writer relies on.
void ExpectWellFormed(const RichText& t, const std::string& what) {
  ASSERT_FALSE(t.paragraphs.empty()) << what;
  EXPECT_LE(t.fonts.size(), size_t(kRtfMaxFonts)) << what;
  EXPECT_LE(t.colours.size(), size_t(kRtfMaxColours)) << what;
  for (const RichParagraph& p : t.paragraphs) {
    for (size_t i = 0; i < p.runs.size(); ++i) {
      const RichRun& r = p.runs[i];
      EXPECT_FALSE(r.text.empty()) << what;
      EXPECT_EQ(r.text.find_first_of(std::string("\r\n\0", 3)), std::string::npos) << what;
      if (i) {
        EXPECT_FALSE(r.SameFormat(p.runs[i - 1])) << what;
      }
      EXPECT_TRUE(r.font >= -1 && r.font < int32_t(t.fonts.size())) << what;
      EXPECT_TRUE(r.colour == 0 || size_t(r.colour) < t.colours.size()) << what;
      EXPECT_TRUE(r.size >= 0 && r.size <= kRtfMaxSize) << what;
    }
  }
}

struct ReadCase {
  std::string rtf;
  std::string runs;   // Describe() of the result
  uint32_t codePage = 1252;  // the program's
};

// Expected runs from the rules of RTF, written by hand.
const std::vector<ReadCase> kReadCases = {
    {R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}}\pard\plain\f0\fs20 Hello \b bold\b0  world\par})",
     "< f0 z20>Hello <b f0 z20>bold< f0 z20> world|"},
    // Groups keep their format to themselves.
    {R"({\rtf1 a{\b b{\i c}d}e})", "<>a<b>b<bi>c<b>d<>e"},
    {R"({\rtf1\b\i\ul\strike x\plain y})", "<bius>x<>y"},
    {R"({\rtf1\ul a\ul0 b\uldb c\ulnone d\ulw e})", "<u>a<>b<u>c<>d<u>e"},
    {R"({\rtf1\b1 a\b0 b\i2 c\i0\strike1 d\strike0 e})", "<b>a<>b<i>c<s>d<>e"},
    // \'hh in the document's code page, else in the program's.
    {R"({\rtf1\ansi\ansicpg1252 caf\'e9})", "<>caf\u00e9"},
    {R"({\rtf1\ansi\ansicpg1250 \'e8\'C8})", "<>\u010d\u010c"},
    {R"({\rtf1 \'e8})", "<>\u0438", 1251},
    {R"({\rtf1\ansicpg77777 \'e8})", "<>\u0438", 1251},  // not a code page we know
    // A font's charset wins over the document's code page.
    {R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fcharset0 Arial;}{\f1\fcharset204 Arial Cyr;}}\f1 \'e8\f0 \'e8})",
     "< f1>\u0438< f0>\u00e8"},
    {R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fcharset1 Arial;}}\'e8})", "< f0>\u00e8"},
    // Double-byte code pages: a lead byte takes the next byte, escaped or not.
    {R"({\rtf1\ansi\ansicpg932 \'82\'a0\'83A!})", "<>\u3042\u30a2!"},
    {R"({\rtf1\ansi\ansicpg936 \'c4\'e3})", "<>\u4f60"},
    // \uN and the characters that stand in for it.
    {R"({\rtf1 \u269?x})", "<>\u010dx"},
    {R"({\rtf1\uc0 \u269 x})", "<>\u010dx"},
    {R"({\rtf1\uc2 \u269\'63\'3fx})", "<>\u010dx"},
    {R"({\rtf1 \u269\tab x})", "<>\u010dx"},
    {R"({\rtf1\uc3 {\u269}ab})", "<>\u010dab"},
    {R"({\rtf1\uc1{\uc3 a}\u269?b})", "<>a\u010db"},
    {R"({\rtf1 \u-10179?\u-8704?!})", "<>\U0001F600!"},
    {R"({\rtf1 \u-10179?x})", "<>\ufffdx"},
    {R"({\rtf1 \u-8704?x})", "<>\ufffdx"},
    {R"({\rtf1 \u99999999999?x\u0?})", "<>\ufffdx"},
    {R"({\rtf1 \u-32768?})", "<>\u8000"},
    // Destinations not shown, known or starred; \bin data stepped over.
    {"{\\rtf1{\\*\\generator Riched20;}{\\info{\\title T}}{\\stylesheet{\\s0 Normal;}}a{\\*\\unknown b}c"
     "{\\pict\\bin4 {{{{}d}",
     "<>acd"},
    {R"({\rtf1 x\bin3 }}}y})", "<>xy"},
    {R"({\rtf1{\field{\*\fldinst HYPERLINK "x"}{\fldrslt link}}})", "<>link"},
    {R"({\rtf1{\upr{ansi}{\*\ud{uni}}}!})", "<>uni!"},
    {R"({\rtf1 a\*b})", "<>ab"},  // \* only counts at the start of a group
    // Characters of control words and symbols.
    {R"({\rtf1 a\tab b\cell c})", "<>a\tb\tc"},
    {R"({\rtf1 \{\}\\\~\_\-x\emdash\lquote\bullet})", "<>{}\\\u00a0-x\u2014\u2018\u2022"},
    {R"({\rtf1 a\foo123 b\bar-5c\verylongcontrolwordthatnobodyknowsaboutatallreally d})", "<>abcd"},
    {"{\\rtf1 a\r\nb\tc\x01\x7f}", "<>ab\tc\x7f"},
    {R"({\rtf1 \'00a\'0d\'0ab\'01})", "<>ab\x01"},
    {R"({\rtf1 \'4a\'4 \'zz})", "<>J\x04 zz"},
    // Paragraphs.
    {R"({\rtf1 a\par b\par})", "<>a|<>b|"},
    {R"({\rtf1 \par\par})", "||"},
    {"{\\rtf1 a\\line b\\\nc}", "<>a|<>b|<>c"},
    {R"({\rtf1 \b a\par b})", "<b>a|<b>b"},
    // Colours: entries by index, out of range the control's own.
    {R"({\rtf1{\colortbl;\red255\green0\blue0;\red0\green0\blue255;}\cf1 r\cf2 b\cf9 x\cf0 y\cf-1 z})",
     "< c1>r< c2>b<>xyz"},
    // Sizes clamped.
    {R"({\rtf1\fs24 a\fs-5 b\fs99999999999 c\fs d})", "< z24>a<>b< z3276>c<>d"},
    // Fonts by number, the \deff font for \plain, unknown numbers the control's.
    {R"({\rtf1\deff5{\fonttbl{\f5 Times;}{\f9 Courier;}}a\f9 b\f7 c\plain d})", "< f0>a< f1>b<>c< f0>d"},
    {R"({\rtf1\deff3 a})", "<>a"},
    // Truncated, or with more after the end.
    {R"({\rtf1 {\b abc)", "<b>abc"},
    {R"({\rtf1 {\b abc\)", "<b>abc"},
    {R"({\rtf1 a\u)", "<>a"},
    {R"({\rtf1 a\'4)", "<>a\x04"},
    {R"({\rtf1 a}b)", "<>a"},
    {R"(}abc)", ""},
    {R"(abc)", "<>abc"},
    {"", ""},
};

TEST(RichText, ReadTable) {
  for (const ReadCase& c : kReadCases) {
    RichText t = ReadRtf(c.rtf, c.codePage);
    EXPECT_EQ(Describe(t), c.runs) << c.rtf;
    ExpectWellFormed(t, c.rtf);
  }
}

TEST(RichText, ReadTables) {
  RichText t = ReadRtf(
      R"({\rtf1\ansi\ansicpg1250{\fonttbl\f0\froman\fprq2\fcharset238 Times New Roman;\f1\fmodern Courier New;)"
      R"({\f2\fswiss{\*\panose 020b0604020202020204}Arial{\*\falt Helv};}{\f3\fcharset204 \'cf\'e8;}{\f4 No End}})"
      R"({\colortbl;\red255\green128\blue0;\red300\green-4;;\blue7;}x})",
      1252);
  EXPECT_EQ(Fonts(t), "Times New Roman/238/1/2;Courier New/1/3/0;Arial/1/2/0;\u041f\u0438/204/0/0;No End/1/0/0;");
  ASSERT_EQ(t.colours.size(), 5u);
  EXPECT_TRUE(t.colours[0].automatic);
  EXPECT_EQ(t.colours[1], (RichColour{false, 255, 128, 0}));
  EXPECT_EQ(t.colours[2], (RichColour{false, 255, 0, 0}));
  EXPECT_TRUE(t.colours[3].automatic);
  EXPECT_EQ(t.colours[4], (RichColour{false, 0, 0, 7}));
  EXPECT_EQ(t.codePage, 1250u);
  // Font names in the font's code page, \u in them too.
  t = ReadRtf(R"({\rtf1{\fonttbl{\f0\fcharset238 \'8aa\u269?;}}})", 1252);
  EXPECT_EQ(Fonts(t), "\u0160a\u010d/238/0/0;");
  // No control characters in names, escaped or not.
  t = ReadRtf("{\\rtf1{\\fonttbl{\\f0 a\\tab\\'09\\'01\t\\u9?b;}}}", 1252);
  EXPECT_EQ(Fonts(t), "ab/1/0/0;");
}

TEST(RichText, HostileInput) {
  // Groups up to the limit keep their text; deeper ones are skipped whole
  // and the text after them is read again.
  std::string deepest(kRtfMaxDepth, '{');
  EXPECT_EQ(Describe(ReadRtf(deepest + "\\b x" + std::string(kRtfMaxDepth, '}'), 1252)), "<b>x");
  std::string over = std::string(kRtfMaxDepth + 1, '{') + "\\b x}y" + std::string(kRtfMaxDepth, '}');
  EXPECT_EQ(Describe(ReadRtf(over, 1252)), "<>y");
  std::string huge = std::string(1000000, '{') + "x" + std::string(1000000, '}') + "z";
  EXPECT_EQ(Describe(ReadRtf("{\\rtf1 a" + huge + "}", 1252)), "<>az");
  EXPECT_EQ(Describe(ReadRtf(std::string(1000000, '{'), 1252)), "");
  // Huge numbers.
  EXPECT_EQ(Describe(ReadRtf("{\\rtf1\\b99999999999999999999999999 a\\uc99999999999999 \\u65 bc}", 1252)),
            "<b>aA");
  EXPECT_EQ(Describe(ReadRtf("{\\rtf1 a\\bin99999999999999999999 bcd}", 1252)), "<>a");
  EXPECT_EQ(Describe(ReadRtf("{\\rtf1 a\\bin-5 b}", 1252)), "<>ab");
  // Huge tables: cut at their limits.
  std::string fonts = "{\\rtf1{\\fonttbl";
  for (int i = 0; i < 3000; ++i) fonts += "{\\f" + std::to_string(i) + " F" + std::to_string(i) + ";}";
  fonts += "{\\f5000 " + std::string(100000, 'n') + ";}}{\\colortbl" + std::string(5000, ';') + "}\\f1023 a\\f1024 b}";
  RichText t = ReadRtf(fonts, 1252);
  EXPECT_EQ(t.fonts.size(), size_t(kRtfMaxFonts));
  EXPECT_EQ(t.colours.size(), size_t(kRtfMaxColours));
  EXPECT_EQ(Describe(t), "< f1023>a<>b");
  t = ReadRtf("{\\rtf1{\\fonttbl{\\f0 " + std::string(100000, 'n') + ";}}}", 1252);
  ASSERT_EQ(t.fonts.size(), 1u);
  EXPECT_EQ(t.fonts[0].name.size(), size_t(kRtfMaxFontName));
  // Bytes that decode longer: the name is cut between characters, and
  // writing and reading it again keeps it.
  t = ReadRtf("{\\rtf1\\ansicpg936{\\fonttbl{\\f0 " + std::string(300, '\xff') + ";}}}", 1252);
  ASSERT_EQ(t.fonts.size(), 1u);
  EXPECT_EQ(t.fonts[0].name.size(), 255u);  // 85 times U+FFFD
  EXPECT_TRUE(ReadRtf(WriteRtf(t), 1252) == t);
  // Many runs and paragraphs: bounded by the input.
  std::string many = "{\\rtf1";
  for (int i = 0; i < 100000; ++i) many += "\\b a\\b0 b\\par";
  t = ReadRtf(many + "}", 1252);
  EXPECT_EQ(t.paragraphs.size(), 100001u);
  EXPECT_EQ(Describe(t).substr(0, 20), "<b>a<>b|<b>a<>b|<b>a");
  ExpectWellFormed(t, "many");
}

// Documents the writer must give back unchanged.
std::vector<RichText> RoundTripDocuments() {
  std::vector<RichText> docs;
  for (const ReadCase& c : kReadCases) docs.push_back(ReadRtf(c.rtf, c.codePage));
  RichText t;
  t.codePage = 1250;
  t.fonts = {{"Times New Roman", 238, 1, 2}, {"Arial; Bold {x} \\y\x7f", 0, 2, 0}, {"\u0160\u00e9\u4f60", 1, 7, 1},
             {"Cyr", 204, 3, 0}, {"Jp", 128, 0, 0}};
  t.colours = {{}, {false, 1, 2, 3}, {false, 255, 255, 255}, {}};
  t.paragraphs.clear();
  t.paragraphs.push_back({{{.text = "plain"},
                           {.text = "bold", .bold = true, .font = 0},
                           {.text = "all", .bold = true, .italic = true, .underline = true, .strikeOut = true,
                            .font = 1, .colour = 2, .size = 48},
                           {.text = "{\\}\t\x01\x7f", .font = 2, .colour = 1, .size = 1},
                           {.text = "\u010d\u00e9\u20ac\u0438\U0001F600\ufffd", .font = 0},
                           {.text = "\u010d\u00e9\u20ac\u0438", .font = 1},
                           {.text = "\u0438\u010d", .font = 3},
                           {.text = "\u3042\\~\u00a5\u010d", .font = 4, .size = kRtfMaxSize},
                           {.text = "x", .colour = 3}}});
  t.paragraphs.push_back({});
  t.paragraphs.push_back({{{.text = " lead and trail ", .underline = true}}});
  t.paragraphs.push_back({});
  docs.push_back(t);
  RichText jp;
  jp.codePage = 932;
  jp.paragraphs = {{{{.text = "\u65e5\u672c\u8a9e\\{}\u00e9 \u3042"}}}, {}};
  docs.push_back(jp);
  docs.push_back(RichText{});
  docs.push_back(RichTextFromPlain("one\r\ntwo\n\nthree\r", 1252));
  return docs;
}

TEST(RichText, RoundTrip) {
  for (const RichText& doc : RoundTripDocuments()) {
    std::string rtf = WriteRtf(doc);
    for (unsigned char c : rtf) ASSERT_LT(c, 0x80) << rtf;
    EXPECT_TRUE(IsRtfText(rtf));
    RichText back = ReadRtf(rtf, 1251);
    EXPECT_EQ(Describe(back), Describe(doc)) << rtf;
    EXPECT_EQ(Fonts(back), Fonts(doc)) << rtf;
    EXPECT_TRUE(back == doc) << rtf;
    EXPECT_EQ(WriteRtf(back), rtf);
  }
}

TEST(RichText, WriterEscapes) {
  // What other readers see: \'hh in the run's code page, \uN with a
  // fallback where it has none, and the table entries.
  RichText t;
  t.codePage = 1250;
  t.fonts = {{"Arial", 0, 2, 0}};
  t.colours = {{}, {false, 255, 0, 0}};
  t.paragraphs = {{{{.text = "\u010d"}, {.text = "\u010d\u00e9", .bold = true, .font = 0, .colour = 1, .size = 20}}},
                  {{{.text = "a\tb{}\\"}}}};
  EXPECT_EQ(WriteRtf(t),
            "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}"
            "{\\colortbl ;\\red255\\green0\\blue0;}\\uc1\\pard\r\n"
            "\\f1 \\'e8\\b\\f0\\cf1\\fs20 \\u269?\\'e9\\par\r\n"
            "\\b0\\f1\\cf0\\fs0 a\\tab b\\{\\}\\\\}");
}

TEST(RichText, PlainText) {
  RichText t = RichTextFromPlain(std::string("a\r\nb\nc\rd\r\n\xe8\t\0x", 14), 1250);
  EXPECT_EQ(Describe(t), "<>a|<>b|<>c|<>d|<>\u010d\tx");
  EXPECT_EQ(t.codePage, 1250u);
  EXPECT_EQ(RichTextPlain(t, 1250), "a\r\nb\r\nc\r\nd\r\n\xe8\tx");
  EXPECT_EQ(RichTextPlain(t, 1252), "a\r\nb\r\nc\r\nd\r\n?\tx");
  EXPECT_EQ(RichTextUtf8(t), "a\r\nb\r\nc\r\nd\r\n\u010d\tx");
  // Through RTF and back: the same text.
  EXPECT_EQ(RichTextPlain(ReadRtf(WriteRtf(t), 1252), 1250), "a\r\nb\r\nc\r\nd\r\n\xe8\tx");
  EXPECT_EQ(Describe(RichTextFromPlain("", 1252)), "");
  EXPECT_EQ(RichTextFromPlain("", 1252).paragraphs.size(), 1u);
  EXPECT_EQ(RichTextPlain(ReadRtf("{\\rtf1 x\\par\\b y\\tab z}", 1252), 1252), "x\r\ny\tz");
}

TEST(RichText, IsRtfText) {
  const std::pair<const char*, bool> cases[] = {
      {"{\\rtf1 x}", true}, {"{\\RTF", true}, {"{\\RtF1", true}, {"{\\rtf", true},
      {" {\\rtf1", false},  {"{\\rt", false}, {"{rtf1", false},  {"", false},
  };
  for (auto& [text, rtf] : cases) EXPECT_EQ(IsRtfText(text), rtf) << text;
}

TEST(RichText, SingleByteCodePagesDecodeEveryDefinedByte) {
  // A code page whose bytes did not each stand for a character would lose
  // text between the reader and the writer.
  for (uint32_t cp : {437u, 850u, 852u, 866u, 874u, 1250u, 1251u, 1252u, 1253u, 1254u, 1255u, 1256u, 1257u, 1258u}) {
    RichText t;
    t.codePage = cp;
    std::string all;
    for (int b = 0x20; b < 256; ++b) all += char(b);
    t = RichTextFromPlain(all, cp);
    ASSERT_EQ(t.paragraphs[0].runs.size(), 1u) << cp;
    EXPECT_GE(t.paragraphs[0].runs[0].text.size(), all.size()) << cp;
    EXPECT_TRUE(ReadRtf(WriteRtf(t), 1252) == t) << cp;
  }
}

TEST(RichText, Find) {
  struct Case {
    std::string text, what;
    int64_t from;
    bool matchCase, wholeWord;
    int64_t at;
    uint32_t codePage = 1252;
  };
  const Case cases[] = {
      {"Hello hello world", "hello", 0, true, false, 6},
      {"Hello hello world", "hello", 0, false, false, 0},
      {"Hello hello world", "hello", 1, false, false, 6},
      {"Hello hello world", "HELLO", 7, false, false, -1},
      {"Hello hello world", "hell", 0, false, true, -1},
      {"Hello hello world", "world", 0, false, true, 12},
      {"Hello hello world", " hello ", 0, false, true, 5},
      {"Hello hello world", "o w", 0, false, true, -1},  // begins inside a word
      {"hello_world hello", "hello", 0, false, true, 12},
      {"ab", "ab", -5, true, false, 0},
      {"ab", "b", 2, true, false, -1},
      {"ab", "b", 1000, true, false, -1},
      {"ab", "", 0, true, false, -1},
      {"a", "ab", 0, true, false, -1},
      {"\xc8\x61s \xe8\x61s", "\xe8\x61s", 0, false, false, 0, 1250},  // Cas, cas with a caron
      {"\xc8\x61s \xe8\x61s", "\xe8\x61s", 0, true, false, 4, 1250},
      {"\xe8\xe8\x61s \xe8\x61s", "\xe8\x61s", 0, false, true, 5, 1250},  // a letter before: inside a word
      {"x\xbb\x61s", "as", 0, false, true, 2, 1250},                       // a quote mark is no letter
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindInPlainText(c.text, c.what, c.from, c.matchCase, c.wholeWord, c.codePage), c.at)
        << c.text << " / " << c.what;
}

}  // namespace
}  // namespace tobik
