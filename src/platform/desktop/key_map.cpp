/*
 * Gives a key event its Windows virtual-key code by going through small tables in a fixed order.
 * Modifiers are told apart by side first, then come keypad keys and main-block keys whose place
 * decides, then function keys, letters and digits by arithmetic, then the table of named keys.
 * Letters by place come last, so a Latin layout keeps its own letters. The first hit wins, which
 * makes the order of the steps part of the result.
 */
#include "platform/desktop/key_map.h"

#include "platform/virtual_keys.h"

namespace tobik {

namespace {

// One table row. `key` is a Qt key in kKeys and kKeypad but an X keycode in kPlaces and
// kLetterPlaces, so a table must be searched with the matching kind of number.
struct KeyRow {
  int key;
  int32_t code;
};

// Keys with one code whatever the layout.
constexpr KeyRow kKeys[] = {
    {Qt::Key_Escape, kVk_ESCAPE},      {Qt::Key_Tab, kVk_TAB},           {Qt::Key_Backtab, kVk_TAB},       {Qt::Key_Backspace, kVk_BACK},
    {Qt::Key_Return, kVk_RETURN},      {Qt::Key_Enter, kVk_RETURN},        {Qt::Key_Insert, kVk_INSERT},       {Qt::Key_Delete, kVk_DELETE},
    {Qt::Key_Pause, kVk_PAUSE},       {Qt::Key_Print, kVk_SNAPSHOT},        {Qt::Key_SysReq, kVk_SNAPSHOT},       {Qt::Key_Clear, kVk_CLEAR},
    {Qt::Key_Home, kVk_HOME},        {Qt::Key_End, kVk_END},          {Qt::Key_Left, kVk_LEFT},         {Qt::Key_Up, kVk_UP},
    {Qt::Key_Right, kVk_RIGHT},       {Qt::Key_Down, kVk_DOWN},         {Qt::Key_PageUp, kVk_PRIOR},       {Qt::Key_PageDown, kVk_NEXT},
    {Qt::Key_Shift, kVk_LSHIFT},      {Qt::Key_Control, kVk_LCONTROL},     {Qt::Key_Alt, kVk_LMENU},         {Qt::Key_AltGr, kVk_RMENU},
    {Qt::Key_Meta, kVk_LWIN},        {Qt::Key_Super_L, kVk_LWIN},      {Qt::Key_Super_R, kVk_RWIN},      {Qt::Key_Menu, kVk_APPS},
    {Qt::Key_CapsLock, kVk_CAPITAL},    {Qt::Key_NumLock, kVk_NUMLOCK},     {Qt::Key_ScrollLock, kVk_SCROLL},  {Qt::Key_Space, kVk_SPACE},
    {Qt::Key_Printer, kVk_PRINT},     {Qt::Key_VolumeMute, kVk_VOLUME_MUTE},  {Qt::Key_VolumeDown, kVk_VOLUME_DOWN},  {Qt::Key_VolumeUp, kVk_VOLUME_UP},
    {Qt::Key_MediaNext, kVk_MEDIA_NEXT_TRACK},  {Qt::Key_MediaPrevious, kVk_MEDIA_PREV_TRACK}, {Qt::Key_MediaStop, kVk_MEDIA_STOP}, {Qt::Key_MediaPlay, kVk_MEDIA_PLAY_PAUSE},
    {Qt::Key_MediaTogglePlayPause, kVk_MEDIA_PLAY_PAUSE},
    // The main block's punctuation, shifted or not, as on a US keyboard.
    {Qt::Key_QuoteLeft, kVk_OEM_3},  {Qt::Key_AsciiTilde, kVk_OEM_3},  {Qt::Key_Minus, kVk_OEM_MINUS},       {Qt::Key_Underscore, kVk_OEM_MINUS},
    {Qt::Key_Equal, kVk_OEM_PLUS},      {Qt::Key_Plus, kVk_OEM_PLUS},        {Qt::Key_Backslash, kVk_OEM_5},   {Qt::Key_Bar, kVk_OEM_5},
    {Qt::Key_BracketLeft, kVk_OEM_4}, {Qt::Key_BraceLeft, kVk_OEM_4},  {Qt::Key_BracketRight, kVk_OEM_6}, {Qt::Key_BraceRight, kVk_OEM_6},
    {Qt::Key_Semicolon, kVk_OEM_1},  {Qt::Key_Colon, kVk_OEM_1},       {Qt::Key_Apostrophe, kVk_OEM_7},  {Qt::Key_QuoteDbl, kVk_OEM_7},
    {Qt::Key_Comma, kVk_OEM_COMMA},      {Qt::Key_Less, kVk_OEM_COMMA},        {Qt::Key_Period, kVk_OEM_PERIOD},      {Qt::Key_Greater, kVk_OEM_PERIOD},
    {Qt::Key_Slash, kVk_OEM_2},      {Qt::Key_Question, kVk_OEM_2},
    // Shifted digits.
    {Qt::Key_Exclam, '1'},     {Qt::Key_At, '2'},          {Qt::Key_NumberSign, '3'},  {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},    {Qt::Key_AsciiCircum, '6'}, {Qt::Key_Ampersand, '7'},   {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},  {Qt::Key_ParenRight, '0'},
};

// The keypad with Num Lock on.
constexpr KeyRow kKeypad[] = {
    {Qt::Key_Period, kVk_DECIMAL}, {Qt::Key_Comma, kVk_DECIMAL},    {Qt::Key_Plus, kVk_ADD},  {Qt::Key_Minus, kVk_SUBTRACT},
    {Qt::Key_Asterisk, kVk_MULTIPLY}, {Qt::Key_Slash, kVk_DIVIDE}, {Qt::Key_Enter, kVk_RETURN}, {Qt::Key_Return, kVk_RETURN},
};

// X keycodes of the main block (evdev + 8) whose code depends on the place,
// not on what the layout prints on them.
constexpr KeyRow kPlaces[] = {
    {49, kVk_OEM_3}, {10, '1'}, {11, '2'}, {12, '3'}, {13, '4'}, {14, '5'}, {15, '6'}, {16, '7'}, {17, '8'},
    {18, '9'}, {19, '0'}, {20, kVk_OEM_MINUS}, {21, kVk_OEM_PLUS}, {34, kVk_OEM_4}, {35, kVk_OEM_6}, {51, kVk_OEM_5}, {47, kVk_OEM_1}, {48, kVk_OEM_7},
    {59, kVk_OEM_COMMA}, {60, kVk_OEM_PERIOD}, {61, kVk_OEM_2}, {94, kVk_OEM_102},
};

// Letters by place, for layouts whose letters are not Latin.
constexpr KeyRow kLetterPlaces[] = {
    {38, 'A'}, {56, 'B'}, {54, 'C'}, {40, 'D'}, {26, 'E'}, {41, 'F'}, {42, 'G'}, {43, 'H'}, {31, 'I'},
    {44, 'J'}, {45, 'K'}, {46, 'L'}, {58, 'M'}, {57, 'N'}, {32, 'O'}, {33, 'P'}, {24, 'Q'}, {27, 'R'},
    {39, 'S'}, {28, 'T'}, {30, 'U'}, {55, 'V'}, {25, 'W'}, {53, 'X'}, {29, 'Y'}, {52, 'Z'},
};

// Searches from the top and takes the first match; -1 stands for no row, which cannot collide with
// a code because those are not negative.
template <size_t N>
int32_t Find(const KeyRow (&rows)[N], int key) {
  for (const KeyRow& r : rows)
    if (r.key == key) return r.code;
  return -1;
}

// Left or right modifier by keysym, else by X keycode.
int32_t ModifierSide(uint32_t scanCode, uint32_t keySym) {
  // Qt reports both Shift keys as Key_Shift, so the side has to come from the keysym.
  switch (keySym) {
    case 0xffe1: return kVk_LSHIFT;  // Shift_L
    case 0xffe2: return kVk_RSHIFT;  // Shift_R
    case 0xffe3: return kVk_LCONTROL;  // Control_L
    case 0xffe4: return kVk_RCONTROL;  // Control_R
    case 0xffe9: return kVk_LMENU;  // Alt_L
    case 0xffea:              // Alt_R
    case 0xfe03: return kVk_RMENU;  // ISO_Level3_Shift (AltGr)
    case 0xffeb: return kVk_LWIN;  // Super_L
    case 0xffec: return kVk_RWIN;  // Super_R
    default: break;
  }
  // Reached when the keysym is 0 or another one, as when Shift turns Alt_L into Meta_L; then
  // keycode 64 still gives the left Alt.
  switch (scanCode) {
    case 50: return kVk_LSHIFT;
    case 62: return kVk_RSHIFT;
    case 37: return kVk_LCONTROL;
    case 105: return kVk_RCONTROL;
    case 64: return kVk_LMENU;
    case 108: return kVk_RMENU;
    case 133: return kVk_LWIN;
    case 134: return kVk_RWIN;
    default: return -1;
  }
}

}  // namespace

int32_t VirtualKeyOf(int key, Qt::KeyboardModifiers modifiers, uint32_t scanCode, uint32_t keySym) {
  if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_AltGr ||
      key == Qt::Key_Meta || key == Qt::Key_Super_L || key == Qt::Key_Super_R) {
    int32_t side = ModifierSide(scanCode, keySym);
    // With no side known the key goes on to kKeys, which gives Key_Shift the left code.
    if (side >= 0) return side;
  }
  if (modifiers & Qt::KeypadModifier) {
    // Num Lock on gives digits; off, the keypad's navigation keys, which
    // share their codes with the main block.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return kVk_NUMPAD0 + (key - Qt::Key_0);
    // Key_7 has become kVk_NUMPAD0 + 7 above; Key_Plus gives kVk_ADD here and not kVk_OEM_PLUS, as
    // it would in kKeys. Key_Home has no row and goes on to kKeys.
    int32_t code = Find(kKeypad, key);
    if (code >= 0) return code;
  } else if (scanCode) {
    // On a French layout keycode 10 types an ampersand but is still '1'. Letter keycodes are not
    // in this table, so they fall through to the tests below.
    int32_t code = Find(kPlaces, int(scanCode));
    if (code >= 0) return code;
  }
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return kVk_F1 + (key - Qt::Key_F1);
  // Qt numbers A to Z and 0 to 9 by their ASCII capitals and digits, which are also the
  // virtual-key codes, so the value passes unchanged.
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return key;
  int32_t code = Find(kKeys, key);
  if (code >= 0) return code;
  if (scanCode) {
    // Keycode 24 gives 'Q' for a Cyrillic letter, while on a French layout the same key was Key_A
    // and has returned 'A' already.
    code = Find(kLetterPlaces, int(scanCode));
    if (code >= 0) return code;
  }
  // FieldView posts no key event for 0, though the characters typed still go out.
  return 0;
}

}  // namespace tobik
