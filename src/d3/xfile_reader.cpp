// Reading X file content into records: the header, the tokens of the text
// and binary forms, and the data objects with the members of the templates
// the tree is built from. Every count is checked against the bytes left
// before anything is made for it; a fault stops the reading and keeps
// what was read before it.
#include <algorithm>
#include <charconv>
#include <cstring>

#include "d3/xfile.h"

namespace tobik {

namespace {

// Turns X file bytes into a flat list of records that stands for a tree. ParseXFile reads the
// header, inflates the content if it is zipped, then runs a Parser over a Reader. The Reader owns
// the cursor and hides the difference between the text and binary forms; the Parser decides from
// its Peek what to read next and appends a record before the records of its children. Records link
// by index: parent points up, and end is one past the last descendant. A fault in an object's own
// members marks that record broken and reading goes on behind it, while other faults end the parse
// with complete false.
constexpr const char* kTemplateNames[kXTemplateCount] = {
    "Header", "Vector", "Coords2d", "Quaternion", "Matrix4x4", "ColorRGBA", "ColorRGB", "IndexedColor",
    "Boolean", "Boolean2d", "Material", "TextureFilename", "MeshFace", "MeshFaceWraps", "MeshTextureCoords",
    "MeshNormals", "MeshVertexColors", "MeshMaterialList", "Mesh", "FrameTransformMatrix", "Frame",
    "FloatKeys", "TimedFloatKeys", "AnimationKey", "AnimationOptions", "Animation", "AnimationSet", "Patch",
    "PatchMesh", "VertexDuplicationIndices", "XSkinMeshHeader", "SkinWeights", "template"};

// Binary tokens.
enum : uint16_t {
  // These numbers are read from the content as 16-bit values. Peek and SkipToken test ranges of
  // them, so kTokWord to kTokSdword must stay consecutive, 40 to 47.
  kTokName = 1, kTokString = 2, kTokInteger = 3, kTokGuid = 5, kTokIntegerList = 6, kTokFloatList = 7,
  kTokOpenBrace = 10, kTokCloseBrace = 11, kTokComma = 19, kTokSemicolon = 20, kTokTemplate = 31,
  kTokWord = 40, kTokDword, kTokFloat, kTokDouble, kTokChar, kTokUchar, kTokSword, kTokSdword,
};

// What Peek sees ahead. Other comes from the binary form alone, for a token number outside the
// known ones, and the Parser takes it as a fault.
enum class Next { End, OpenBrace, CloseBrace, Name, Template, Number, String, Separator, Guid, Other };

// The index found here becomes the record's kind, so the order of the name table has to match the
// kX constants. A result of -1 makes the Parser skip the object.
int32_t TemplateOf(std::string_view name) {
  for (int32_t t = 0; t < kXTemplateCount; ++t) {
    const char* n = kTemplateNames[t];
    size_t len = std::strlen(n);
    if (len != name.size()) continue;
    // Setting bit 0x20 folds ASCII case, so "MESH" and "mesh" both find "Mesh". The lengths were
    // compared first, which keeps "Mesh" from matching the start of "MeshFace".
    size_t i = 0;
    while (i < len && (name[i] | 0x20) == (n[i] | 0x20)) ++i;
    if (i == len) return t;
  }
  return -1;
}

// These characters end a name even without a space, so "Mesh{" splits into "Mesh" and a brace.
bool IsTextSpecial(uint8_t c) { return c == '{' || c == '}' || c == ';' || c == ',' || c == '"' || c == '<'; }
// The point is left out because integers stop at it; Peek and Float test for it themselves.
bool IsNumberChar(uint8_t c) { return (c >= '0' && c <= '9') || c == '+' || c == '-'; }

// A cursor over bytes it does not own, which must outlive it. Reads of a text value also take the
// separators after it, so callers need not look for them. In binary form an open number list is
// state that lasts across calls: its numbers may serve several members in turn.
class Reader {
 public:
  Reader(const uint8_t* p, size_t size, bool binary, int32_t floatBits)
      : p_(p), size_(size), binary_(binary), floatBytes_(floatBits == 64 ? 8 : 4) {}

