// The RTF reader: one pass over the input with a stack of group states.
// Every byte is looked at a bounded number of times, groups past the depth
// limit are only counted, and \bin data is stepped over, so hostile input
// costs linear time and memory.
#include <algorithm>
#include <array>
#include <climits>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/codepage.h"
#include "ui/rich_text.h"
#include "ui/rich_text_bytes.h"

namespace tobik {

namespace {

// Where the text of a group goes.
enum class Dest : uint8_t {
  kText,
  kSkip,         // a destination not shown: its words and text do nothing
  kFontTable,
  kColourTable,
  kUprChild,     // a group of \upr: skipped unless it is the \ud one
};

enum class Word : uint8_t {
  kAnsiCpg, kBin, kBold, kCellTab, kChar, kCharset, kColour, kColourTable, kDeff, kFamily, kFont,
  kFontTable, kItalic, kPar, kPc, kPca, kPitch, kPlain, kRed, kGreen, kBlue, kSize, kSkipDest,
  kStrike, kTab, kUc, kUd, kUnderline, kUnderlineNone, kUnicode, kUpr,
};

struct WordRow {
  std::string_view name;
  Word word;
  int32_t arg = 0;  // the character of kChar, the family of kFamily
};

// Sorted by name: looked up by binary search.
constexpr WordRow kWords[] = {
    {"annotation", Word::kSkipDest},
    {"ansicpg", Word::kAnsiCpg},
    {"atnauthor", Word::kSkipDest},
    {"atnid", Word::kSkipDest},
    {"author", Word::kSkipDest},
    {"b", Word::kBold},
    {"bin", Word::kBin},
    {"blue", Word::kBlue},
    {"bullet", Word::kChar, 0x2022},
    {"buptim", Word::kSkipDest},
    {"cell", Word::kCellTab},
    {"cf", Word::kColour},
    {"colortbl", Word::kColourTable},
    {"comment", Word::kSkipDest},
    {"creatim", Word::kSkipDest},
    {"deff", Word::kDeff},
    {"doccomm", Word::kSkipDest},
    {"emdash", Word::kChar, 0x2014},
    {"emspace", Word::kChar, 0x2003},
    {"endash", Word::kChar, 0x2013},
    {"enspace", Word::kChar, 0x2002},
    {"f", Word::kFont},
    {"fbidi", Word::kFamily, 7},
    {"fcharset", Word::kCharset},
    {"fdecor", Word::kFamily, 5},
    {"fldinst", Word::kSkipDest},
    {"fmodern", Word::kFamily, 3},
    {"fnil", Word::kFamily, 0},
    {"fonttbl", Word::kFontTable},
    {"footer", Word::kSkipDest},
    {"footerf", Word::kSkipDest},
    {"footerl", Word::kSkipDest},
    {"footerr", Word::kSkipDest},
    {"footnote", Word::kSkipDest},
    {"fprq", Word::kPitch},
    {"froman", Word::kFamily, 1},
    {"fs", Word::kSize},
    {"fscript", Word::kFamily, 4},
    {"fswiss", Word::kFamily, 2},
    {"ftech", Word::kFamily, 6},
    {"green", Word::kGreen},
    {"header", Word::kSkipDest},
    {"headerf", Word::kSkipDest},
    {"headerl", Word::kSkipDest},
    {"headerr", Word::kSkipDest},
    {"i", Word::kItalic},
    {"info", Word::kSkipDest},
    {"keywords", Word::kSkipDest},
    {"ldblquote", Word::kChar, 0x201C},
    {"line", Word::kPar},
    {"lquote", Word::kChar, 0x2018},
    {"object", Word::kSkipDest},
    {"operator", Word::kSkipDest},
    {"page", Word::kPar},
    {"par", Word::kPar},
    {"pc", Word::kPc},
    {"pca", Word::kPca},
    {"pict", Word::kSkipDest},
    {"plain", Word::kPlain},
    {"printim", Word::kSkipDest},
    {"private", Word::kSkipDest},
    {"rdblquote", Word::kChar, 0x201D},
    {"red", Word::kRed},
    {"revtim", Word::kSkipDest},
    {"row", Word::kPar},
    {"rquote", Word::kChar, 0x2019},
    {"rxe", Word::kSkipDest},
    {"sect", Word::kPar},
    {"strike", Word::kStrike},
    {"strikedl", Word::kStrike},
    {"stylesheet", Word::kSkipDest},
    {"subject", Word::kSkipDest},
    {"tab", Word::kTab},
    {"tc", Word::kSkipDest},
    {"title", Word::kSkipDest},
    {"txe", Word::kSkipDest},
    {"u", Word::kUnicode},
    {"uc", Word::kUc},
    {"ud", Word::kUd},
    {"ul", Word::kUnderline},
    {"uld", Word::kUnderline},
    {"uldash", Word::kUnderline},
    {"uldashd", Word::kUnderline},
    {"uldashdd", Word::kUnderline},
    {"uldb", Word::kUnderline},
    {"ulhwave", Word::kUnderline},
    {"ulldash", Word::kUnderline},
    {"ulnone", Word::kUnderlineNone},
    {"ulth", Word::kUnderline},
    {"ulthd", Word::kUnderline},
    {"ulthdash", Word::kUnderline},
    {"ulthdashd", Word::kUnderline},
    {"ulthdashdd", Word::kUnderline},
    {"ulthldash", Word::kUnderline},
    {"ululdbwave", Word::kUnderline},
    {"ulw", Word::kUnderline},
    {"ulwave", Word::kUnderline},
    {"upr", Word::kUpr},
    {"xe", Word::kSkipDest},
};

constexpr bool WordsSorted() {
  for (size_t i = 1; i < std::size(kWords); ++i)
    if (!(kWords[i - 1].name < kWords[i].name)) return false;
  return true;
}
static_assert(WordsSorted(), "kWords must stay sorted by name");

const WordRow* FindWord(std::string_view name) {
  auto it = std::lower_bound(std::begin(kWords), std::end(kWords), name,
                             [](const WordRow& row, std::string_view n) { return row.name < n; });
  return it != std::end(kWords) && it->name == name ? it : nullptr;
}

// Control words longer than this are no word of ours; their letters are
// still consumed.
constexpr size_t kMaxWordLength = 32;
// Font number of "the \deff font".
constexpr int32_t kDefaultFont = INT32_MIN;

struct Format {
  bool bold = false, italic = false, underline = false, strikeOut = false;
  int32_t fontNumber = kDefaultFont;
  int32_t colour = 0;  // the \cf number, checked against the table when used
  int32_t size = 0;
};

struct GroupState {
  Format format;
  int32_t uc = 1;  // fallback characters after \uN
  Dest dest = Dest::kText;
  Dest uprDest = Dest::kText;  // for a group of \upr: where the \ud text goes
  bool upr = false;
  bool fresh = true;  // nothing read in the group yet (a \* may start it)
};

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string DecodeBytes(std::string_view bytes, uint32_t codePage) {
  if (!IsSingleByteCodePage(codePage)) return ToUtf8(bytes, codePage);
  std::string out;
  for (unsigned char b : bytes) out += SingleByteUtf8(codePage, b);
  return out;
}

class RtfReader {
 public:
  RtfReader(std::string_view in, uint32_t codePage) : in_(in) {
    out_.codePage = IsKnownCodePage(codePage) ? codePage : 1252;
    stack_.emplace_back();
  }

