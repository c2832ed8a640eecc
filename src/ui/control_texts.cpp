// Texts, list items and values of objects, and their check states. The
// program's texts are bytes in its code page; the platform's are UTF-8.
#include <algorithm>
#include <cmath>
#include <string>

#include "base/codepage.h"
#include "base/languages.h"
#include "engine/operands.h"
#include "engine/text_case.h"
#include "field/main_window.h"
#include "graphics/palette.h"
#include "platform/backend.h"
#include "platform/platform_images.h"
#include "ui/controls.h"
#include "ui/rich_text.h"
#include "ui/rich_text_runs.h"

namespace tobik {

namespace {

// Moves texts, items, values and check states between the program and the platform's records,
// converting between code page bytes and UTF-8. An entry's text is a cache: while textValid is set
// ObjectText returns it, otherwise it is rebuilt from the platform's selection or title, or from
// the rich text document. Setters here write the record first and then report the change, mostly
// under a Guard. Caret positions count characters, not bytes, throughout.
uint32_t CodePage() { return Language.currentCodePage; }
std::string Utf8(const Text& t) { return ToUtf8(t.View(), CodePage()); }
Text FromPlatform(std::string_view utf8) {
  std::string bytes;
  FromUtf8Lossy(utf8, CodePage(), bytes);
  return Text(bytes);
}

// Counts the bytes that begin a character; continuation bytes, 10xxxxxx in binary, are skipped.
// The two bytes C3 A9 count as one character.
int32_t CharacterCount(std::string_view utf8) {
  int32_t n = 0;
  for (char c : utf8) n += (uint8_t(c) & 0xC0) != 0x80;
  return n;
}

// The program changes the control: what the platform reports back is not
// the user's doing.
struct Guard {
  Guard() { Controls.guard = true; }
  // Clears the flag outright instead of restoring its earlier value, so an inner guard would end
  // the protection of an outer one.
  ~Guard() { Controls.guard = false; }
};

// The first item that begins with the text, letters of either case alike
// (the list's own search); -1 when none does.
int32_t FindItem(const PlatformWindowState& p, const Text& prefix) {
  const uint8_t* lower = LowerTable(CodePage());
  for (size_t i = 0; i < p.items.size(); ++i) {
    // Items are compared as code page bytes, since the case table is indexed by byte. An empty
    // prefix matches the first item.
    Text item = FromPlatform(p.items[i]);
    if (item.Length() < prefix.Length()) continue;
    int32_t k = 0;
    while (k < prefix.Length() && lower[uint8_t(item.CharAt(k))] == lower[uint8_t(prefix.CharAt(k))]) ++k;
    if (k == prefix.Length()) return int32_t(i);
  }
  return -1;
}

// Lines of a text as an edit shows them: CR LF, CR or LF ends one.
int32_t LineOfCharacter(std::string_view utf8, int32_t at) {
  int32_t line = 0, chars = 0;
  for (size_t i = 0; i < utf8.size() && chars < at; ++i) {
    char c = utf8[i];
    if ((uint8_t(c) & 0xC0) != 0x80) ++chars;
    if (c == '\n' || (c == '\r' && (i + 1 >= utf8.size() || utf8[i + 1] != '\n'))) ++line;
  }
  return line;
}

int32_t StartOfLine(std::string_view utf8, int32_t line) {
  int32_t chars = 0, at = 0;
  for (size_t i = 0; i < utf8.size() && at < line; ++i) {
    char c = utf8[i];
    if ((uint8_t(c) & 0xC0) != 0x80) ++chars;
    if (c == '\n' || (c == '\r' && (i + 1 >= utf8.size() || utf8[i + 1] != '\n'))) ++at;
  }
  return at < line ? CharacterCount(utf8) : chars;
}

void SetSelection(int32_t index, PlatformWindowState& p, int32_t item) {
  if (p.selection == item) return;
  p.selection = item;
  PlatformApplyObject(index, kChangeSelection);
}

void SetCaret(PlatformWindowState& p, int32_t at) {
  // The position is held within the text and any selected range collapses to a caret. Telling the
  // platform is left to the caller.
  at = std::clamp(at, 0, CharacterCount(p.title));
  p.selectionStart = p.selectionEnd = at;
}

// Progress and track bars hold 0 ... 100.
int32_t PositionOf(double value) {
  double v = std::nearbyint(value * 100);
  // Written as a negated comparison so that NaN also ends up as 0 instead of reaching the integer
  // conversion. A value of 0.37 gives 37, and 1.5 gives 100.
  return !(v >= 0) ? 0 : v > 100 ? 100 : int32_t(v);
}

}  // namespace

// Lists the radio buttons that exclude one another, in creation order and including the given one;
// empty for an entry that is not a live radio button.
std::vector<int32_t> RadioGroupOf(int32_t index) {
  std::vector<int32_t> group;
  WindowObject* o = LiveObject(index);
  if (!o || !IsRadioKind(o->kind)) return group;
  int32_t window = o->owner;
  // Back to the button that starts the group (or the first radio button
  // after another control), then forward to the next start.
  int32_t first = index;
  // A button that starts a group ends the walk at once, since nothing made before it belongs to
  // its group.
  while (LiveObject(first)->kind == ObjectKind::RadioButton) {
    int32_t before = LiveObject(first)->next;  // made earlier
    if (before == window || !IsRadioKind(LiveObject(before)->kind)) break;
    first = before;
  }
  for (int32_t i = first; i != window && IsRadioKind(LiveObject(i)->kind); i = LiveObject(i)->prev) {
    // A second starting button opens another group. With start, A, B, start, C made in that order,
    // asking for B gives the first three.
    if (i != first && LiveObject(i)->kind == ObjectKind::RadioGroupStart) break;
    group.push_back(i);
  }
  return group;
}

Text ObjectText(int32_t index) {
  WindowObject* o = LiveObject(index);
  if (!o) return Text();
  if (index == 0) return MainWindow.caption;
  if (o->textValid) return o->text;
  const PlatformWindowState* p = PlatformObjectOf(index);
  if (!p || !o->hasWindow) return o->text;
  Text t;
  if (IsListKind(o->kind)) {
    // A list box or drop-down list with nothing selected falls through both branches and reads as
    // the empty text.
    if (p->selection >= 0 && size_t(p->selection) < p->items.size()) t = FromPlatform(p->items[size_t(p->selection)]);
    // What the user typed into an editable combo, which matches no item.
    else if (o->kind == ObjectKind::SimpleCombo || o->kind == ObjectKind::DropDownCombo) t = FromPlatform(p->title);
  } else if (o->kind == ObjectKind::RichText) {
    t = Text(WriteRtf(o->richText));
  } else if (o->kind == ObjectKind::RichTextNoWrap) {
    t = Text(RichTextPlain(o->richText, CodePage()));
  } else {
    t = FromPlatform(p->title);
  }
  // Reading fills the cache, so code that changes the selection or the document must clear
  // textValid or the old text is returned.
  o->text = t;
  o->textValid = true;
  return t;
}

void SetObjectText(int32_t index, const Text& text) {
  WindowObject* o = LiveObject(index);
  if (!o) return;
  if (index == 0) {
    SetCaption(text);
    return;
  }
  // The shortcut holds only while the cache is valid. Lists clear it after a set, so setting the
  // same text again repeats the search.
  if (o->textValid && o->text.Equals(text)) return;
  PlatformWindowState* p = PlatformObjectOf(index);
  o->text = text;
  o->textValid = true;
  if (!p || !o->hasWindow) return;
  Guard guard;
  switch (o->kind) {
    case ObjectKind::EditLine:
    case ObjectKind::MultiLineEdit: {
      // The caret is taken before the title is replaced and put back afterwards, limited to the
      // new text's length.
      int32_t caret = p->selectionStart;
      p->title = Utf8(text);
      SetCaret(*p, caret);
      PlatformApplyObject(index, kChangeTitle | kChangeSelection);
      break;
    }
    case ObjectKind::ListBox:
    case ObjectKind::DropDownList: {
      int32_t item = FindItem(*p, text);
      // Without a matching item the selection is left as it was.
      if (item >= 0) SetSelection(index, *p, item);
      // Read back as the item it selected.
      o->textValid = false;
      break;
    }
    case ObjectKind::SimpleCombo:
    case ObjectKind::DropDownCombo: {
      int32_t item = FindItem(*p, text);
      // Selection and title are both written before the single report below, so the platform sees
      // them change together.
      if (item >= 0) p->selection = item;
      int32_t caret = p->selectionStart;
      p->title = Utf8(text);
      SetCaret(*p, caret);
      PlatformApplyObject(index, kChangeTitle | kChangeSelection);
      o->textValid = false;
      break;
    }
    case ObjectKind::RichText:
    case ObjectKind::RichTextNoWrap: {
      // Only the wrapping kind interprets RTF; the other one keeps RTF source as literal
      // characters.
      if (o->kind == ObjectKind::RichText && IsRtfText(text.View())) o->richText = ReadRtf(text.View(), CodePage());
      else o->richText = RichTextFromPlain(text.View(), CodePage());
      // Both ends of the selection are kept, each clamped by itself, so a selected range survives
      // where the new text is long enough.
      int32_t start = p->selectionStart, end = p->selectionEnd;
      p->title = RichTextUtf8(o->richText);
      p->richRuns = o->kind == ObjectKind::RichText ? RichTextToRuns(o->richText) : std::vector<PlatformRichRun>();
      int32_t length = CharacterCount(p->title);
      p->selectionStart = std::clamp(start, 0, length);
      p->selectionEnd = std::clamp(end, 0, length);
      PlatformApplyObject(index, kChangeTitle | kChangeSelection);
      // Kind 19 reads back as the document's RTF.
      if (o->kind == ObjectKind::RichText) o->textValid = false;
      break;
    }
    default:
      p->title = Utf8(text);
      PlatformApplyObject(index, kChangeTitle);
      break;
  }
}

void AddItem(int32_t index, const Text& item) {
  WindowObject* o = LiveObject(index);
  PlatformWindowState* p = PlatformObjectOf(index);
  if (!o || !p || index == 0 || !IsListKind(o->kind)) return;
  p->items.push_back(Utf8(item));
  PlatformApplyObject(index, kChangeItems);
}

void ClearItems(int32_t index) {
  WindowObject* o = LiveObject(index);
  PlatformWindowState* p = PlatformObjectOf(index);
  if (!o || !p || index == 0 || !IsListKind(o->kind)) return;
  p->items.clear();
  p->selection = -1;
  // The cached text may name an item that has just gone, so the next read must ask the platform
  // again.
  o->textValid = false;
  PlatformApplyObject(index, kChangeItems | kChangeSelection);
}

double ObjectValue(int32_t index) {
  WindowObject* o = LiveObject(index);
  const PlatformWindowState* p = PlatformObjectOf(index);
  if (!o || !p || index == 0 || !o->hasWindow) return 0;
  switch (o->kind) {
    case ObjectKind::EditLine:
      return p->selectionStart;
    case ObjectKind::MultiLineEdit:
    case ObjectKind::RichText:
    case ObjectKind::RichTextNoWrap:
      return LineOfCharacter(p->title, p->selectionStart);
    case ObjectKind::ProgressBar:
    case ObjectKind::TrackBar:
      return p->position * 0.01;
    case ObjectKind::VerticalTrackBar:
      // A vertical bar counts from the other end: the position of 100 that CreateControl gives a
      // new one reads as 0.
      return (100 - p->position) * 0.01;
    default:
      // Lists answer with the item's index from 0, or -1 for no selection; the remaining kinds
      // answer 0.
      return IsListKind(o->kind) ? p->selection : 0;
  }
}

void SetObjectValue(int32_t index, double value) {
  WindowObject* o = LiveObject(index);
  PlatformWindowState* p = PlatformObjectOf(index);
  if (!o || !p || index == 0 || !o->hasWindow) return;
  Guard guard;
  switch (o->kind) {
    case ObjectKind::EditLine:
      SetCaret(*p, RoundToInt32(value));
      PlatformApplyObject(index, kChangeSelection);
      break;
    case ObjectKind::MultiLineEdit:
    case ObjectKind::RichText:
    case ObjectKind::RichTextNoWrap: {
      int32_t line = RoundToInt32(value);
      // Negative lines go to the start of the text and lines past the last to its end, where
      // StartOfLine puts them.
      SetCaret(*p, line < 0 ? 0 : StartOfLine(p->title, line));
      PlatformApplyObject(index, kChangeSelection);
      break;
    }
    case ObjectKind::ProgressBar:
    case ObjectKind::TrackBar:
      p->position = PositionOf(value);
      PlatformApplyObject(index, kChangePosition);
      break;
    case ObjectKind::VerticalTrackBar:
      // Mirrors ObjectValue: 0.25 is stored as 75 and reads back as 0.25.
      p->position = 100 - PositionOf(value);
      PlatformApplyObject(index, kChangePosition);
      break;
    default:
      if (IsListKind(o->kind)) {
        int32_t item = RoundToInt32(value);
        // An index outside the list clears the selection rather than going to the nearest item.
        if (item < 0 || size_t(item) >= p->items.size()) item = -1;
        if (item == p->selection) break;
        p->selection = item;
        // A combo's title is separate from its selection, so it has to follow here; clearing the
        // selection empties it.
        if (IsComboKind(o->kind)) p->title = item >= 0 ? p->items[size_t(item)] : std::string();
        o->textValid = false;
        PlatformApplyObject(index, kChangeSelection | (IsComboKind(o->kind) ? kChangeTitle : 0u));
      }
      break;
  }
}

void SetChecked(int32_t index, bool on) {
  WindowObject* o = LiveObject(index);
  if (!o) return;
  o->checked = on;
  ObjectKind k = o->kind;
  if (k < ObjectKind::IconButton || k > ObjectKind::RadioGroupStart) return;  // the flag only
  // Switching a radio button on switches off the others of its group first; switching one off
  // leaves the rest alone, so a group may have none checked.
  if (IsRadioKind(k) && on) {
    for (int32_t i : RadioGroupOf(index))
      if (i != index && LiveObject(i)->checked) {
        LiveObject(i)->checked = false;
        PushObject(i, kChangeCheck);
      }
  }
  Guard guard;
  PushObject(index, kChangeCheck);
}

void SetIndeterminate(int32_t index, bool on) {
  WindowObject* o = LiveObject(index);
  if (!o) return;
  o->indeterminate = on;
  Guard guard;
  PushObject(index, kChangeCheck);
}

void SetObjectIcon(int32_t index, const Icon& icon) {
  WindowObject* o = LiveObject(index);
  if (!o) return;
  o->icon = icon;
  if (index == 0) {
    // PushObject ignores the main window, so its icon goes to the platform directly; an empty icon
    // is passed as 0.
    PlatformSetWindowIcon(icon.IsEmpty() ? 0 : IconWindowHandle(icon));
    return;
  }
  PushObject(index, kChangeIcon);
}

void SetObjectPicture(int32_t index, const Picture& picture) {
  WindowObject* o = LiveObject(index);
  if (!o || o->kind != ObjectKind::PictureStatic) return;
  o->picture = picture;
  // The entry owns its platform image, so the old one is destroyed before the handle is replaced.
  // The handle is zeroed next because an empty picture creates no new image.
  if (o->pictureImage) PlatformDestroyImage(o->pictureImage);
  o->pictureImage = 0;
  if (!picture.IsEmpty()) {
    // The picture as the platform shows it: colours of the palette, top
    // row first.
    PlatformImage image;
    image.width = picture.Width(), image.height = picture.Height();
    image.argb.resize(size_t(picture.PixelCount()));
    const uint8_t* pixels = picture.Pixels();
    const uint32_t* colours = PaletteColours();
    // Picture rows are stored bottom first, so they are read in reverse: with a height of 3,
    // output row 0 comes from stored row 2. Palette colours are looked up now and become part of
    // the image.
    for (int32_t y = 0; y < image.height; ++y)
      for (int32_t x = 0; x < image.width; ++x)
        image.argb[size_t(y) * size_t(image.width) + size_t(x)] =
            colours[pixels[size_t(image.height - 1 - y) * size_t(image.width) + size_t(x)]];
    o->pictureImage = PlatformCreateImage(std::move(image));
  }
  PushObject(index, kChangePicture);
}

}  // namespace tobik