  // Relies on at_ staying at or below size_, as otherwise the unsigned difference would wrap.
  // Every move of the cursor checks the bytes first.
  size_t Left() const { return size_ - at_; }
  // The fewest bytes a number takes, for believing counts.
  size_t NumberBytes() const { return binary_ ? 4 : 1; }
  // Testing the count alone first keeps the product small. With 100 binary bytes left, 8 triples
  // pass (24 numbers against 25) and 10 triples fail (30 against 25).
  bool CountFits(uint64_t count, uint64_t numbersEach) const {
    return count <= Left() && count * numbersEach <= Left() / NumberBytes();
  }

  // Takes no token, though in text it moves the cursor over spaces and comments. Callers may
  // therefore peek repeatedly and get the same answer.
  Next Peek() {
    if (binary_) {
      // Inside a list the next bytes are raw values, and reading them as a token would misjudge
      // them.
      if (listLeft_ > 0) return Next::Number;
      uint16_t t;
      if (!PeekToken(t)) return Next::End;
      switch (t) {
        case kTokName: return Next::Name;
        case kTokString: return Next::String;
        case kTokInteger: case kTokIntegerList: case kTokFloatList: return Next::Number;
        case kTokGuid: return Next::Guid;
        case kTokOpenBrace: return Next::OpenBrace;
        case kTokCloseBrace: return Next::CloseBrace;
        case kTokComma: case kTokSemicolon: return Next::Separator;
        case kTokTemplate: return Next::Template;
        default: return t >= kTokWord && t <= kTokSdword ? Next::Number : Next::Other;
      }
    }
    SkipSpace();
    if (at_ >= size_) return Next::End;
    uint8_t c = p_[at_];
    if (c == '{') return Next::OpenBrace;
    if (c == '}') return Next::CloseBrace;
    if (c == ';' || c == ',') return Next::Separator;
    if (c == '"') return Next::String;
    if (c == '<') return Next::Guid;
    // A name such as "3box" also lands here; ObjectName allows for that.
    if (IsNumberChar(c) || c == '.') return Next::Number;
    size_t end = RunEnd();
    std::string_view word(reinterpret_cast<const char*>(p_ + at_), end - at_);
    return TemplateOf(word) == kXTemplateDeclaration ? Next::Template : Next::Name;
  }

  // A mismatch leaves the cursor in place in text, but in binary the token is already consumed.
  // Callers either peek first or give up on false.
  bool Brace(bool open) {
    if (binary_) {
      uint16_t t;
      if (listLeft_ > 0 || !ReadToken(t)) return false;
      return t == (open ? kTokOpenBrace : kTokCloseBrace);
    }
    SkipSpace();
    if (at_ >= size_ || p_[at_] != (open ? '{' : '}')) return false;
    ++at_;
    return true;
  }

  // Names and the template keyword.
  bool Name(std::string& out) {
    if (binary_) {
      uint16_t t;
      if (listLeft_ > 0 || !ReadToken(t)) return false;
      if (t == kTokTemplate) return out = "template", true;
      return t == kTokName && Counted(out);
    }
    SkipSpace();
    size_t end = RunEnd();
    if (end == at_) return false;
    out.assign(reinterpret_cast<const char*>(p_ + at_), end - at_);
    at_ = end;
    return true;
  }

  // The optional name of a data object before its brace (in text also one
  // that starts like a number).
  bool ObjectName(std::string& out) {
    // With no name ahead this succeeds and leaves `out` as it was.
    Next n = Peek();
    if (n == Next::Name || (n == Next::Number && !binary_)) return Name(out);
    return true;
  }