  RichText Read() {
    while (pos_ < in_.size()) {
      char c = in_[pos_++];
      if (c == '{') {
        OpenGroup();
      } else if (c == '}') {
        if (CloseGroup()) break;
      } else if (c == '\\') {
        ReadControl();
      } else if (c != '\r' && c != '\n') {
        Literal(uint8_t(c));
      }
    }
    FinishFont();
    Commit();
    return std::move(out_);
  }

 private:
  GroupState& Top() { return stack_.back(); }

  void OpenGroup() {
    skipChars_ = 0;
    star_ = false;
    if (ignored_ > 0 || int32_t(stack_.size()) > kRtfMaxDepth) {
      ++ignored_;
      return;
    }
    GroupState& parent = Top();
    parent.fresh = false;
    GroupState s = parent;
    s.fresh = true;
    s.upr = false;
    if (parent.upr) {
      s.dest = Dest::kUprChild;
      s.uprDest = parent.dest;
    }
    stack_.push_back(s);
  }

  // True when the outermost group closed: the document ends there.
  bool CloseGroup() {
    skipChars_ = 0;
    star_ = false;
    if (ignored_ > 0) {
      --ignored_;
      return false;
    }
    if (stack_.size() <= 1) return true;
    if (entry_.open && stack_.size() <= entry_.depth) FinishFont();
    stack_.pop_back();
    return stack_.size() == 1;
  }

