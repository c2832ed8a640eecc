// How objects look: their fonts from the font cache, their colours and
// background brushes, and their styles after a flag changes.
#include <string>

#include "base/codepage.h"
#include "base/languages.h"
#include "platform/backend.h"
#include "ui/control_styles.h"
#include "ui/controls.h"
#include "ui/font_cache.h"

namespace tobik {

namespace {

int32_t nextBrush = 1;  // brushes of the controls' own

// The four families controls choose from, and the one serif + fixed-pitch
// objects use, as the program reads them.
constexpr const char* kFamilies[] = {"Arial", "Courier New", "Impact", "Times New Roman"};

}  // namespace

void RemakeFont(int32_t index) {
  WindowObject* o = LiveObject(index);
  if (!o || index == 0 || o->kind == ObjectKind::IconStatic || o->kind == ObjectKind::PictureStatic) return;
  FontRequest r;
  r.bold = o->bold, r.italic = o->italic, r.underline = o->underline, r.strikeOut = o->strikeOut;
  r.serif = o->serif, r.fixedPitch = o->fixedPitch;
  r.height = o->fontHeight, r.widthFactor = o->fontWidth, r.angle = o->fontAngle;
  int32_t previous = o->font;
  // A full ring leaves the control with the stock font (no slot).
  o->font = AcquireFont(r);
  ReleaseFont(previous);
  PushObject(index, kChangeFont);
}

void SetTextColour(int32_t index, uint32_t colour) {
  WindowObject* o = LiveObject(index);
  if (!o) return;
  o->textColour = colour & 0xFFFFFF;
  PushObject(index, kChangeColours);
}

void SetBackColour(int32_t index, uint32_t colour) {
  WindowObject* o = LiveObject(index);
  if (!o) return;
  o->backColour = colour & 0xFFFFFF;
  // The system's own colours take its shared brushes; any other colour a
  // brush of the control's own (the previous one deleted).
  if (o->backColour == kButtonFaceColour) o->backBrush = kButtonFaceBrush;
  else if (o->backColour == kWindowColour) o->backBrush = kWindowBrush;
  else o->backBrush = nextBrush++;
  PushObject(index, kChangeColours);
}

void Restyle(int32_t index) {
  WindowObject* o = LiveObject(index);
  if (!o) return;
  bool window = o->kind == ObjectKind::Window || o->kind == ObjectKind::WindowNoMenu;
  o->style &= ~uint32_t(kStyleBorder | kStyleDialogFrame | kStyleThickFrame | kStyleMinimiseBox | kStyleMaximiseBox);
  o->exStyle &= ~uint32_t(kExStaticEdge | kExClientEdge | kExWindowEdge | kExToolWindow | kExModalFrame);
  if (o->sizable) o->style |= kStyleMinimiseBox | kStyleMaximiseBox;
  if (o->hasBorder) {
    o->style |= kStyleBorder;
    if (index == 0) o->style |= kStyleMinimiseBox;
    if (o->sizable) {
      o->style |= kStyleThickFrame;
      o->exStyle |= kExWindowEdge;
    } else if (IsWindowKind(o->kind)) {
      o->exStyle |= kExModalFrame;
    } else {
      o->exStyle |= kExClientEdge;
      if (o->hasCaption) o->exStyle |= kExModalFrame;
    }
  } else if (o->hasCaption) {
    o->exStyle |= kExStaticEdge;
  }
  if (o->hasCaption && window) o->style |= kStyleCaption;
  if (index == 0) {
    PlatformWindowState& w = SharedWindow();
    w.hasCaption = o->hasCaption, w.hasBorder = o->hasBorder, w.sizable = o->sizable;
    PlatformApplyObject(0, kChangeStyle);
    return;
  }
  PushObject(index, kChangeStyle);
}

void SetCurrentFontName(const Text& name) {
  Text t = name;
  t.MakeUnique();
  t.TrimLeft();
  t.TrimRight();
  if (t.Length() == 0) return;
  CurrentFontName = t;
}

Text FontFamilyNames() {
  Text names;
  for (const char* f : kFamilies) {
    names.AppendCString(f);
    names.AppendCString("\r\n");
  }
  return names;
}

}  // namespace tobik
