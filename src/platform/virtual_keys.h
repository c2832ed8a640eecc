// Windows virtual-key codes, the keys' one list: their names in input
// scripts, the desktop's key map, and the runtime's key rules all use it.
// Letters and digits are their upper-case characters; F1-F24 are
// kVkF1 + n - 1; the keypad's digits kVkNumpad0 + n.
#pragma once
#include <cstdint>
#include <string_view>

namespace tobik {

#define TOBIK_VIRTUAL_KEYS(X)                                                                                 \
  X(LBUTTON, 1) X(RBUTTON, 2) X(CANCEL, 3) X(MBUTTON, 4) X(BACK, 8) X(TAB, 9) X(CLEAR, 12) X(RETURN, 13)     \
  X(SHIFT, 16) X(CONTROL, 17) X(MENU, 18) X(PAUSE, 19) X(CAPITAL, 20) X(ESCAPE, 27) X(SPACE, 32)            \
  X(PRIOR, 33) X(NEXT, 34) X(END, 35) X(HOME, 36) X(LEFT, 37) X(UP, 38) X(RIGHT, 39) X(DOWN, 40)            \
  X(SELECT, 41) X(PRINT, 42) X(EXECUTE, 43) X(SNAPSHOT, 44) X(INSERT, 45) X(DELETE, 46) X(HELP, 47)         \
  X(LWIN, 91) X(RWIN, 92) X(APPS, 93) X(SLEEP, 95) X(NUMPAD0, 96) X(MULTIPLY, 106) X(ADD, 107)              \
  X(SEPARATOR, 108) X(SUBTRACT, 109) X(DECIMAL, 110) X(DIVIDE, 111) X(F1, 112) X(NUMLOCK, 144)              \
  X(SCROLL, 145) X(LSHIFT, 160) X(RSHIFT, 161) X(LCONTROL, 162) X(RCONTROL, 163) X(LMENU, 164)             \
  X(RMENU, 165) X(VOLUME_MUTE, 173) X(VOLUME_DOWN, 174) X(VOLUME_UP, 175) X(MEDIA_NEXT_TRACK, 176)          \
  X(MEDIA_PREV_TRACK, 177) X(MEDIA_STOP, 178) X(MEDIA_PLAY_PAUSE, 179) X(OEM_1, 186) X(OEM_PLUS, 187)       \
  X(OEM_COMMA, 188) X(OEM_MINUS, 189) X(OEM_PERIOD, 190) X(OEM_2, 191) X(OEM_3, 192) X(OEM_4, 219)          \
  X(OEM_5, 220) X(OEM_6, 221) X(OEM_7, 222) X(OEM_102, 226) X(PACKET, 231)

enum VirtualKey : int32_t {
#define TOBIK_VK_CONSTANT(name, code) kVk_##name = code,
  TOBIK_VIRTUAL_KEYS(TOBIK_VK_CONSTANT)
#undef TOBIK_VK_CONSTANT
};

struct VirtualKeyName {
  const char* name;
  int32_t code;
};

inline constexpr VirtualKeyName kVirtualKeyNames[] = {
#define TOBIK_VK_NAME(name, code) {#name, code},
    TOBIK_VIRTUAL_KEYS(TOBIK_VK_NAME)
#undef TOBIK_VK_NAME
};

// The names people usually write for keys whose Windows names differ.
inline constexpr VirtualKeyName kVirtualKeyAliases[] = {
    {"ENTER", kVk_RETURN},      {"ESC", kVk_ESCAPE},     {"CTRL", kVk_CONTROL},    {"ALT", kVk_MENU},
    {"BACKSPACE", kVk_BACK},    {"PAGEUP", kVk_PRIOR},   {"PAGEDOWN", kVk_NEXT},   {"PGUP", kVk_PRIOR},
    {"PGDN", kVk_NEXT},         {"DEL", kVk_DELETE},     {"INS", kVk_INSERT},      {"LCTRL", kVk_LCONTROL},
    {"RCTRL", kVk_RCONTROL},    {"LALT", kVk_LMENU},     {"RALT", kVk_RMENU},      {"CAPSLOCK", kVk_CAPITAL},
    {"SCROLLLOCK", kVk_SCROLL}, {"PRINTSCREEN", kVk_SNAPSHOT},
};

inline bool SameKeyName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'a' && a[i] <= 'z' ? char(a[i] - 32) : a[i];
    char y = b[i] >= 'a' && b[i] <= 'z' ? char(b[i] - 32) : b[i];
    if (x != y) return false;
  }
  return true;
}

// The code of a key's name in the list or among the aliases, in any case,
// or -1.
inline int32_t VirtualKeyOfName(std::string_view name) {
  for (const VirtualKeyName& k : kVirtualKeyNames)
    if (SameKeyName(name, k.name)) return k.code;
  for (const VirtualKeyName& k : kVirtualKeyAliases)
    if (SameKeyName(name, k.name)) return k.code;
  return -1;
}

}  // namespace tobik