  void ReadControl() {
    if (pos_ >= in_.size()) return;
    char c = in_[pos_];
    if (IsLetter(c)) {
      size_t start = pos_;
      while (pos_ < in_.size() && IsLetter(in_[pos_])) ++pos_;
      std::string_view name = in_.substr(start, pos_ - start);
      bool hasParam = false;
      int32_t param = 0;
      if (pos_ < in_.size() && (IsDigit(in_[pos_]) || (in_[pos_] == '-' && pos_ + 1 < in_.size() && IsDigit(in_[pos_ + 1])))) {
        bool negative = in_[pos_] == '-';
        if (negative) ++pos_;
        int64_t value = 0;
        while (pos_ < in_.size() && IsDigit(in_[pos_])) {
          value = std::min<int64_t>(value * 10 + (in_[pos_] - '0'), INT32_MAX);
          ++pos_;
        }
        hasParam = true;
        param = int32_t(negative ? -value : value);
      }
      if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
      const WordRow* row = name.size() <= kMaxWordLength ? FindWord(name) : nullptr;
      if (row && row->word == Word::kBin) {
        // The data is stepped over wherever the word stands.
        pos_ += std::min<size_t>(size_t(std::max(param, 0)), in_.size() - pos_);
      }
      if (Skipping()) return;
      bool star = star_;
      star_ = false;
      Top().fresh = false;
      ControlWord(row, name, hasParam, param, star);
      return;
    }
    ++pos_;
    if (c == '\'') {
      int value = 0, digits = 0;
      while (digits < 2 && pos_ < in_.size() && HexValue(in_[pos_]) >= 0) {
        value = value * 16 + HexValue(in_[pos_++]);
        ++digits;
      }
      if (Skipping()) return;
      star_ = false;
      Top().fresh = false;
      if (digits) Byte(uint8_t(value), true);
      return;
    }
    if (c == '*') {
      if (!Skipping() && Top().fresh) star_ = true;
      return;
    }
    if (Skipping()) return;
    star_ = false;
    Top().fresh = false;
    switch (c) {
      case '\\': case '{': case '}':
        Byte(uint8_t(c), true);
        break;
      case '\r': case '\n':
        Paragraph();
        break;
      case '~':
        Character(0xA0);
        break;
      case '_':
        Byte('-', true);
        break;
      default:  // \- optional hyphen, \: \| and the rest
        break;
    }
  }

  // A token inside an over-deep group or a \uN fallback: counted, not read.
  bool Skipping() {
    if (ignored_ > 0) return true;
    if (skipChars_ > 0) {
      --skipChars_;
      return true;
    }
    return false;
  }

  void Literal(uint8_t b) {
    if (Skipping()) return;
    star_ = false;
    Top().fresh = false;
    if (b == '\t') {
      if (Top().dest == Dest::kText) Character('\t');
      return;
    }
    if (b < 0x20) return;
    if (b == ';') {
      if (Top().dest == Dest::kFontTable) return FinishFont();
      if (Top().dest == Dest::kColourTable) {
        if (int32_t(out_.colours.size()) < kRtfMaxColours) out_.colours.push_back(colour_);
        colour_ = {};
        return;
      }
    }
    Byte(b, false);
  }

  // A byte of text in the code page of its font; `escaped` for \'hh and
  // control symbols, which may be control characters.
  void Byte(uint8_t b, bool escaped) {
    if (b == 0 || b == '\r' || b == '\n') return;
    if (Top().dest == Dest::kFontTable) {
      if (entry_.open && b >= 0x20 && entry_.utf8.size() + entry_.bytes.size() < size_t(kRtfMaxFontName))
        entry_.bytes += char(b);
      return;
    }
    if (Top().dest != Dest::kText) return;
    DropSurrogate();
    Sync();
    pending_ += char(b);
  }

