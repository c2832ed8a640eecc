// Fonts through fontconfig (finding a face) and FreeType (hinted one-bit
// glyphs). Positions are kept in 1/64 pixel, the turn in 16.16 fixed point,
// so that every backend and every tool that follows these steps sets the
// same pixels.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/common/lazy_library.h"
#include "platform/platform_fonts.h"

namespace tobik {

namespace {

// FreeType and fontconfig are bound when a program first draws text.
#define TOBIK_FREETYPE_FUNCTIONS(X) X(FT_Done_Face) X(FT_Done_FreeType) X(FT_Get_Sfnt_Table) X(FT_Init_FreeType) X(FT_Load_Char) X(FT_New_Face) X(FT_Outline_Transform) X(FT_Outline_Translate) X(FT_Render_Glyph) X(FT_Set_Char_Size)
#define TOBIK_FONTCONFIG_FUNCTIONS(X) X(FcConfigSubstitute) X(FcDefaultSubstitute) X(FcFini) X(FcFontMatch) X(FcInit) X(FcPatternAddBool) X(FcPatternAddInteger) X(FcPatternAddString) X(FcPatternCreate) X(FcPatternDestroy) X(FcPatternGetInteger) X(FcPatternGetString)
struct FreeTypeApi {
  TOBIK_FREETYPE_FUNCTIONS(TOBIK_LAZY_POINTER)
};
struct FontconfigApi {
  TOBIK_FONTCONFIG_FUNCTIONS(TOBIK_LAZY_POINTER)
};

const FreeTypeApi* Ft() {
  return BindLazily<FreeTypeApi>({"libfreetype.so.6"}, [](FreeTypeApi& api, LazyBinder& binder) {
    TOBIK_FREETYPE_FUNCTIONS(TOBIK_LAZY_BIND)
  });
}

const FontconfigApi* Fc() {
  return BindLazily<FontconfigApi>({"libfontconfig.so.1"}, [](FontconfigApi& api, LazyBinder& binder) {
    TOBIK_FONTCONFIG_FUNCTIONS(TOBIK_LAZY_BIND)
  });
}

// One FreeType instance shared by the open fonts. StartLibrary makes it and
// PlatformReleaseFontLibraries ends it.
FT_Library Library = nullptr;
bool FontconfigReady = false;

// The families programs name, served by metric-compatible faces.
struct FamilyAlias {
  const char* name;
  const char* face;
};
constexpr FamilyAlias kFamilyAliases[] = {
    {"Arial", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Impact", "Liberation Sans Narrow"},
};

// Glyph images kept per font up to this many bytes; beyond it glyphs are
// drawn each time.
constexpr size_t kGlyphCacheBytes = size_t(8) << 20;

// a * b / 65536, rounded half away from zero, as FreeType's FT_MulFix.
int64_t MulFix(int64_t a, int64_t b) {
  // The sign is taken off before the shift so that halves round alike on both sides: 3 * 32768 is
  // 1.5 and gives 2, -3 * 32768 gives -2, where shifting the negative product directly would give
  // -1.
  int64_t p = a * b;
  return p < 0 ? -((-p + 0x8000) >> 16) : (p + 0x8000) >> 16;
}

bool StartLibrary() {
  if (!Ft()) return false;
  // Called for each font opened: what has started is left alone, what failed is tried again.
  if (!Library && Ft()->FT_Init_FreeType(&Library) != 0) Library = nullptr;
  // Without fontconfig, no family is found by name and the fallback serves.
  if (!FontconfigReady) FontconfigReady = Fc() && Fc()->FcInit() != FcFalse;
  return Library != nullptr;
}

// The file and face index fontconfig matches best; false when it has none.
bool MatchFace(const char* family, bool bold, bool italic, std::string& file, int& index) {
  if (!FontconfigReady) return false;
  FcPattern* pattern = Fc()->FcPatternCreate();
  if (!pattern) return false;
  Fc()->FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  Fc()->FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  Fc()->FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  Fc()->FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Both substitutions must come before the match: the first applies the configured rules to the
  // family, the second fills in what the pattern leaves unset.
  Fc()->FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  Fc()->FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = Fc()->FcFontMatch(nullptr, pattern, &result);
  Fc()->FcPatternDestroy(pattern);
  if (!match) return false;
  FcChar8* path = nullptr;
  bool found = Fc()->FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path;
  if (found) {
    // The path belongs to the match, so it is copied before the match is destroyed.
    file = reinterpret_cast<const char*>(path);
    // The index picks the face within a file that holds several.
    if (Fc()->FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  }
  Fc()->FcPatternDestroy(match);
  return found;
}

// What is remembered of a character. Without imageKept only the advance counts, and
// PlatformDrawText renders the glyph each time.
struct Glyph {
  int64_t advance = 0;  // 1/64 pixel along the baseline
  bool imageKept = false;
  // left and top place the image relative to the pen, top counted upwards; pitch is bytes per row
  // and never negative here, as GlyphOf stores the rows top down.
  int32_t left = 0, top = 0, width = 0, rows = 0, pitch = 0;
  std::vector<uint8_t> image;
};

}  // namespace

struct PlatformFont {
  FT_Face face = nullptr;
  std::string file;
  int32_t cellHeight = 0;
  int32_t escapement = 0;
  int64_t cosine = 65536, sine = 0;  // 16.16
  FT_Matrix turn{};
  PlatformFontMetrics metrics{};
  int64_t reach = 0;  // pixels around the pen within which a glyph may set bits
  std::unordered_map<char16_t, Glyph> glyphs;
  size_t keptBytes = 0;
};

namespace {

bool LoadOutline(PlatformFont* f, char16_t c) {
  // Hinted for one-bit rendering. The result lands in the face's single glyph slot and replaces
  // what the previous load left there.
  return Ft()->FT_Load_Char(f->face, c, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) == 0;
}

// The entry is made before the load, so a character that fails to load is not tried again here and
// keeps an advance of 0. The reference outlives later insertions, since an unordered_map does not
// move its elements.
Glyph& GlyphOf(PlatformFont* f, char16_t c) {
  auto [it, fresh] = f->glyphs.try_emplace(c);
  Glyph& g = it->second;
  if (!fresh) return g;
  if (!LoadOutline(f, c)) return g;
  FT_GlyphSlot slot = f->face->glyph;
  g.advance = slot->advance.x;
  // A turned font keeps advances only; its outlines are turned and rendered at each draw.
  if (f->escapement != 0 || Ft()->FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return g;
  const FT_Bitmap& b = slot->bitmap;
  size_t bytes = size_t(std::abs(b.pitch)) * b.rows;
  if (f->keptBytes + bytes > kGlyphCacheBytes || b.pixel_mode != FT_PIXEL_MODE_MONO) return g;
  g.left = slot->bitmap_left, g.top = slot->bitmap_top;
  g.width = int32_t(b.width), g.rows = int32_t(b.rows), g.pitch = std::abs(b.pitch);
  g.image.resize(bytes);
  for (int32_t r = 0; r < g.rows; ++r) {
    // A negative pitch means the rows are stored bottom up, so row 0 is then read from the last
    // one.
    const uint8_t* src = b.pitch >= 0 ? b.buffer + size_t(r) * b.pitch : b.buffer + size_t(g.rows - 1 - r) * -b.pitch;
    std::memcpy(&g.image[size_t(r) * g.pitch], src, size_t(g.pitch));
  }
  g.imageKept = true;
  f->keptBytes += bytes;
  return g;
}

// Clears the mask's bits under the set bits of a one-bit image whose top
// left pixel lands on (x, y).
void Stamp(const PlatformMask& m, const uint8_t* image, int32_t width, int32_t rows, int32_t pitch, int64_t x,
           int64_t y, PlatformRows& touched) {
  // Clips the image to the mask: with y = -3 the first three rows are skipped, and with x four
  // short of the mask's width only columns 0 to 3 remain.
  int64_t r0 = std::max<int64_t>(0, -y), r1 = std::min<int64_t>(rows, int64_t(m.height) - y);
  int64_t c0 = std::max<int64_t>(0, -x), c1 = std::min<int64_t>(width, int64_t(m.width) - x);
  if (r0 >= r1 || c0 >= c1) return;
  for (int64_t r = r0; r < r1; ++r) {
    const uint8_t* src = image + size_t(r) * size_t(pitch);
    uint8_t* dst = m.bits + size_t(y + r) * size_t(m.stride);
    for (int64_t c = c0; c < c1; ++c)
      if (src[c >> 3] & (0x80 >> (c & 7))) {
        int64_t col = x + c;
        // The leftmost pixel is the top bit of its byte: column 10 is bit 0x20 of byte 1.
        dst[col >> 3] &= uint8_t(~(0x80 >> (col & 7)));
      }
  }
  // top >= bottom means nothing touched yet. Such a range is replaced, since widening it would
  // draw in rows never written.
  if (touched.top >= touched.bottom) touched = {int32_t(y + r0), int32_t(y + r1)};
  touched.top = std::min(touched.top, int32_t(y + r0));
  touched.bottom = std::max(touched.bottom, int32_t(y + r1));
}

// A stroke along the baseline from the origin (1/64 pixel, rows down),
// `length` pixels long, its rows `top` to `top + rows` below the baseline,
// turned with the font: every pixel whose centre lies inside.
void Stroke(const PlatformFont* f, int64_t ox, int64_t oy, int64_t length, int32_t top, int32_t rows,
            const PlatformMask& m, PlatformRows& touched) {
  if (length <= 0 || rows <= 0) return;
  double c = double(f->cosine) / 65536, s = double(f->sine) / 65536;
  double x0 = double(ox) / 64, y0 = double(oy) / 64;
  // Corners (u along the baseline, v down from it).
  double us[2] = {0, double(length)}, vs[2] = {double(top), double(top) + rows};
  double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
  for (double u : us)
    for (double v : vs) {
      double px = x0 + u * c + v * s, py = y0 - u * s + v * c;
      minX = std::min(minX, px), maxX = std::max(maxX, px), minY = std::min(minY, py), maxY = std::max(maxY, py);
    }
  // The turned rectangle's bounding box, cut to the mask. The limits just outside the mask are
  // applied before the cast, so distant corners stay small integers.
  int64_t cx0 = std::max<int64_t>(0, int64_t(std::floor(std::max(minX, -1.0))));
  int64_t cx1 = std::min<int64_t>(m.width, int64_t(std::ceil(std::min(maxX, double(m.width) + 1))));
  int64_t ry0 = std::max<int64_t>(0, int64_t(std::floor(std::max(minY, -1.0))));
  int64_t ry1 = std::min<int64_t>(m.height, int64_t(std::ceil(std::min(maxY, double(m.height) + 1))));
  for (int64_t y = ry0; y < ry1; ++y) {
    bool any = false;
    for (int64_t x = cx0; x < cx1; ++x) {
      double dx = double(x) + 0.5 - x0, dy = double(y) + 0.5 - y0;
      // Turns the pixel's centre back into baseline coordinates, the inverse of the corner formula
      // above. The ranges are half open, so an unturned stroke from a whole-pixel origin covers
      // exactly its rows: origin row 20, top 2 and one row set row 22 alone.
      double u = dx * c - dy * s, v = dx * s + dy * c;
      if (u >= 0 && u < us[1] && v >= vs[0] && v < vs[1]) {
        m.bits[size_t(y) * size_t(m.stride) + size_t(x >> 3)] &= uint8_t(~(0x80 >> (x & 7)));
        any = true;
      }
    }
    if (!any) continue;
    if (touched.top >= touched.bottom) touched = {int32_t(y), int32_t(y + 1)};
    touched.top = std::min(touched.top, int32_t(y));
    touched.bottom = std::max(touched.bottom, int32_t(y + 1));
  }
}

bool OpenFace(PlatformFont* f, const PlatformFontSpec& spec) {
  const char* family = spec.family && *spec.family ? spec.family : "sans-serif";
  // The loop goes on after a hit, so a face that was also a later name in the table would be
  // replaced again.
  for (const FamilyAlias& a : kFamilyAliases)
    if (strcasecmp(family, a.name) == 0) family = a.face;
  std::string file;
  int index = 0;
  // Fontconfig normally answers with its nearest face even for an unknown family; the second
  // attempt below serves when there is no match or its file does not open.
  if (MatchFace(family, spec.bold, spec.italic, file, index) && Ft()->FT_New_Face(Library, file.c_str(), index, &f->face) == 0) {
    f->file = file;
    return true;
  }
  f->face = nullptr;
  if (MatchFace("sans-serif", spec.bold, spec.italic, file, index) && Ft()->FT_New_Face(Library, file.c_str(), index, &f->face) == 0) {
    f->file = file;
    return true;
  }
  f->face = nullptr;
  return false;
}

}  // namespace

PlatformFont* PlatformOpenFont(const PlatformFontSpec& spec) {
  if (!StartLibrary()) return nullptr;
  auto* f = new PlatformFont;
  if (!OpenFace(f, spec)) {
    delete f;
    return nullptr;
  }
  FT_Face face = f->face;
  int64_t upem = face->units_per_EM > 0 ? face->units_per_EM : 2048;
  // FreeType gives the descender as negative below the baseline; desc is its size as a positive
  // number.
  int64_t asc = face->ascender, desc = -int64_t(face->descender);
  // Unusable heights are replaced by four fifths and one fifth of the em, which also keeps the
  // divisions below from a zero sum.
  if (asc <= 0 || desc < 0 || asc + desc <= 0) asc = upem * 4 / 5, desc = upem / 5;
  int64_t cell = std::clamp<int64_t>(spec.cellHeight, 1, kMaxFontCellHeight);
  f->cellHeight = int32_t(cell);
  // The cell spans ascent plus descent, but FreeType is sized by the em, so the height is scaled
  // by em / (asc + desc), in 1/64 pixel and rounded. A cell of 12 with an em of 1000 and asc +
  // desc of 1200 gives 640, or 10 pixels.
  int64_t height26 = std::max<int64_t>(1, (cell * 64 * upem * 2 + (asc + desc)) / (2 * (asc + desc)));
  int64_t width26 = 0;
  // A width of 0 tells FreeType to use the height for both. Otherwise the em is widened or
  // narrowed until the average character is as wide as asked, within 32 times the height.
  if (spec.averageWidth > 0) {
    auto* os2 = static_cast<TT_OS2*>(Ft()->FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    int64_t average = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : upem / 2;
    int64_t w = std::min<int64_t>(spec.averageWidth, cell * kMaxFontWidthPerHeight);
    width26 = std::clamp<int64_t>((w * 64 * upem * 2 + average) / (2 * average), 1, height26 * 32);
  }
  // At 72 dots per inch a point is a pixel, so the sizes are in 1/64 pixel.
  if (Ft()->FT_Set_Char_Size(face, FT_F26Dot6(width26), FT_F26Dot6(height26), 72, 72) != 0) {
    PlatformCloseFont(f);
    return nullptr;
  }
  // Tenths of a degree brought into 0 to 3599: -900 becomes 2700.
  f->escapement = ((spec.escapement % 3600) + 3600) % 3600;
  if (f->escapement != 0) {
    double a = f->escapement * (3.14159265358979323846 / 1800);
    f->cosine = std::lround(std::cos(a) * 65536), f->sine = std::lround(std::sin(a) * 65536);
  }
  // A counter-clockwise turn in FreeType's coordinates, where y goes up. The drawing code counts
  // rows downwards and so subtracts the sine part.
  f->turn = {FT_Fixed(f->cosine), FT_Fixed(-f->sine), FT_Fixed(f->sine), FT_Fixed(f->cosine)};
  // Metrics in whole pixels.
  PlatformFontMetrics& m = f->metrics;
  m.ascent = int32_t((2 * cell * asc + (asc + desc)) / (2 * (asc + desc)));
  // Taken as the remainder, so ascent and descent add up to the cell height whatever the rounding.
  m.descent = int32_t(cell) - m.ascent;
  int64_t yScale = face->size->metrics.y_scale;
  // The face gives the stroke's centre, upwards positive; the sign is changed to count rows below
  // the baseline.
  int64_t ulCentre = -MulFix(face->underline_position, yScale);
  m.underlineRows = int32_t(std::max<int64_t>(1, (MulFix(face->underline_thickness, yScale) + 32) >> 6));
  // Half the rows go above the centre: a centre of 96/64 rounds to row 2, and three rows then
  // start at row 1.
  m.underlineTop = int32_t(((ulCentre + 32) >> 6) - m.underlineRows / 2);
  auto* os2 = static_cast<TT_OS2*>(Ft()->FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // FreeType marks a missing OS/2 table with version 0xFFFF; a third of the ascent then stands in
  // for the position and the underline's thickness for the size.
  int64_t strikePos = os2 && os2->version != 0xFFFF ? os2->yStrikeoutPosition : asc / 3;
  int64_t strikeSize = os2 && os2->version != 0xFFFF ? os2->yStrikeoutSize : face->underline_thickness;
  m.strikeOutRows = int32_t(std::max<int64_t>(1, (MulFix(strikeSize, yScale) + 32) >> 6));
  m.strikeOutTop = int32_t(-((MulFix(strikePos, yScale) + 32) >> 6));
  int64_t widthPx = std::max<int64_t>(cell, ((width26 ? width26 : height26) >> 6) + 1);
  // Wide enough for glyphs that overhang their cell; PlatformDrawText skips a glyph whose pen is
  // farther than this from the mask.
  f->reach = 4 * widthPx + 4;
  return f;
}

void PlatformCloseFont(PlatformFont* font) {
  if (!font) return;
  if (font->face) Ft()->FT_Done_Face(font->face);
  delete font;
}

// Fonts must be closed first, since ending the FreeType library also destroys its faces. The reset
// state lets the next PlatformOpenFont start both libraries again.
void PlatformReleaseFontLibraries() {
  if (Library) Ft()->FT_Done_FreeType(Library);
  Library = nullptr;
  if (FontconfigReady) Fc()->FcFini();
  FontconfigReady = false;
}

PlatformFontMetrics PlatformMetricsOf(const PlatformFont* font) { return font->metrics; }

// The pointer belongs to the font and ends with it.
const char* PlatformFontFile(const PlatformFont* font) { return font->file.c_str(); }

int64_t PlatformTextWidth(PlatformFont* font, const char16_t* text, size_t count) {
  int64_t sum = 0;
  for (size_t i = 0; i < count; ++i) sum += GlyphOf(font, text[i]).advance;
  // Rounded once over the sum: three advances of 464 (7.25 pixels) make 22 pixels, where rounding
  // each would make 21. The font's turn plays no part, as this is the length along the baseline.
  return (sum + 32) >> 6;
}

void PlatformDrawText(PlatformFont* f, const char16_t* text, size_t count, int64_t left, int64_t top,
                      bool underline, bool strikeOut, const PlatformMask& mask, PlatformRows& touched) {
  // Positions far outside the mask stay far outside; this keeps the sums
  // below in range.
  constexpr int64_t kFar = int64_t(1) << 40;
  left = std::clamp<int64_t>(left, -kFar, kFar), top = std::clamp<int64_t>(top, -kFar, kFar);
  int64_t ascent26 = int64_t(f->metrics.ascent) * 64;
  // (left, top) is the corner of the text's cell; the pen starts one ascent below it, turned with
  // the font. Unturned, top 5 and ascent 12 put the baseline at 17; at 900 tenths the ascent moves
  // the pen right instead.
  int64_t ox = left * 64 + MulFix(ascent26, f->sine), oy = top * 64 + MulFix(ascent26, f->cosine);
  int64_t px = ox, py = oy, along = 0;
  FT_GlyphSlot slot = f->face->glyph;
  for (size_t i = 0; i < count; ++i) {
    Glyph& g = GlyphOf(f, text[i]);
    // The shift rounds down for negative positions too, matching the fraction below: -10 is pixel
    // -1 and 54/64.
    int64_t x = px >> 6, y = py >> 6;
    bool near = x > -f->reach && x < mask.width + f->reach && y > -f->reach && y < mask.height + f->reach;
    if (near) {
      int64_t fx = px & 63, fy = py & 63;
      // A kept image was rendered with the pen on a whole pixel, so it serves only there;
      // otherwise the outline is loaded again and rendered shifted by the fraction.
      if (g.imageKept && fx == 0 && fy == 0) {
        Stamp(mask, g.image.data(), g.width, g.rows, g.pitch, x + g.left, y - g.top, touched);
      } else if (LoadOutline(f, text[i]) && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        // Turned before it is shifted, or the fraction would be turned as well. fy changes sign
        // because outlines count upwards.
        if (f->escapement != 0) Ft()->FT_Outline_Transform(&slot->outline, &f->turn);
        Ft()->FT_Outline_Translate(&slot->outline, FT_Pos(fx), FT_Pos(-fy));
        if (Ft()->FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) == 0 && slot->bitmap.pixel_mode == FT_PIXEL_MODE_MONO &&
            slot->bitmap.pitch >= 0)
          Stamp(mask, slot->bitmap.buffer, int32_t(slot->bitmap.width), int32_t(slot->bitmap.rows),
                slot->bitmap.pitch, x + slot->bitmap_left, y - slot->bitmap_top, touched);
      }
    }
    // Skipped and undrawable glyphs still move the pen, so the rest of the text keeps its place.
    along += g.advance;
    px += MulFix(g.advance, f->cosine), py -= MulFix(g.advance, f->sine);
  }
  // Rounded as in PlatformTextWidth, so the strokes are as long as the measured text.
  int64_t length = (along + 32) >> 6;
  const PlatformFontMetrics& m = f->metrics;
  if (underline) Stroke(f, ox, oy, length, m.underlineTop, m.underlineRows, mask, touched);
  if (strikeOut) Stroke(f, ox, oy, length, m.strikeOutTop, m.strikeOutRows, mask, touched);
}

}  // namespace tobik
