/*
 * Turns a font request into a platform font and shares it among users through a fixed array of
 * slots. AcquireFont first looks for an open font with the same key, then takes the next unused
 * ring slot and opens one there through LookOfFont and OpenUncachedFont. A successful AcquireFont
 * needs one ReleaseFont, which only lowers the use count; the font stays open for reuse until the
 * ring comes round to its slot or ResetFontCache runs. CurrentFontName feeds both the key and the
 * chosen family.
 */
#include "ui/font_cache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "base/codepage.h"
#include "base/languages.h"
#include "engine/operands.h"
#include "platform/platform_fonts.h"

namespace tobik {

Text CurrentFontName;

namespace {

struct FontEntry {
  FontRequest key;
  uint32_t charset = 0;
  Text name;
  PlatformFont* font = nullptr;
  int32_t uses = 0;
};

FontEntry FontCache[kFontSlots];
int32_t NextRingSlot = kStockFontSlots;

const Text& FontName() {
  static const Text kImpact("Impact");
  return CurrentFontName.Length() ? CurrentFontName : kImpact;
}

uint32_t FontCharset() {
  // 1 stands in for the charset whenever the current one equals the system's, so the key does not
  // depend on which charset that is.
  return Language.currentCharset == Language.systemCharset ? 1 : Language.currentCharset;
}

// Doubles compared by their bits, so that NaN finds its own font again.
bool Same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool SameKey(const FontEntry& e, const FontRequest& r, uint32_t charset) {
  const FontRequest& k = e.key;
  if (k.bold != r.bold || k.italic != r.italic || k.underline != r.underline || k.strikeOut != r.strikeOut ||
      k.serif != r.serif || k.fixedPitch != r.fixedPitch || k.height != r.height || !Same(k.widthFactor, r.widthFactor) ||
      !Same(k.angle, r.angle) || e.charset != charset)
    return false;
  // Only serif fixed-pitch fonts take their family from CurrentFontName, so a change of that name
  // leaves the other cached fonts shareable.
  return !(r.serif && r.fixedPitch) || e.name.Equals(FontName());
}

}  // namespace

FontLook LookOfFont(const FontRequest& r) {
  FontLook look;
  double coefficient;
  if (r.serif && r.fixedPitch) {
    look.family = ToUtf8(FontName().View(), Language.currentCodePage);
    coefficient = 0.6;
  } else if (r.fixedPitch) {
    look.family = "Courier New", coefficient = 0.58;
  } else if (r.serif) {
    look.family = "Times New Roman", coefficient = 0.37;
  } else {
    look.family = "Arial", coefficient = 0.4;
  }
  if (r.fixedPitch && r.italic) coefficient *= 0.9;
  // Arial at height 16 with factor 1 gives 0.4 * 16 - 0.1 = 6.3, so 6 pixels; bold gives 0.424 *
  // 16 - 0.1 = 6.68, so 7.
  if (r.bold) coefficient *= r.fixedPitch ? 0.9 : 1.06;
  int64_t height = r.height == 0 ? 16 : std::llabs(int64_t(r.height));
  height = std::min<int64_t>(height, kMaxFontCellHeight);
  // The width the face is scaled to; NaN and anything beyond the limit
  // are cut, a result below one pixel is the natural width.
  double width = std::nearbyint(coefficient * std::fabs(r.widthFactor) * double(height) - 0.1);
  double widest = double(height) * kMaxFontWidthPerHeight;
  // The cut comes before the cast because converting a double outside the range of int32_t is
  // undefined.
  look.width = std::isnan(width) || width < 1 ? 0 : int32_t(std::min(width, widest));
  look.height = int32_t(height);
  // Tenths of a degree; an angle that is no number draws unturned.
  double tenths = std::nearbyint(r.angle / 3.14159265358979323846 * 1800);
  look.escapement = std::isfinite(tenths) ? int32_t(std::fmod(tenths, 3600.0)) : 0;
  // fmod keeps the sign of the angle: a quarter turn clockwise is -900 and becomes 2700.
  if (look.escapement < 0) look.escapement += 3600;
  return look;
}

PlatformFont* OpenUncachedFont(const FontRequest& r) {
  FontLook look = LookOfFont(r);
  PlatformFontSpec spec{look.family.c_str(), r.bold, r.italic, look.height, look.width, look.escapement};
  return PlatformOpenFont(spec);
}

int32_t AcquireFont(const FontRequest& request) {
  FontRequest r = request;
  r.height = r.height == INT32_MIN ? INT32_MAX : std::abs(r.height);
  // Normalised before the lookup, so that heights 0 and 16, or 20 and -20, share one slot.
  if (r.height == 0) r.height = 16;
  uint32_t charset = FontCharset();
  for (int32_t i = kStockFontSlots; i < kFontSlots && FontCache[i].font; ++i)
    if (SameKey(FontCache[i], r, charset)) {
      ++FontCache[i].uses;
      return i;
    }
  for (int32_t tries = 0; tries < kFontSlots - kStockFontSlots; ++tries) {
    int32_t slot = NextRingSlot;
    NextRingSlot = NextRingSlot + 1 < kFontSlots ? NextRingSlot + 1 : kStockFontSlots;
    FontEntry& e = FontCache[slot];
    if (e.uses > 0) continue;
    // Opened before the old font is closed, so a failure leaves the slot's previous font and key
    // intact.
    PlatformFont* font = OpenUncachedFont(r);
    if (!font) return kNoFont;
    PlatformCloseFont(e.font);
    e.key = r, e.charset = charset, e.name = FontName(), e.font = font, e.uses = 1;
    return slot;
  }
  return kNoFont;
}

void ReleaseFont(int32_t slot) {
  // Stock slots are not counted, and a release too many stops at zero.
  if (slot >= kStockFontSlots && slot < kFontSlots && FontCache[slot].uses > 0) --FontCache[slot].uses;
}

PlatformFont* FontInSlot(int32_t slot) {
  return slot >= 0 && slot < kFontSlots ? FontCache[slot].font : nullptr;
}

int32_t FontUses(int32_t slot) { return slot >= 0 && slot < kFontSlots ? FontCache[slot].uses : 0; }

void ResetFontCache() {
  // Use counts are ignored here: slot numbers and font pointers handed out earlier must not be
  // used afterwards.
  for (FontEntry& e : FontCache) {
    PlatformCloseFont(e.font);
    e = FontEntry{};
  }
  NextRingSlot = kStockFontSlots;
  CurrentFontName = Text();
  PlatformReleaseFontLibraries();
}

}  // namespace tobik