  // Text strings have no escapes: the next quote ends them and backslashes stay as they are, which
  // suits file paths. Without a closing quote the read fails and the cursor stays at the opening
  // one.
  bool String(std::string& out) {
    if (binary_) {
      uint16_t t;
      if (listLeft_ > 0 || !ReadToken(t) || t != kTokString || !Counted(out)) return false;
      Separators();
      return true;
    }
    SkipSpace();
    if (at_ >= size_ || p_[at_] != '"') return false;
    const void* close = std::memchr(p_ + at_ + 1, '"', size_ - at_ - 1);
    if (!close) return false;
    size_t end = size_t(static_cast<const uint8_t*>(close) - p_);
    out.assign(reinterpret_cast<const char*>(p_ + at_ + 1), end - at_ - 1);
    at_ = end + 1;
    Separators();
    return true;
  }

  // Values that do not fit, negative ones included, become UINT32_MAX instead of failing. As a
  // face index, -1 thus ends up beyond the vertices and Faces turns it into 0.
  bool Integer(uint32_t& out) {
    if (binary_) {
      double v;
      if (!BinaryNumber(v, false)) return false;
      // Converting a double outside the range of uint32_t is undefined, hence the test first. NaN
      // fails both comparisons and gives UINT32_MAX; 2.7 gives 2.
      out = v >= 0 && v < 4294967296.0 ? uint32_t(v) : UINT32_MAX;
      return true;
    }
    SkipSpace();
    size_t end = at_;
    while (end < size_ && IsNumberChar(p_[end])) ++end;
    const char* from = reinterpret_cast<const char*>(p_ + at_);
    const char* to = reinterpret_cast<const char*>(p_ + end);
    // std::from_chars does not accept a leading plus.
    if (from < to && *from == '+') ++from;
    int64_t v = 0;
    auto r = std::from_chars(from, to, v);
    // Too many digits for 64 bits still count as a number; the clamp below turns it into
    // UINT32_MAX.
    if (r.ec == std::errc::result_out_of_range) v = INT64_MAX;
    else if (r.ec != std::errc() || r.ptr == reinterpret_cast<const char*>(p_ + at_)) return false;
    at_ = end;
    out = v >= 0 && v <= int64_t(UINT32_MAX) ? uint32_t(v) : UINT32_MAX;
    Separators();
    return true;
  }

  bool Float(float& out) {
    if (binary_) {
      double v;
      if (!BinaryNumber(v, true)) return false;
      out = float(v);
      return true;
    }
    SkipSpace();
    size_t end = at_;
    while (end < size_) {
      uint8_t c = p_[end];
      // An exponent letter counts only after the first character, so a word starting with "e" is
      // not taken for a number.
      if (IsNumberChar(c) || c == '.' || ((c == 'e' || c == 'E') && end > at_)) ++end;
      else break;
    }
    const char* from = reinterpret_cast<const char*>(p_ + at_);
    const char* to = reinterpret_cast<const char*>(p_ + end);
    if (from < to && *from == '+') ++from;
    float v = 0;
    auto r = std::from_chars(from, to, v);
    // Both overflow and underflow report this error, so 1e99 and 1e-99 read as 0 and the object
    // survives.
    if (r.ec == std::errc::result_out_of_range) v = 0;
    else if (r.ec != std::errc()) return false;
    at_ = end;
    out = v;
    Separators();
    return true;
  }

  // Takes any run of commas and semicolons, or none, so "1;;," and "1" read alike. Where
  // separators stand is not checked.
  void Separators() {
    if (binary_) {
      uint16_t t;
      while (listLeft_ == 0 && PeekToken(t) && (t == kTokComma || t == kTokSemicolon)) at_ += 2;
      return;
    }
    for (;;) {
      // Spaces and comments may stand between separators, so they are skipped before each look.
      SkipSpace();
      if (at_ < size_ && (p_[at_] == ';' || p_[at_] == ',')) ++at_;
      else return;
    }
  }

  void Guid() {
    if (binary_) {
      uint16_t t;
      // The token takes 2 bytes and the id 16. If there is no id the cursor stays, as ids are
      // optional.
      if (listLeft_ == 0 && PeekToken(t) && t == kTokGuid && Left() >= 18) at_ += 18;
      return;
    }
    SkipSpace();
    if (at_ >= size_ || p_[at_] != '<') return;
    const void* close = std::memchr(p_ + at_, '>', size_ - at_);
    // An id that is not closed swallows the rest, and the next Peek reports the end.
    at_ = close ? size_t(static_cast<const uint8_t*>(close) - p_) + 1 : size_;
  }

