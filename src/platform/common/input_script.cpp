/*
 * Turns a text of timed input into the events a user would cause. LoadInputScript reads the file
 * and has ParseInputScript check each line (a tick, an event, its arguments) and build a list
 * sorted by tick. QueueScriptedEvents then walks that list with the index next and hands over what
 * has come due. The platform calls it with 0 when the timer starts and with a growing count at
 * each timer message, so a tick counts timer messages and not milliseconds. The list and the index
 * are shared by loading and queueing, and loading starts both afresh.
 */
#include "platform/input_script.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "platform/joysticks.h"
#include "platform/platform_files.h"
#include "platform/virtual_keys.h"

namespace tobik {

namespace {

// Far more events than a run can take; endless input stops here.
constexpr uint64_t kLargestScript = uint64_t(256) << 20;

// Sorted by tick once loaded; entries before next have been handed over already.
std::vector<ScriptedEvent> script;
size_t next = 0;

// The key that types a character on a US keyboard; characters without
// one come as injected Unicode characters do.
constexpr int32_t kPacketKey = kVk_PACKET;

// Both characters of a key give the same code, and Shift itself is not reported: "a" and "A" both
// give 'A'. The Character event that "type" adds carries the real character.
int32_t KeyOfCharacter(char32_t c) {
  if (c >= 'a' && c <= 'z') return int32_t(c - 'a' + 'A');
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ') return int32_t(c);
  if (c == '\n' || c == '\r') return kVk_RETURN;
  if (c == '\t') return kVk_TAB;
  // The index is the digit whose key carries the sign: '%' stands at 5 and gives '5'.
  static const char kShiftedDigits[] = ")!@#$%^&*(";
  for (int d = 0; d < 10; ++d)
    if (c == char32_t(kShiftedDigits[d])) return '0' + d;
  static const struct {
    const char* chars;
    int32_t code;
  } kPunctuation[] = {{"`~", kVk_OEM_3},     {"-_", kVk_OEM_MINUS}, {"=+", kVk_OEM_PLUS},
                      {"[{", kVk_OEM_4},     {"]}", kVk_OEM_6},     {"\\|", kVk_OEM_5},
                      {";:", kVk_OEM_1},     {"'\"", kVk_OEM_7},    {",<", kVk_OEM_COMMA},
                      {".>", kVk_OEM_PERIOD}, {"/?", kVk_OEM_2}};
  for (const auto& p : kPunctuation)
    if (c == char32_t(p.chars[0]) || c == char32_t(p.chars[1])) return p.code;
  return kPacketKey;
}

// UTF-8 to code points; false on a malformed sequence.
bool DecodeUtf8(const std::string& s, std::u32string& out) {
  for (size_t i = 0; i < s.size();) {
    uint8_t b = uint8_t(s[i]);
    int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + size_t(n) > s.size()) return false;
    char32_t c = n == 1 ? b : n == 2 ? b & 31 : n == 3 ? b & 15 : b & 7;
    for (int k = 1; k < n; ++k) {
      uint8_t t = uint8_t(s[i + size_t(k)]);
      if ((t >> 6) != 2) return false;
      c = c << 6 | (t & 63);
    }
    out.push_back(c);
    i += size_t(n);
  }
  return true;
}

// The whole word must be a decimal number: "12a" and an empty word fail. v is written even when
// trailing characters make the result false.
bool ParseInt(const std::string& word, int64_t& v) {
  if (word.empty()) return false;
  char* end = nullptr;
  v = std::strtoll(word.c_str(), &end, 10);
  return *end == 0;
}

int32_t ButtonOf(const std::string& word) {
  return word == "left" ? 0 : word == "right" ? 1 : word == "middle" ? 2 : -1;
}

// One line's words; a quoted text stays one word, without its quotes.
bool SplitLine(const std::string& line, std::vector<std::string>& words, std::string& error) {
  for (size_t i = 0; i < line.size();) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
      continue;
    }
    // A # opens a comment only where a word could start; inside a word, as in a#b, it is an
    // ordinary character.
    if (line[i] == '#') break;
    if (line[i] == '"') {
      std::string text;
      size_t j = i + 1;
      for (; j < line.size() && line[j] != '"'; ++j) {
        // A backslash takes the next character as it stands, so \" puts a quote into the text and
        // \n puts the letter n, not a line end.
        if (line[j] == '\\' && j + 1 < line.size()) ++j;
        text += line[j];
      }
      if (j >= line.size()) {
        error = "a text without its closing quote";
        return false;
      }
      // The opening quote stays in front as a mark, so that "type" can tell a quoted text from a
      // bare word; it cuts the mark off with substr(1). An empty text is a word of just the mark.
      words.push_back("\"" + text);
      i = j + 1;
      continue;
    }
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
    words.push_back(line.substr(i, j - i));
    i = j;
  }
  return true;
}

}  // namespace

