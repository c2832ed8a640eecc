// Qt's keys as the key codes programs read: every key of the key-code
// table from the Qt key and modifiers that make it, left and right
// modifiers from the keysym or the X keycode, and the main block's
// punctuation by its place on layouts that print other characters there.
#include <gtest/gtest.h>

#include "platform/desktop/key_map.h"

namespace tobik {
namespace {

struct KeyCase {
  int key;
  Qt::KeyboardModifiers modifiers;
  uint32_t scanCode, keySym;
  int32_t code;
};

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kPad = Qt::KeypadModifier;

TEST(KeyMap, EveryKeyOfTheKeyCodeTable) {
  std::vector<KeyCase> cases;
  for (int k = 0; k < 12; ++k) cases.push_back({Qt::Key_F1 + k, kNone, 0, 0, 112 + k});
  for (int k = 0; k < 26; ++k) cases.push_back({Qt::Key_A + k, kNone, 0, 0, 65 + k});
  for (int k = 0; k < 10; ++k) cases.push_back({Qt::Key_0 + k, kPad, 0, 0, 96 + k});
  for (int k = 0; k < 10; ++k) cases.push_back({Qt::Key_0 + k, kNone, 0, 0, 48 + k});
  const KeyCase rest[] = {
      {Qt::Key_Period, kPad, 0, 0, 110},   {Qt::Key_Plus, kPad, 0, 0, 107},      {Qt::Key_Minus, kPad, 0, 0, 109},
      {Qt::Key_Asterisk, kPad, 0, 0, 106}, {Qt::Key_Slash, kPad, 0, 0, 111},     {Qt::Key_VolumeMute, kNone, 0, 0, 173},
      {Qt::Key_NumLock, kNone, 0, 0, 144}, {Qt::Key_QuoteLeft, kNone, 0, 0, 192}, {Qt::Key_Minus, kNone, 0, 0, 189},
      {Qt::Key_Equal, kNone, 0, 0, 187},   {Qt::Key_Backslash, kNone, 0, 0, 220}, {Qt::Key_BracketLeft, kNone, 0, 0, 219},
      {Qt::Key_BracketRight, kNone, 0, 0, 221}, {Qt::Key_Semicolon, kNone, 0, 0, 186},
      {Qt::Key_Apostrophe, kNone, 0, 0, 222}, {Qt::Key_Comma, kNone, 0, 0, 188}, {Qt::Key_Period, kNone, 0, 0, 190},
      {Qt::Key_Slash, kNone, 0, 0, 191},   {Qt::Key_Escape, kNone, 0, 0, 27},    {Qt::Key_Tab, kNone, 0, 0, 9},
      {Qt::Key_CapsLock, kNone, 0, 0, 20}, {Qt::Key_Super_L, kNone, 0, 0, 91},   {Qt::Key_Backspace, kNone, 0, 0, 8},
      {Qt::Key_Return, kNone, 0, 0, 13},   {Qt::Key_Menu, kNone, 0, 0, 93},      {Qt::Key_Left, kNone, 0, 0, 37},
      {Qt::Key_Right, kNone, 0, 0, 39},    {Qt::Key_Up, kNone, 0, 0, 38},        {Qt::Key_Down, kNone, 0, 0, 40},
      {Qt::Key_Insert, kNone, 0, 0, 45},   {Qt::Key_Delete, kNone, 0, 0, 46},    {Qt::Key_Home, kNone, 0, 0, 36},
      {Qt::Key_End, kNone, 0, 0, 35},      {Qt::Key_PageUp, kNone, 0, 0, 33},    {Qt::Key_PageDown, kNone, 0, 0, 34},
      {Qt::Key_Printer, kNone, 0, 0, 42},  {Qt::Key_ScrollLock, kNone, 0, 0, 145}, {Qt::Key_Pause, kNone, 0, 0, 19},
      {Qt::Key_Space, kNone, 0, 0, 32},
      // Shift, Ctrl and Alt: left ones as 160, 162, 164 (the input filter
      // makes them 16, 17, 18), right ones their own.
      {Qt::Key_Shift, kNone, 0, 0xffe1, 160},   {Qt::Key_Shift, kNone, 0, 0xffe2, 161},
      {Qt::Key_Control, kNone, 0, 0xffe3, 162}, {Qt::Key_Control, kNone, 0, 0xffe4, 163},
      {Qt::Key_Alt, kNone, 0, 0xffe9, 164},     {Qt::Key_AltGr, kNone, 0, 0xfe03, 165},
      {Qt::Key_Shift, kNone, 62, 0, 161},       {Qt::Key_Control, kNone, 105, 0, 163},
      {Qt::Key_Alt, kNone, 108, 0, 165},        {Qt::Key_Shift, kNone, 0, 0, 160},
      {Qt::Key_Meta, kNone, 134, 0xffec, 92},
      // Keypad with Num Lock off: the navigation keys' codes; Enter.
      {Qt::Key_End, kPad, 0, 0, 35},       {Qt::Key_Clear, kPad, 0, 0, 12},      {Qt::Key_Enter, kPad, 0, 0, 13},
      // Shifted keys keep the key's code.
      {Qt::Key_Exclam, Qt::ShiftModifier, 0, 0, 49}, {Qt::Key_ParenRight, Qt::ShiftModifier, 0, 0, 48},
      {Qt::Key_Question, Qt::ShiftModifier, 0, 0, 191}, {Qt::Key_BraceLeft, Qt::ShiftModifier, 0, 0, 219},
      // A Czech layout: the places of 1, = and [ print ě (Qt key U+011A), ´
      // (dead acute) and ú.
      {0x11A, kNone, 10, 0x1ec, 49},  {Qt::Key_Dead_Acute, kNone, 21, 0xfe51, 187},
      {Qt::Key_Uacute, kNone, 34, 0xfa, 219},
      // A Russian layout: the letter at the place of Q.
      {Qt::Key_unknown, kNone, 24, 0x6ca, 'Q'},
      {Qt::Key_unknown, kNone, 0, 0, 0},
  };
  cases.insert(cases.end(), std::begin(rest), std::end(rest));
  for (const KeyCase& c : cases)
    EXPECT_EQ(VirtualKeyOf(c.key, c.modifiers, c.scanCode, c.keySym), c.code)
        << "Qt key 0x" << std::hex << c.key << " modifiers 0x" << int(c.modifiers) << " scan " << std::dec
        << c.scanCode;
}

}  // namespace
}  // namespace tobik
