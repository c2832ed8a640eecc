#include "platform/desktop/key_map.h"

namespace tobik {

namespace {

struct KeyRow {
  int key;
  uint8_t code;
};

// Keys with one code whatever the layout.
constexpr KeyRow kKeys[] = {
    {Qt::Key_Escape, 27},      {Qt::Key_Tab, 9},           {Qt::Key_Backtab, 9},       {Qt::Key_Backspace, 8},
    {Qt::Key_Return, 13},      {Qt::Key_Enter, 13},        {Qt::Key_Insert, 45},       {Qt::Key_Delete, 46},
    {Qt::Key_Pause, 19},       {Qt::Key_Print, 44},        {Qt::Key_SysReq, 44},       {Qt::Key_Clear, 12},
    {Qt::Key_Home, 36},        {Qt::Key_End, 35},          {Qt::Key_Left, 37},         {Qt::Key_Up, 38},
    {Qt::Key_Right, 39},       {Qt::Key_Down, 40},         {Qt::Key_PageUp, 33},       {Qt::Key_PageDown, 34},
    {Qt::Key_Shift, 160},      {Qt::Key_Control, 162},     {Qt::Key_Alt, 164},         {Qt::Key_AltGr, 165},
    {Qt::Key_Meta, 91},        {Qt::Key_Super_L, 91},      {Qt::Key_Super_R, 92},      {Qt::Key_Menu, 93},
    {Qt::Key_CapsLock, 20},    {Qt::Key_NumLock, 144},     {Qt::Key_ScrollLock, 145},  {Qt::Key_Space, 32},
    {Qt::Key_Printer, 42},     {Qt::Key_VolumeMute, 173},  {Qt::Key_VolumeDown, 174},  {Qt::Key_VolumeUp, 175},
    {Qt::Key_MediaNext, 176},  {Qt::Key_MediaPrevious, 177}, {Qt::Key_MediaStop, 178}, {Qt::Key_MediaPlay, 179},
    {Qt::Key_MediaTogglePlayPause, 179},
    // The main block's punctuation, shifted or not, as on a US keyboard.
    {Qt::Key_QuoteLeft, 192},  {Qt::Key_AsciiTilde, 192},  {Qt::Key_Minus, 189},       {Qt::Key_Underscore, 189},
    {Qt::Key_Equal, 187},      {Qt::Key_Plus, 187},        {Qt::Key_Backslash, 220},   {Qt::Key_Bar, 220},
    {Qt::Key_BracketLeft, 219}, {Qt::Key_BraceLeft, 219},  {Qt::Key_BracketRight, 221}, {Qt::Key_BraceRight, 221},
    {Qt::Key_Semicolon, 186},  {Qt::Key_Colon, 186},       {Qt::Key_Apostrophe, 222},  {Qt::Key_QuoteDbl, 222},
    {Qt::Key_Comma, 188},      {Qt::Key_Less, 188},        {Qt::Key_Period, 190},      {Qt::Key_Greater, 190},
    {Qt::Key_Slash, 191},      {Qt::Key_Question, 191},
    // Shifted digits.
    {Qt::Key_Exclam, '1'},     {Qt::Key_At, '2'},          {Qt::Key_NumberSign, '3'},  {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},    {Qt::Key_AsciiCircum, '6'}, {Qt::Key_Ampersand, '7'},   {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},  {Qt::Key_ParenRight, '0'},
};

// The keypad with Num Lock on.
constexpr KeyRow kKeypad[] = {
    {Qt::Key_Period, 110}, {Qt::Key_Comma, 110},    {Qt::Key_Plus, 107},  {Qt::Key_Minus, 109},
    {Qt::Key_Asterisk, 106}, {Qt::Key_Slash, 111}, {Qt::Key_Enter, 13}, {Qt::Key_Return, 13},
};

// X keycodes of the main block (evdev + 8) whose code depends on the place,
// not on what the layout prints on them.
constexpr KeyRow kPlaces[] = {
    {49, 192}, {10, '1'}, {11, '2'}, {12, '3'}, {13, '4'}, {14, '5'}, {15, '6'}, {16, '7'}, {17, '8'},
    {18, '9'}, {19, '0'}, {20, 189}, {21, 187}, {34, 219}, {35, 221}, {51, 220}, {47, 186}, {48, 222},
    {59, 188}, {60, 190}, {61, 191}, {94, 226},
};

// Letters by place, for layouts whose letters are not Latin.
constexpr KeyRow kLetterPlaces[] = {
    {38, 'A'}, {56, 'B'}, {54, 'C'}, {40, 'D'}, {26, 'E'}, {41, 'F'}, {42, 'G'}, {43, 'H'}, {31, 'I'},
    {44, 'J'}, {45, 'K'}, {46, 'L'}, {58, 'M'}, {57, 'N'}, {32, 'O'}, {33, 'P'}, {24, 'Q'}, {27, 'R'},
    {39, 'S'}, {28, 'T'}, {30, 'U'}, {55, 'V'}, {25, 'W'}, {53, 'X'}, {29, 'Y'}, {52, 'Z'},
};

template <size_t N>
int32_t Find(const KeyRow (&rows)[N], int key) {
  for (const KeyRow& r : rows)
    if (r.key == key) return r.code;
  return -1;
}

// Left or right modifier by keysym, else by X keycode.
int32_t ModifierSide(uint32_t scanCode, uint32_t keySym) {
  switch (keySym) {
    case 0xffe1: return 160;  // Shift_L
    case 0xffe2: return 161;  // Shift_R
    case 0xffe3: return 162;  // Control_L
    case 0xffe4: return 163;  // Control_R
    case 0xffe9: return 164;  // Alt_L
    case 0xffea:              // Alt_R
    case 0xfe03: return 165;  // ISO_Level3_Shift (AltGr)
    case 0xffeb: return 91;   // Super_L
    case 0xffec: return 92;   // Super_R
    default: break;
  }
  switch (scanCode) {
    case 50: return 160;
    case 62: return 161;
    case 37: return 162;
    case 105: return 163;
    case 64: return 164;
    case 108: return 165;
    case 133: return 91;
    case 134: return 92;
    default: return -1;
  }
}

}  // namespace

int32_t VirtualKeyOf(int key, Qt::KeyboardModifiers modifiers, uint32_t scanCode, uint32_t keySym) {
  if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_AltGr ||
      key == Qt::Key_Meta || key == Qt::Key_Super_L || key == Qt::Key_Super_R) {
    int32_t side = ModifierSide(scanCode, keySym);
    if (side >= 0) return side;
  }
  if (modifiers & Qt::KeypadModifier) {
    // Num Lock on gives digits; off, the keypad's navigation keys, which
    // share their codes with the main block.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return 96 + (key - Qt::Key_0);
    int32_t code = Find(kKeypad, key);
    if (code >= 0) return code;
  } else if (scanCode) {
    int32_t code = Find(kPlaces, int(scanCode));
    if (code >= 0) return code;
  }
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return key;
  int32_t code = Find(kKeys, key);
  if (code >= 0) return code;
  if (scanCode) {
    code = Find(kLetterPlaces, int(scanCode));
    if (code >= 0) return code;
  }
  return 0;
}

}  // namespace tobik