int32_t KeyCodeOfName(const std::string& word) {
  std::string name = word;
  for (char& c : name) c = char(std::toupper(uint8_t(c)));
  // A single digit is the key with that digit and not a key code, so this test must come before
  // the number test: "7" gives 55, the code of '7', while "13" gives key code 13.
  if (name.size() == 1 && std::isalnum(uint8_t(name[0]))) return std::toupper(uint8_t(name[0]));
  int64_t v;
  // A number outside 1 to 255 ends here with -1 and is not looked up as a name.
  if (ParseInt(name, v)) return v >= 1 && v <= 255 ? int32_t(v) : -1;
  if (name.size() >= 2 && name[0] == 'F') {
    int64_t f;
    if (ParseInt(name.substr(1), f) && f >= 1 && f <= 24) return int32_t(kVk_F1 + f - 1);
  }
  if (name.rfind("NUMPAD", 0) == 0 && name.size() == 7 && std::isdigit(uint8_t(name[6])))
    return kVk_NUMPAD0 + (name[6] - '0');
  return VirtualKeyOfName(name);
}

// Events are appended to the caller's list. After a failure the list may hold the events of
// earlier lines, so the caller must drop it; error starts with the number of the line, counted
// from 1 with blank lines included.
bool ParseInputScript(const std::string& text, std::vector<ScriptedEvent>& events, std::string& error) {
  std::istringstream in(text);
  std::string line;
  int64_t lastTick = 0;
  bool shiftHeld[2] = {false, false};  // left, right: whether the other Shift is still down at a release
  for (int number = 1; std::getline(in, line); ++number) {
    std::vector<std::string> w;
    std::string what;
    auto fail = [&](const std::string& why) {
      error = std::to_string(number) + ": " + why;
      return false;
    };
    if (!SplitLine(line, w, what)) return fail(what);
    if (w.empty()) continue;
    int64_t tick;
    if (!ParseInt(w[0], tick) || tick < 0) return fail("a line starts with its tick, a whole number from 0, not " + w[0]);
    // Ticks may repeat but not go back from one line to the next. The sort at the end is there for
    // releases, not for lines out of order.
    if (tick < lastTick) return fail("tick " + w[0] + " comes after tick " + std::to_string(lastTick));
    lastTick = tick;
    if (w.size() < 2) return fail("an event is missing after the tick");
    auto add = [&](int64_t t, EventKind kind, int32_t a = 0, int32_t b = 0, int32_t c = 0) {
      events.push_back({t, false, {kind, a, b, c}});
    };
    auto key = [&](size_t at, int32_t& code) {
      if (w.size() <= at) return false;
      code = KeyCodeOfName(w[at]);
      return code >= 0;
    };
    const std::string& e = w[1];
    const std::string verb = w.size() > 2 ? w[2] : "";
    int32_t code;
    if (e == "key") {
      if (verb == "down" || verb == "up" || verb == "press" || verb == "repeat") {
        if (!key(3, code)) return fail("\"key " + verb + "\" wants a key name (LEFT, A, 7, F1, ENTER, ...)" +
                                   (w.size() > 3 ? ", not " + w[3] : std::string()));
        // Code 161 counts as the right Shift, 16 and 160 as the left. The flags change before the
        // release is added, so it tells what is still held: with 160 and 161 down, "key up 160"
        // carries 1 and a following "key up 161" carries 0.
        if (code == 16 || code == 160 || code == 161) {
          int side = code == 161 ? 1 : 0;
          if (verb == "down") shiftHeld[side] = true;
          if (verb == "up" || verb == "press") shiftHeld[side] = false;
        }
        if (verb == "down") add(tick, EventKind::KeyDown, code, 0);
        else if (verb == "up") add(tick, EventKind::KeyUp, code, shiftHeld[0] || shiftHeld[1]);
        else if (verb == "press") add(tick, EventKind::KeyDown, code, 0), add(tick + 1, EventKind::KeyUp, code, shiftHeld[0] || shiftHeld[1]);
        else {
          // Repeats differ from a first press by the 1 in their last value, and all fall in the
          // same tick. The limit of 1000 bounds what one line can add.
          int64_t n;
          if (w.size() != 5 || !ParseInt(w[4], n) || n < 1 || n > 1000) return fail("\"key repeat\" wants a key and a count from 1 to 1000");
          for (int64_t k = 0; k < n; ++k) add(tick, EventKind::KeyDown, code, 1);
        }
        if ((verb == "repeat" && w.size() != 5) || (verb != "repeat" && w.size() != 4)) return fail("too many words for \"key " + verb + "\"");
      } else {
        return fail("\"key\" is followed by down, up, press or repeat");
      }
    } else if (e == "type") {
      std::u32string chars;
      if (w.size() != 3 || w[2].empty() || w[2][0] != '"') return fail("\"type\" wants one text in quotes");
      if (!DecodeUtf8(w[2].substr(1), chars)) return fail("the text is not UTF-8");
      // A character's three events share the line's tick, so a whole text arrives at once, unlike
      // "key press", whose release waits a tick.
      for (char32_t c : chars) {
        int32_t k = KeyOfCharacter(c);
        add(tick, EventKind::KeyDown, k, 0);
        add(tick, EventKind::Character, int32_t(c));
        add(tick, EventKind::KeyUp, k);
      }
    } else if (e == "mouse") {
      int64_t x, y, n;
      if (verb == "move") {
        // "mouse move field X Y": field pixels, x from the left and y up
        // from the bottom as programs count, at any scale of the window.
        bool field = w.size() == 6 && w[3] == "field";
        // The word "field" moves the numbers one place on: in "5 mouse move field 10 20" X is word
        // 4, without "field" it is word 3. The limit of 100000 also keeps both within 32 bits.
        size_t at = field ? 4 : 3;
        if (w.size() != at + 2 || !ParseInt(w[at], x) || !ParseInt(w[at + 1], y) || std::llabs(x) > 100000 ||
            std::llabs(y) > 100000)
          return fail("\"mouse move\" wants X and Y in client pixels, or field X Y in field pixels");
        add(tick, EventKind::MouseMove, int32_t(x), int32_t(y), field ? kMouseInFieldPixels : 0);
      } else if (verb == "down" || verb == "up" || verb == "click" || verb == "double") {
        int32_t b = w.size() == 4 ? ButtonOf(w[3]) : -1;
        if (b < 0) return fail("\"mouse " + verb + "\" wants left, right or middle");
        // A click is a down and an up in one tick. A double puts MouseDouble in place of the down
        // and adds no first click before it; a script that wants one writes it as its own line.
        if (verb == "down" || verb == "click") add(tick, EventKind::MouseDown, b);
        if (verb == "double") add(tick, EventKind::MouseDouble, b);
        if (verb != "down") add(tick, EventKind::MouseUp, b);
      } else if (verb == "wheel") {
        if (w.size() != 4 || !ParseInt(w[3], n) || std::llabs(n) > 1000) return fail("\"mouse wheel\" wants a number of notches");
        add(tick, EventKind::MouseWheel, int32_t(n));
      } else {
        return fail("\"mouse\" is followed by move, down, up, click, double or wheel");
      }
    } else if (e == "joy") {
      int64_t j;
      if (w.size() < 4 || !ParseInt(w[3], j) || j < 0 || j > 3) return fail("\"joy " + verb + "\" wants a joystick 0 to 3");
      if (verb == "connect" || verb == "disconnect") {
        if (w.size() != 4) return fail("too many words for \"joy " + verb + "\"");
        add(tick, EventKind::JoyConnect, int32_t(j), verb == "connect" ? 1 : 0);
      } else if (verb == "axis") {
        // The position in this string is the axis number handed on: x is 0, z is 2, v is 5.
        static const std::string kAxes = "xyzruv";
        char* end = nullptr;
        double v = w.size() == 6 ? std::strtod(w[5].c_str(), &end) : 0;
        size_t axis = w.size() == 6 && w[4].size() == 1 ? kAxes.find(w[4][0]) : std::string::npos;
        // The range test is written as a negation so that NaN, which strtod accepts, is refused
        // too. end stays null when the word count is wrong.
        if (axis == std::string::npos || !end || *end || !(v >= -1 && v <= 1))
          return fail("\"joy axis\" wants a joystick, an axis (x y z r u v) and a value from -1 to 1");
        // The value travels as whole millionths, since events carry integers: 0.5 becomes 500000.
        add(tick, EventKind::JoyAxis, int32_t(j), int32_t(axis), int32_t(std::lround(v * 1000000)));
      } else if (verb == "button") {
        int64_t k;
        if (w.size() != 6 || !ParseInt(w[4], k) || k < 0 || k > 31 || (w[5] != "down" && w[5] != "up"))
          return fail("\"joy button\" wants a joystick, a button 0 to 31 and down or up");
        add(tick, EventKind::JoyButton, int32_t(j), int32_t(k), w[5] == "down" ? 1 : 0);
      } else if (verb == "pov") {
        int64_t d;
        if (w.size() != 5 || (w[4] != "center" && (!ParseInt(w[4], d) || d < 0 || d >= 360)))
          return fail("\"joy pov\" wants a joystick and degrees 0 to 359 or center");
        // Directions are in hundredths of a degree, so 90 becomes 9000; -1 is the centre. d is
        // unset for "center" and must not be read then.
        add(tick, EventKind::JoyPov, int32_t(j), w[4] == "center" ? -1 : int32_t(d * 100));
      } else {
        return fail("\"joy\" is followed by connect, disconnect, axis, button or pov");
      }
    } else if (e == "focus") {
      if (w.size() != 3 || (verb != "in" && verb != "out")) return fail("\"focus\" is followed by in or out");
      add(tick, EventKind::Focus, verb == "in" ? 1 : 0);
    } else if (e == "close") {
      if (w.size() != 2) return fail("\"close\" takes nothing more");
      add(tick, EventKind::Close);
    } else if (e == "quit") {
      if (w.size() != 2) return fail("\"quit\" takes nothing more");
      events.push_back({tick, true, {}});
    } else {
      return fail("unknown event " + e + " (key, type, mouse, joy, focus, close, quit)");
    }
  }
  // A key press's release comes a tick later, after other events of that
  // tick were written: keep the ticks in order, each tick's own in its order.
  std::stable_sort(events.begin(), events.end(),
                   [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.tick < b.tick; });
  return true;
}