  // One token of any kind; false at the end or on bytes that are none.
  bool SkipToken() {
    if (binary_) {
      if (listLeft_ > 0) {
        // An open list is dropped in one step, however many numbers remain. The product is 64-bit
        // so that a large count cannot wrap.
        uint64_t bytes = uint64_t(listLeft_) * (listFloat_ ? floatBytes_ : 4);
        listLeft_ = 0;
        if (bytes > Left()) return at_ = size_, false;
        at_ += size_t(bytes);
        return true;
      }
      uint16_t t;
      if (!ReadToken(t)) return false;
      uint32_t n;
      switch (t) {
        // Skip(4) proves that the length is there and then Read32 looks back at it. A name of 4
        // letters moves the cursor 2 + 4 + 4 bytes in all.
        case kTokName: case kTokString: return Skip(4) && Read32(n, at_ - 4) && Skip(n);
        case kTokInteger: return Skip(4);
        case kTokGuid: return Skip(16);
        case kTokIntegerList: case kTokFloatList:
          if (!Skip(4) || !Read32(n, at_ - 4)) return false;
          return Skip(uint64_t(n) * (t == kTokFloatList ? floatBytes_ : 4));
        default:
          // Punctuation and the keywords of template declarations.
          return (t >= kTokOpenBrace && t <= kTokSemicolon) || t == kTokTemplate || (t >= kTokWord && t <= 52);
      }
    }
    SkipSpace();
    if (at_ >= size_) return false;
    uint8_t c = p_[at_];
    if (c == '"') {
      const void* close = std::memchr(p_ + at_ + 1, '"', size_ - at_ - 1);
      at_ = close ? size_t(static_cast<const uint8_t*>(close) - p_) + 1 : size_;
      return close != nullptr;
    }
    if (c == '<') return Guid(), true;
    if (IsTextSpecial(c)) return ++at_, true;
    // At least one character is taken here, because spaces, comments and special characters were
    // handled above. Loops over SkipToken depend on that progress.
    at_ = RunEnd();
    return true;
  }

  // After an opening brace: through its closing brace.
  bool SkipBlock() {
    // Starts at 1 for the brace the caller has taken. In "a { b } c }" the depth goes 2, 1, 0.
    // Braces inside strings or comments do not count, since whole tokens are skipped. Nesting
    // costs no stack here.
    int64_t depth = 1;
    for (;;) {
      Next n = Peek();
      // Moving to the end makes later reads stop too, instead of resuming at a doubtful place.
      if (n == Next::End || n == Next::Other) return at_ = size_, false;
      if (n == Next::OpenBrace) ++depth;
      if (n == Next::CloseBrace && --depth == 0) return Brace(false);
      if (!SkipToken()) return at_ = size_, false;
    }
  }

  // Whatever is left of an open binary list.
  void DropList() {
    if (listLeft_ > 0) SkipToken();
  }

 private:
  void SkipSpace() {
    while (at_ < size_) {
      uint8_t c = p_[at_];
      // All control characters, zero bytes included, count as space.
      if (c <= 32) {
        ++at_;
      } else if (c == '#' || (c == '/' && at_ + 1 < size_ && p_[at_ + 1] == '/')) {
        const void* nl = std::memchr(p_ + at_, '\n', size_ - at_);
        at_ = nl ? size_t(static_cast<const uint8_t*>(nl) - p_) + 1 : size_;
      } else {
        return;
      }
    }
  }
  // Stops where SkipSpace would see a comment, so "Mesh//x" gives "Mesh", while a single slash
  // stays part of the word. An empty run means a special character or the end.
  size_t RunEnd() const {
    size_t end = at_;
    while (end < size_ && p_[end] > 32 && !IsTextSpecial(p_[end]) && p_[end] != '#' &&
           !(p_[end] == '/' && end + 1 < size_ && p_[end + 1] == '/'))
      ++end;
    return end;
  }