  // A character given by its code point.
  void Character(char32_t c) {
    if (c == 0 || c == '\r' || c == '\n') return;
    std::string utf8 = EncodeUtf8(c);
    if (utf8.empty()) utf8 = "\xEF\xBF\xBD";
    if (Top().dest == Dest::kFontTable) {
      if (entry_.open && c >= 0x20 && entry_.utf8.size() + entry_.bytes.size() + utf8.size() <= size_t(kRtfMaxFontName)) {
        entry_.utf8 += DecodeBytes(entry_.bytes, FontCodePage(entry_.font));
        entry_.bytes.clear();
        entry_.utf8 += utf8;
      }
      return;
    }
    if (Top().dest != Dest::kText) return;
    Sync();
    FlushPending();
    run_.text += utf8;
  }

  void Unicode(int32_t n) {
    if (n < 0 && n >= -32768) n += 65536;
    char32_t c = n < 0 || n > 0x10FFFF ? 0xFFFD : char32_t(n);
    skipChars_ = Top().uc;
    if (c >= 0xD800 && c < 0xDC00) {
      DropSurrogate();
      high_ = c;
      return;
    }
    if (c >= 0xDC00 && c < 0xE000) {
      c = high_ ? 0x10000 + ((high_ - 0xD800) << 10) + (c - 0xDC00) : 0xFFFD;
      high_ = 0;
    } else {
      DropSurrogate();
    }
    Character(c);
  }

  // A high surrogate not followed by its low half stands for U+FFFD.
  void DropSurrogate() {
    if (!high_) return;
    high_ = 0;
    Character(0xFFFD);
  }

  void Paragraph() {
    if (Top().dest != Dest::kText) return;
    high_ = 0;
    Commit();
    out_.paragraphs.emplace_back();
  }

  int32_t FontIndex(int32_t number) {
    if (number == kDefaultFont) number = deff_;
    auto it = fontIndex_.find(number);
    return it == fontIndex_.end() ? -1 : it->second;
  }

  uint32_t FontCodePage(const RichFont& font) {
    uint32_t cp = CodePageOfCharset(font.charset);
    return cp ? cp : out_.codePage;
  }

  // Starts a new run when the format of the group differs from the run's.
  void Sync() {
    const Format& f = Top().format;
    RichRun want;
    want.bold = f.bold;
    want.italic = f.italic;
    want.underline = f.underline;
    want.strikeOut = f.strikeOut;
    if (f.fontNumber != lastFontNumber_) {
      lastFontNumber_ = f.fontNumber;
      lastFontIndex_ = FontIndex(f.fontNumber);
    }
    want.font = lastFontIndex_;
    want.colour = f.colour >= 0 && size_t(f.colour) < out_.colours.size() ? f.colour : 0;
    want.size = f.size;
    if (run_.SameFormat(want)) return;
    Commit();
    run_ = std::move(want);
  }

  void FlushPending() {
    if (pending_.empty()) return;
    run_.text += DecodeBytes(pending_, RunCodePage(out_, run_.font));
    pending_.clear();
  }

  // Moves the run's text into the paragraph, joining a run of its format.
  void Commit() {
    FlushPending();
    if (run_.text.empty()) return;
    std::vector<RichRun>& runs = out_.paragraphs.back().runs;
    if (!runs.empty() && runs.back().SameFormat(run_)) runs.back().text += run_.text;
    else runs.push_back(run_);
    run_.text.clear();
  }

  void FinishFont() {
    if (!entry_.open) return;
    entry_.open = false;
    std::string name = entry_.utf8 + DecodeBytes(entry_.bytes, FontCodePage(entry_.font));
    // The bound holds for the decoded name too, cut between characters.
    if (name.size() > size_t(kRtfMaxFontName)) {
      size_t cut = kRtfMaxFontName;
      while (cut > 0 && (uint8_t(name[cut]) & 0xC0) == 0x80) --cut;
      name.resize(cut);
    }
    size_t b = name.find_first_not_of(' '), e = name.find_last_not_of(' ');
    entry_.font.name = b == std::string::npos ? std::string() : name.substr(b, e - b + 1);
    if (int32_t(out_.fonts.size()) >= kRtfMaxFonts) return;
    fontIndex_[entry_.number] = int32_t(out_.fonts.size());
    out_.fonts.push_back(entry_.font);
    lastFontNumber_ = kNoCachedFont;
  }