// A file that cannot be read leaves the script loaded before as it was. One that does not parse
// leaves an empty script, so no half of it is played, and the error reads path:line: reason.
bool LoadInputScript(const std::string& path, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!PlatformReadWholeFile(path, bytes, error, kLargestScript)) return false;
  script.clear();
  next = 0;
  if (!ParseInputScript(std::string(bytes.begin(), bytes.end()), script, error)) {
    error = path + ":" + error;
    script.clear();
    return false;
  }
  return true;
}

// Events up to and including the tick are handed over, each once, as next only moves forward here.
// Joystick changes take effect at once, before the program has taken the events queued ahead of
// them. PlatformNextMessage looks for a quit before it looks at the queue, so a scripted quit
// overtakes events of the same tick.
void QueueScriptedEvents(int64_t tick) {
  for (; next < script.size() && script[next].tick <= tick; ++next) {
    const ScriptedEvent& s = script[next];
    const PlatformEvent& e = s.event;
    // Joysticks are devices the program asks, not messages it is sent.
    if (s.quit) PlatformPostQuit();
    else if (e.kind == EventKind::JoyConnect) ScriptJoystick(e.a, e.b != 0);
    else if (e.kind == EventKind::JoyAxis) ScriptJoystickAxis(e.a, e.b, e.c);
    else if (e.kind == EventKind::JoyButton) ScriptJoystickButton(e.a, e.b, e.c != 0);
    else if (e.kind == EventKind::JoyPov) ScriptJoystickPov(e.a, e.b);
    else PlatformPostEvent(e);
  }
}

}  // namespace tobik