  // Takes 64 bits so that list sizes arrive uncut. Too few bytes left moves the cursor to the end.
  bool Skip(uint64_t n) {
    if (n > Left()) return at_ = size_, false;
    at_ += size_t(n);
    return true;
  }
  // Reads little-endian at a given place and leaves the cursor alone.
  bool Read32(uint32_t& v, size_t at) const {
    if (at + 4 > size_) return false;
    v = uint32_t(p_[at]) | uint32_t(p_[at + 1]) << 8 | uint32_t(p_[at + 2]) << 16 | uint32_t(p_[at + 3]) << 24;
    return true;
  }
  bool PeekToken(uint16_t& t) const {
    // A single odd byte at the end counts as the end of the content.
    if (Left() < 2) return false;
    t = uint16_t(p_[at_] | p_[at_ + 1] << 8);
    return true;
  }
  bool ReadToken(uint16_t& t) {
    if (!PeekToken(t)) return false;
    at_ += 2;
    return true;
  }
  bool Counted(std::string& out) {
    uint32_t n;
    // The order matters: once Read32 succeeds at least 4 bytes are left, so the subtraction cannot
    // wrap.
    if (!Read32(n, at_) || n > Left() - 4) return false;
    out.assign(reinterpret_cast<const char*>(p_ + at_ + 4), n);
    at_ += 4 + size_t(n);
    return true;
  }
  bool Value(double& v, int bytes, bool isFloat, bool isSigned) {
    if (Left() < size_t(bytes)) return false;
    uint64_t raw = 0;
    // Assembled byte by byte, lowest first, so neither alignment nor the machine's byte order
    // matters.
    for (int i = 0; i < bytes; ++i) raw |= uint64_t(p_[at_ + size_t(i)]) << (8 * i);
    at_ += size_t(bytes);
    if (isFloat && bytes == 4) {
      float f;
      uint32_t r32 = uint32_t(raw);
      std::memcpy(&f, &r32, 4);
      v = f;
    } else if (isFloat) {
      std::memcpy(&v, &raw, 8);
    } else if (isSigned) {
      // Shifting up and back down copies the sign bit: the byte 0xFE, with a shift of 56, becomes
      // -2.
      int shift = 64 - 8 * bytes;
      v = double(int64_t(raw << shift) >> shift);
    } else {
      v = double(raw);
    }
    return true;
  }
  // Walks over separators and list heads until a number is at hand. The token decides how the
  // bytes are read, not the caller, so integers may stand where floats are expected and the
  // reverse.
  bool BinaryNumber(double& v, bool wantFloat) {
    (void)wantFloat;
    while (listLeft_ == 0) {
      uint16_t t;
      if (!ReadToken(t)) return false;
      switch (t) {
        case kTokComma: case kTokSemicolon: continue;
        case kTokInteger: return Value(v, 4, false, false);
        case kTokIntegerList: case kTokFloatList: {
          uint32_t n;
          if (!Read32(n, at_)) return false;
          at_ += 4;
          listFloat_ = t == kTokFloatList;
          // The whole list is checked once, on opening, so its values cannot run out of bytes
          // later.
          if (uint64_t(n) * (listFloat_ ? floatBytes_ : 4) > Left()) return at_ = size_, false;
          // An empty list leaves this at 0, and the loop goes on to the next token.
          listLeft_ = n;
          continue;
        }
        case kTokWord: return Value(v, 2, false, false);
        case kTokDword: return Value(v, 4, false, false);
        case kTokFloat: return Value(v, 4, true, false);
        case kTokDouble: return Value(v, 8, true, false);
        case kTokChar: return Value(v, 1, false, true);
        case kTokUchar: return Value(v, 1, false, false);
        case kTokSword: return Value(v, 2, false, true);
        case kTokSdword: return Value(v, 4, false, true);
        // The token is put back, so that the skipping after a failed member still sees a brace and
        // counts it.
        default: at_ -= 2; return false;
      }
    }
    --listLeft_;
    return listFloat_ ? Value(v, floatBytes_, true, false) : Value(v, 4, false, false);
  }