  void ControlWord(const WordRow* row, std::string_view name, bool hasParam, int32_t param, bool star) {
    GroupState& g = Top();
    if (star) {
      // A starred destination we know only as \ud inside \upr.
      if (row && row->word == Word::kUd && g.dest == Dest::kUprChild) g.dest = g.uprDest;
      else g.dest = Dest::kSkip;
      return;
    }
    if (!row) return;
    bool on = !hasParam || param != 0;
    Format& f = g.format;
    bool text = g.dest == Dest::kText;
    switch (row->word) {
      case Word::kSkipDest: g.dest = Dest::kSkip; break;
      case Word::kFontTable: if (text) g.dest = Dest::kFontTable; break;
      case Word::kColourTable: if (text) g.dest = Dest::kColourTable; break;
      case Word::kUpr: g.upr = true; break;
      case Word::kUd: if (g.dest == Dest::kUprChild) g.dest = g.uprDest; break;
      case Word::kUc: g.uc = std::clamp(hasParam ? param : 1, 0, 255); break;
      case Word::kUnicode: if (hasParam) Unicode(param); break;
      case Word::kBin: break;
      case Word::kAnsiCpg: if (text && hasParam && IsKnownCodePage(uint32_t(param))) out_.codePage = uint32_t(param); break;
      case Word::kPc: if (text) out_.codePage = 437; break;
      case Word::kPca: if (text) out_.codePage = 850; break;
      case Word::kDeff:
        if (text) {
          deff_ = hasParam ? param : 0;
          lastFontNumber_ = kNoCachedFont;
        }
        break;
      case Word::kFont:
        if (g.dest == Dest::kFontTable) {
          FinishFont();
          entry_ = {};
          entry_.open = true;
          entry_.number = hasParam ? param : 0;
          entry_.depth = stack_.size();
        } else {
          f.fontNumber = hasParam ? param : 0;
        }
        break;
      case Word::kCharset: if (entry_.open) entry_.font.charset = std::clamp(param, 0, 255); break;
      case Word::kFamily: if (entry_.open) entry_.font.family = row->arg; break;
      case Word::kPitch: if (entry_.open) entry_.font.pitch = std::clamp(param, 0, 2); break;
      case Word::kRed: if (g.dest == Dest::kColourTable) SetColour(colour_.red, param); break;
      case Word::kGreen: if (g.dest == Dest::kColourTable) SetColour(colour_.green, param); break;
      case Word::kBlue: if (g.dest == Dest::kColourTable) SetColour(colour_.blue, param); break;
      case Word::kBold: f.bold = on; break;
      case Word::kItalic: f.italic = on; break;
      case Word::kUnderline: f.underline = on; break;
      case Word::kUnderlineNone: f.underline = false; break;
      case Word::kStrike: f.strikeOut = on; break;
      case Word::kSize: f.size = hasParam ? std::clamp(param, 0, kRtfMaxSize) : 0; break;
      case Word::kColour: f.colour = hasParam ? param : 0; break;
      case Word::kPlain: f = Format{}; break;
      case Word::kPar: Paragraph(); break;
      case Word::kTab: case Word::kCellTab: Character('\t'); break;
      case Word::kChar: Character(char32_t(row->arg)); break;
    }
  }

  void SetColour(uint8_t& part, int32_t value) {
    colour_.automatic = false;
    part = uint8_t(std::clamp(value, 0, 255));
  }

  static constexpr int32_t kNoCachedFont = INT32_MIN + 1;

  std::string_view in_;
  size_t pos_ = 0;
  RichText out_;
  std::vector<GroupState> stack_;  // [0] the state outside every group
  int64_t ignored_ = 0;            // open groups past the depth limit
  bool star_ = false;              // a \* opened the group
  int32_t skipChars_ = 0;          // \uN fallback tokens still to skip
  char32_t high_ = 0;              // a high surrogate waiting for its low half
  int32_t deff_ = 0;
  std::unordered_map<int32_t, int32_t> fontIndex_;  // font number to table index
  int32_t lastFontNumber_ = kNoCachedFont, lastFontIndex_ = -1;
  RichRun run_;          // the run being read; its text not yet in the paragraph
  std::string pending_;  // bytes of the run not yet decoded (double-byte code pages need them together)
  struct FontEntry {
    bool open = false;
    int32_t number = 0;
    size_t depth = 0;  // the stack size where \f started it
    RichFont font;
    std::string utf8, bytes;  // the name so far: decoded, then bytes not yet decoded
  } entry_;
  RichColour colour_;
};

}  // namespace

RichText ReadRtf(std::string_view rtf, uint32_t codePage) { return RtfReader(rtf, codePage).Read(); }

}  // namespace tobik