  const uint8_t* p_;
  size_t size_;
  size_t at_ = 0;
  bool binary_;
  // Size of the numbers in float lists only; the single float and double tokens have fixed sizes
  // of 4 and 8.
  int floatBytes_;
  // While this is above 0 the cursor stands on list values, and no token may be read.
  uint32_t listLeft_ = 0;
  bool listFloat_ = false;
};

// Objects and Object call each other down the tree. Records are reached by index across those
// calls, because adding children may move the vector's storage.
class Parser {
 public:
  Parser(Reader& r, std::vector<XRecord>& records) : r_(r), records_(records) {}

  // The objects up to the end (top level) or the closing brace; false on
  // a fault.
  bool Objects(int32_t parent, int32_t depth) {
    std::string word;
    for (;;) {
      switch (r_.Peek()) {
        // The end is right at the top level, where parent is -1, but inside an object it means a
        // missing closing brace.
        case Next::End: return parent < 0;
        case Next::Other: return false;
        case Next::CloseBrace:
          if (parent < 0) return false;
          r_.Brace(false);
          r_.Separators();
          return true;
        case Next::OpenBrace:
          // A bare brace can only be a reference to another object, and that needs a parent to
          // hang from.
          if (parent < 0 || !Reference(parent)) return false;
          break;
        case Next::Template:
          // The first call takes the keyword, the second the template's name. Declarations are
          // skipped because the member layouts are fixed in Members.
          r_.Name(word);
          r_.Name(word);  // its name
          if (!r_.Brace(true) || !r_.SkipBlock()) return false;
          break;
        case Next::Name: {
          if (!r_.Name(word)) return false;
          int32_t t = TemplateOf(word);
          if (t < 0) {
            if (!r_.ObjectName(word)) return false;
            // An object of unknown template is passed over with all it contains and leaves no
            // record. A stray word without a brace is simply ignored.
            if (r_.Peek() == Next::OpenBrace && (!r_.Brace(true) || !r_.SkipBlock())) return false;
          } else {
            // The limit bounds the recursion: top objects have depth 1, and one deeper than
            // kXMaxDepth stops the parse.
            if (depth >= kXMaxDepth || !Object(t, parent, depth + 1)) return false;
          }
          break;
        }
        default:
          // Loose numbers, strings, ids and separators are passed over, so members beyond those
          // Members reads do no harm.
          if (!r_.SkipToken()) return false;
      }
    }
  }

 private:
  bool Reference(int32_t parent) {
    r_.Brace(true);
    XRecord rec{};
    rec.kind = kXReference;
    rec.parent = parent;
    if (r_.Peek() == Next::Name && !r_.Name(rec.name)) return false;
    r_.Guid();
    if (r_.Peek() != Next::CloseBrace) return r_.SkipBlock();  // not a reference after all
    r_.Brace(false);
    r_.Separators();
    // A reference has no children, so its range ends right after itself.
    rec.end = int32_t(records_.size()) + 1;
    records_.push_back(std::move(rec));
    return true;
  }

  bool Object(int32_t kind, int32_t parent, int32_t depth) {
    XRecord rec{};
    rec.kind = kind;
    rec.parent = parent;
    if (!r_.ObjectName(rec.name) || !r_.Brace(true)) return false;
    r_.Guid();
    // Depends on the order of kinds: everything after kXFrame in the name table is skipped without
    // a record.
    if (kind > kXFrame) return r_.SkipBlock();  // animations, patches, skinning
    int32_t index = int32_t(records_.size());
    records_.push_back(std::move(rec));
    // Members adds no records, so the reference passed to it stays valid. Frames have no members
    // of their own, only child objects.
    if (kind != kXFrame && !Members(records_[size_t(index)])) {
      // The record stays in the list with whatever was read, so users must check the kind before
      // trusting its counts. Its child objects are skipped with the rest of the block.
      records_[size_t(index)].kind = kXBroken;
      r_.DropList();
      // Whatever the members left, up to the object's end.
      records_[size_t(index)].end = int32_t(records_.size());
      return r_.SkipBlock();
    }
    r_.DropList();
    bool ok = Objects(index, depth);
    // Set even when the children failed, so that the range is right for the records kept.
    records_[size_t(index)].end = int32_t(records_.size());
    return ok;
  }

  bool Floats(XRecord& rec, int n) {
    for (int i = 0; i < n; ++i)
      if (!r_.Float(rec.values[i])) return false;
    return true;
  }
  bool Ints(XRecord& rec, int n) {
    for (int i = 0; i < n; ++i) {
      uint32_t v;
      if (!r_.Integer(v)) return false;
      // Kept as float, so integers above 2^24 may be rounded.
      rec.values[i] = float(v);
    }
    return true;
  }
  bool FloatList(std::vector<float>& out, uint32_t count, int each) {
    // Must come before the resize, or a false count could ask for a huge allocation.
    if (!r_.CountFits(count, uint64_t(each))) return false;
    out.resize(size_t(count) * size_t(each));
    for (float& f : out)
      if (!r_.Float(f)) return false;
    return true;
  }
  // Faces: a vertex count and its indices each, as triangle fans; indices
  // at or beyond `vertices` become 0.
  bool Faces(XRecord& rec, uint32_t vertices, bool keepFaces) {
    uint32_t faces;
    if (!r_.Integer(faces) || !r_.CountFits(faces, 1)) return false;
    // Three indices a face when the bytes could hold them (claims are cheap).
    size_t room = r_.Left() / r_.NumberBytes();
    // With 1000 text bytes left and 500 faces claimed, this reserves 1000 indices, not 1500. The
    // vector can still grow.
    rec.indices.reserve(std::min(size_t(faces) * 3, room));
    if (keepFaces) rec.triangleFaces.reserve(std::min(size_t(faces), room));
    for (uint32_t f = 0; f < faces; ++f) {
      uint32_t n, first = 0, previous = 0;
      if (!r_.Integer(n) || !r_.CountFits(n, 1)) return false;
      for (uint32_t k = 0; k < n; ++k) {
        uint32_t i;
        if (!r_.Integer(i)) return false;
        if (i >= vertices) i = 0;
        if (k == 0) first = i;
        if (k >= 2) {
          // Corners 0, 1, 2, 3 give the triangles 0 1 2 and 0 2 3. A face with fewer than three
          // corners gives none.
          rec.indices.insert(rec.indices.end(), {first, previous, i});
          // One entry per triangle, holding the face's number in the file. Faces without triangles
          // still use up a number, so later ones keep theirs.
          if (keepFaces) rec.triangleFaces.push_back(f);
        }
        previous = i;
      }
    }
    return true;
  }

  // Reads only the fixed members of a template; objects nested after them are left to Objects.
  // False makes the caller mark the record broken.
  bool Members(XRecord& rec) {
    uint32_t n;
    switch (rec.kind) {
      case kXHeader: return Ints(rec, 3);
      case kXVector: case kXColorRGB: return Floats(rec, 3);
      case kXCoords2d: return Floats(rec, 2);
      case kXQuaternion: case kXColorRGBA: return Floats(rec, 4);
      case kXMatrix4x4: case kXFrameTransformMatrix: return Floats(rec, 16);
      case kXIndexedColor: {
        if (!r_.Integer(n)) return false;
        rec.values[0] = float(n);
        for (int i = 1; i < 5; ++i)
          if (!r_.Float(rec.values[i])) return false;
        return true;
      }
      case kXBoolean: return Ints(rec, 1);
      case kXBoolean2d: return Ints(rec, 2);
      case kXMaterial: return Floats(rec, 11);
      case kXTextureFilename: return r_.String(rec.name);
      case kXMeshFace: case kXMeshFaceWraps: {
        if (!r_.Integer(n) || !r_.CountFits(n, 1)) return false;
        rec.indices.resize(n);
        for (uint32_t& i : rec.indices)
          if (!r_.Integer(i)) return false;
        return true;
      }
      case kXMeshTextureCoords:
        if (!r_.Integer(n)) return false;
        rec.count = n;
        return FloatList(rec.floats, n, 2);
      // Five numbers each: the vertex index, kept as a float, then four colour parts.
      case kXMeshVertexColors:
        if (!r_.Integer(n)) return false;
        rec.count = n;
        return FloatList(rec.floats, n, 5);
      case kXMeshMaterialList: {
        uint32_t faces;
        // The first number, the count of materials, is only stored; the second sizes the list, one
        // material index per face.
        if (!r_.Integer(rec.count) || !r_.Integer(faces) || !r_.CountFits(faces, 1)) return false;
        rec.indices.resize(faces);
        for (uint32_t& i : rec.indices)
          if (!r_.Integer(i)) return false;
        return true;
      }
      case kXMeshNormals: case kXMesh:
        if (!r_.Integer(n)) return false;
        rec.count = n;
        // Normals have the same layout as a mesh, and their faces index the normals, so n bounds
        // the indices in both cases. Only a mesh keeps the face numbers.
        return FloatList(rec.floats, n, 3) && Faces(rec, n, rec.kind == kXMesh);
      default: return true;
    }
  }

  Reader& r_;
  std::vector<XRecord>& records_;
};

// Fixed-width decimal: "03" gives 3. On false `out` may hold a partial value.
bool Digits(const uint8_t* p, int n, int32_t& out) {
  out = 0;
  for (int i = 0; i < n; ++i) {
    if (p[i] < '0' || p[i] > '9') return false;
    out = out * 10 + (p[i] - '0');
  }
  return true;
}

}  // namespace

// Faults are reported through out.complete, and the records read before them stay usable. Without
// a recognised header the content is read from byte 0 with the defaults of XParse.
void ParseXFile(const uint8_t* data, size_t size, XParse& out) {
  out = XParse();
  size_t start = 0;
  bool zip = false;
  int32_t major, minor;
  // In "xof 0303txt 0032" the version is 3 and 3, the form text, the float size 32 bits, and the
  // content starts at byte 16.
  if (size >= 16 && std::memcmp(data, "xof", 3) == 0 && Digits(data + 4, 2, major) && Digits(data + 6, 2, minor)) {
    std::string_view format(reinterpret_cast<const char*>(data + 8), 4);
    size_t sizeAt = 12;
    bool known = true, binary = false;
    if (format == "txt ") binary = false;
    else if (format == "bin ") binary = true;
    else if (format == "tzip") zip = true;
    else if (format == "bzip") binary = zip = true;
    else if (format == "com ") binary = true, sizeAt = 16;  // four letters name the compression
    else known = false;
    std::string_view bits;
    // The 16 bytes checked above do not cover the float size when it stands at 16, so the length
    // is tested again.
    if (known && size >= sizeAt + 4) bits = std::string_view(reinterpret_cast<const char*>(data + sizeAt), 4);
    if (bits == "0032" || bits == "0064") {
      out.binary = binary;
      out.floatBits = bits == "0064" ? 64 : 32;
      out.major = major, out.minor = minor;
      out.compressed = zip;
      start = sizeAt + 4;
    } else {
      // An unknown float size voids the whole header, so the content must not be inflated either.
      zip = false;
    }
  }
  // The Reader points into this buffer, so it has to live until parsing is done.
  std::vector<uint8_t> inflated;
  const uint8_t* content = data + start;
  size_t length = size - start;
  bool whole = true;
  if (zip) {
    // After a failure the part already inflated is still parsed.
    whole = InflateMsZip(content, length, inflated);
    content = inflated.data();
    length = inflated.size();
  }
  Reader reader(content, length, out.binary, out.floatBits);
  Parser parser(reader, out.records);
  // Objects stands first so that it runs even when inflating failed; with the operands swapped,
  // nothing would be read then.
  out.complete = parser.Objects(-1, 0) && whole;
}

}  // namespace tobik
