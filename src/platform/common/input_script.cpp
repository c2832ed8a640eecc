#include "platform/input_script.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <sstream>

#include "platform/joysticks.h"
#include "platform/platform_files.h"
#include "platform/virtual_keys.h"

namespace tobik {

namespace {

// Far more events than a run can take; endless input stops here.
constexpr uint64_t kLargestScript = uint64_t(256) << 20;

std::vector<ScriptedEvent> script;
size_t next = 0;
std::deque<DialogAnswer> answers;  // given, not yet taken by a dialog

// The key that types a character on a US keyboard; characters without
// one come as injected Unicode characters do.
constexpr int32_t kPacketKey = kVk_PACKET;

int32_t KeyOfCharacter(char32_t c) {
  if (c >= 'a' && c <= 'z') return int32_t(c - 'a' + 'A');
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ') return int32_t(c);
  if (c == '\n' || c == '\r') return kVk_RETURN;
  if (c == '\t') return kVk_TAB;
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
    if (line[i] == '#') break;
    if (line[i] == '"') {
      std::string text;
      size_t j = i + 1;
      for (; j < line.size() && line[j] != '"'; ++j) {
        if (line[j] == '\\' && j + 1 < line.size()) ++j;
        text += line[j];
      }
      if (j >= line.size()) {
        error = "a text without its closing quote";
        return false;
      }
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
  if (name.size() == 1 && std::isalnum(uint8_t(name[0]))) return std::toupper(uint8_t(name[0]));
  int64_t v;
  if (ParseInt(name, v)) return v >= 1 && v <= 255 ? int32_t(v) : -1;
  if (name.size() >= 2 && name[0] == 'F') {
    int64_t f;
    if (ParseInt(name.substr(1), f) && f >= 1 && f <= 24) return int32_t(kVk_F1 + f - 1);
  }
  if (name.rfind("NUMPAD", 0) == 0 && name.size() == 7 && std::isdigit(uint8_t(name[6])))
    return kVk_NUMPAD0 + (name[6] - '0');
  return VirtualKeyOfName(name);
}

namespace {

// One line of a script as its verb's parser sees it.
struct ScriptLine {
  const std::vector<std::string>& w;  // tick, event, verb, arguments
  int64_t tick;
  std::vector<ScriptedEvent>& out;
  bool (&shiftHeld)[2];  // left, right: whether that Shift is still down at a release
  std::string error;

  bool Fail(std::string why) {
    error = std::move(why);
    return false;
  }
  void Add(int64_t at, const PlatformEvent& e) {
    ScriptedEvent& s = out.emplace_back();
    s.tick = at;
    s.event = e;
  }
  ScriptedEvent& AddOf(ScriptedEvent::Type type) {
    ScriptedEvent& s = out.emplace_back();
    s.tick = tick;
    s.type = type;
    return s;
  }
  // Word `at` as a whole number from `low` to `high`.
  bool Number(size_t at, int64_t low, int64_t high, int64_t& v) const {
    return w.size() > at && ParseInt(w[at], v) && v >= low && v <= high;
  }
  bool Text(size_t at, std::string& text) const {
    if (w.size() <= at || w[at].empty() || w[at][0] != '"') return false;
    text = w[at].substr(1);
    return true;
  }
  bool IsText(size_t at) const { return w.size() > at && !w[at].empty() && w[at][0] == '"'; }
};

bool KeyVerb(ScriptLine& l) {
  const std::string& verb = l.w[2];
  int32_t code = l.w.size() > 3 ? KeyCodeOfName(l.w[3]) : -1;
  if (code < 0)
    return l.Fail("\"key " + verb + "\" wants a key name (LEFT, A, 7, F1, ENTER, ...)" +
                  (l.w.size() > 3 ? ", not " + l.w[3] : std::string()));
  size_t words = verb == "repeat" ? 5 : 4;
  int64_t n = 0;
  if (verb == "repeat" && (l.w.size() != 5 || !l.Number(4, 1, 1000, n)))
    return l.Fail("\"key repeat\" wants a key and a count from 1 to 1000");
  if (l.w.size() != words) return l.Fail("too many words for \"key " + verb + "\"");
  if (code == kVk_SHIFT || code == kVk_LSHIFT || code == kVk_RSHIFT) {
    int side = code == kVk_RSHIFT ? 1 : 0;
    if (verb == "down") l.shiftHeld[side] = true;
    if (verb == "up" || verb == "press") l.shiftHeld[side] = false;
  }
  bool shift = l.shiftHeld[0] || l.shiftHeld[1];
  if (verb == "down") l.Add(l.tick, KeyEvent(EventKind::KeyDown, code));
  if (verb == "up") l.Add(l.tick, KeyEvent(EventKind::KeyUp, code, 0, shift));
  if (verb == "press") {
    l.Add(l.tick, KeyEvent(EventKind::KeyDown, code));
    l.Add(l.tick + 1, KeyEvent(EventKind::KeyUp, code, 0, shift));
  }
  for (int64_t k = 0; k < n; ++k) l.Add(l.tick, KeyEvent(EventKind::KeyDown, code, 1));
  return true;
}

bool TypeVerb(ScriptLine& l) {
  std::string text;
  std::u32string chars;
  if (l.w.size() != 3 || !l.Text(2, text)) return l.Fail("\"type\" wants one text in quotes");
  if (!DecodeUtf8(text, chars)) return l.Fail("the text is not UTF-8");
  for (char32_t c : chars) {
    int32_t k = KeyOfCharacter(c);
    l.Add(l.tick, KeyEvent(EventKind::KeyDown, k));
    l.Add(l.tick, ValueEvent(EventKind::Character, int32_t(c)));
    l.Add(l.tick, KeyEvent(EventKind::KeyUp, k));
  }
  return true;
}

// "mouse move field X Y": field pixels, x from the left and y up from the
// bottom as programs count, at any scale of the window.
bool MouseMoveVerb(ScriptLine& l) {
  int64_t x, y;
  bool field = l.w.size() == 6 && l.w[3] == "field";
  size_t at = field ? 4 : 3;
  if (l.w.size() != at + 2 || !l.Number(at, -100000, 100000, x) || !l.Number(at + 1, -100000, 100000, y))
    return l.Fail("\"mouse move\" wants X and Y in client pixels, or field X Y in field pixels");
  PlatformEvent e = PointEvent(EventKind::MouseMove, int32_t(x), int32_t(y));
  e.point.fieldPixels = field;
  l.Add(l.tick, e);
  return true;
}

bool MouseButtonVerb(ScriptLine& l) {
  const std::string& verb = l.w[2];
  int32_t b = l.w.size() == 4 ? ButtonOf(l.w[3]) : -1;
  if (b < 0) return l.Fail("\"mouse " + verb + "\" wants left, right or middle");
  if (verb == "down" || verb == "click") l.Add(l.tick, ValueEvent(EventKind::MouseDown, b));
  if (verb == "double") l.Add(l.tick, ValueEvent(EventKind::MouseDouble, b));
  if (verb != "down") l.Add(l.tick, ValueEvent(EventKind::MouseUp, b));
  return true;
}

bool MouseWheelVerb(ScriptLine& l) {
  int64_t n;
  if (l.w.size() != 4 || !l.Number(3, -1000, 1000, n)) return l.Fail("\"mouse wheel\" wants a number of notches");
  l.Add(l.tick, ValueEvent(EventKind::MouseWheel, int32_t(n)));
  return true;
}

bool JoyVerb(ScriptLine& l) {
  const std::string& verb = l.w[2];
  int64_t j;
  if (!l.Number(3, 0, 3, j)) return l.Fail("\"joy " + verb + "\" wants a joystick 0 to 3");
  int32_t stick = int32_t(j);
  if (verb == "connect" || verb == "disconnect") {
    if (l.w.size() != 4) return l.Fail("too many words for \"joy " + verb + "\"");
    l.Add(l.tick, JoyEvent(EventKind::JoyConnect, stick, 0, verb == "connect"));
  } else if (verb == "axis") {
    static const std::string kAxes = "xyzruv";
    char* end = nullptr;
    double v = l.w.size() == 6 ? std::strtod(l.w[5].c_str(), &end) : 0;
    size_t axis = l.w.size() == 6 && l.w[4].size() == 1 ? kAxes.find(l.w[4][0]) : std::string::npos;
    if (axis == std::string::npos || !end || *end || !(v >= -1 && v <= 1))
      return l.Fail("\"joy axis\" wants a joystick, an axis (x y z r u v) and a value from -1 to 1");
    l.Add(l.tick, JoyEvent(EventKind::JoyAxis, stick, int32_t(axis), int32_t(std::lround(v * 1000000))));
  } else if (verb == "button") {
    int64_t k;
    if (l.w.size() != 6 || !l.Number(4, 0, 31, k) || (l.w[5] != "down" && l.w[5] != "up"))
      return l.Fail("\"joy button\" wants a joystick, a button 0 to 31 and down or up");
    l.Add(l.tick, JoyEvent(EventKind::JoyButton, stick, int32_t(k), l.w[5] == "down"));
  } else {
    int64_t d = 0;
    if (l.w.size() != 5 || (l.w[4] != "center" && !l.Number(4, 0, 359, d)))
      return l.Fail("\"joy pov\" wants a joystick and degrees 0 to 359 or center");
    l.Add(l.tick, JoyEvent(EventKind::JoyPov, stick, 0, l.w[4] == "center" ? -1 : int32_t(d * 100)));
  }
  return true;
}

bool FocusVerb(ScriptLine& l) {
  if (l.w.size() != 3) return l.Fail("\"focus\" is followed by in or out");
  l.Add(l.tick, FlagEvent(EventKind::Focus, l.w[2] == "in"));
  return true;
}

bool CloseVerb(ScriptLine& l) {
  if (l.w.size() != 2) return l.Fail("\"close\" takes nothing more");
  l.Add(l.tick, PlatformEvent{});
  return true;
}

bool QuitVerb(ScriptLine& l) {
  if (l.w.size() != 2) return l.Fail("\"quit\" takes nothing more");
  l.AddOf(ScriptedEvent::Type::Quit);
  return true;
}

// Window-table entries are whole numbers from 0; far beyond any table.
constexpr int64_t kLargestObject = (1 << 20) - 1;

bool ControlVerb(ScriptLine& l) {
  const std::string& verb = l.w[2];
  int64_t object, item = -1;
  if (!l.Number(3, 0, kLargestObject, object)) return l.Fail("\"control " + verb + "\" wants an object number from 0");
  ScriptedEvent s;
  s.tick = l.tick;
  s.type = ScriptedEvent::Type::Action;
  s.action.object = PlatformObjectId(object);
  size_t words = 4;
  if (verb == "click") {
    s.action.kind = UserActionKind::Click;
  } else if (verb == "focus") {
    s.action.kind = UserActionKind::Focus;
  } else if (verb == "text") {
    std::u32string chars;
    if (!l.Text(4, s.text)) return l.Fail("\"control text\" wants an object and a text in quotes");
    if (!DecodeUtf8(s.text, chars)) return l.Fail("the text is not UTF-8");
    s.action.kind = UserActionKind::Type;
    words = 5;
  } else if (verb == "select") {
    if (!l.Number(4, -1, kLargestObject, item)) return l.Fail("\"control select\" wants an object and an item from 0, or -1");
    s.action.kind = UserActionKind::Select;
    s.action.item = int32_t(item);
    words = 5;
  } else {
    char* end = nullptr;
    double v = l.w.size() > 4 ? std::strtod(l.w[4].c_str(), &end) : -1;
    if (!end || *end || !(v >= 0 && v <= 1)) return l.Fail("\"control value\" wants an object and a value from 0 to 1");
    s.action.kind = UserActionKind::Drag;
    s.action.value = v;
    words = 5;
  }
  if (l.w.size() != words) return l.Fail("too many words for \"control " + verb + "\"");
  l.out.push_back(std::move(s));
  return true;
}

bool DialogVerb(ScriptLine& l) {
  const std::string& verb = l.w[2];
  ScriptedEvent& s = l.AddOf(ScriptedEvent::Type::Answer);
  DialogAnswer& a = s.answer;
  if (verb == "ok") {
    a.kind = DialogAnswerKind::Ok;
    if (l.w.size() == 4 && !l.Text(3, a.text)) return l.Fail("\"dialog ok\" takes a text in quotes or nothing");
    a.hasText = l.w.size() == 4;
    if (l.w.size() > 4) return l.Fail("too many words for \"dialog ok\"");
  } else if (verb == "cancel") {
    a.kind = DialogAnswerKind::Cancel;
    if (l.w.size() != 3) return l.Fail("\"dialog cancel\" takes nothing more");
  } else if (verb == "button") {
    static const char* const kButtons[] = {"ok", "cancel", "abort", "retry", "ignore", "yes", "no"};
    a.kind = DialogAnswerKind::Button;
    auto it = l.w.size() == 4 ? std::find(std::begin(kButtons), std::end(kButtons), l.w[3]) : std::end(kButtons);
    if (it == std::end(kButtons)) return l.Fail("\"dialog button\" wants ok, cancel, abort, retry, ignore, yes or no");
    a.button = DialogButton(it - std::begin(kButtons));
  } else {
    a.kind = DialogAnswerKind::Find;
    if (!l.Text(3, a.text)) return l.Fail("\"dialog find\" wants a text in quotes, then case and word if wanted");
    a.hasText = true;
    for (size_t i = 4; i < l.w.size(); ++i) {
      if (l.w[i] == "case" && !a.matchCase) a.matchCase = true;
      else if (l.w[i] == "word" && !a.wholeWord) a.wholeWord = true;
      else return l.Fail("\"dialog find\" takes case and word after its text, not " + l.w[i]);
    }
  }
  if (a.hasText) {
    std::u32string chars;
    if (!DecodeUtf8(a.text, chars)) return l.Fail("the text is not UTF-8");
  }
  return true;
}

// Every event of the scripts: its first word, its verbs (null: none) and
// its parser; an unknown verb is named with the verbs there are.
struct ScriptVerb {
  const char* event;
  const char* verbs;  // space-separated, or null
  bool (*parse)(ScriptLine& line);
};

const ScriptVerb kScriptVerbs[] = {
    {"key", "down up press repeat", KeyVerb},
    {"type", nullptr, TypeVerb},
    {"mouse", "move", MouseMoveVerb},
    {"mouse", "down up click double", MouseButtonVerb},
    {"mouse", "wheel", MouseWheelVerb},
    {"joy", "connect disconnect axis button pov", JoyVerb},
    {"focus", "in out", FocusVerb},
    {"close", nullptr, CloseVerb},
    {"quit", nullptr, QuitVerb},
    {"control", "click text select value focus", ControlVerb},
    {"dialog", "ok cancel button find", DialogVerb},
};

bool HasWord(const char* list, const std::string& word) {
  std::istringstream in(list);
  std::string w;
  while (in >> w)
    if (w == word) return true;
  return false;
}

// "down, up, press or repeat" from an event's verb lists.
std::string VerbsOf(const std::string& event) {
  std::vector<std::string> all;
  for (const ScriptVerb& v : kScriptVerbs) {
    if (event != v.event || !v.verbs) continue;
    std::istringstream in(v.verbs);
    std::string w;
    while (in >> w) all.push_back(w);
  }
  std::string s;
  for (size_t i = 0; i < all.size(); ++i) s += (i == 0 ? "" : i + 1 == all.size() ? " or " : ", ") + all[i];
  return s;
}

}  // namespace

bool ParseInputScript(const std::string& text, std::vector<ScriptedEvent>& events, std::string& error) {
  std::istringstream in(text);
  std::string line;
  int64_t lastTick = 0;
  bool shiftHeld[2] = {false, false};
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
    if (tick < lastTick) return fail("tick " + w[0] + " comes after tick " + std::to_string(lastTick));
    lastTick = tick;
    if (w.size() < 2) return fail("an event is missing after the tick");
    const ScriptVerb* found = nullptr;
    bool known = false;
    for (const ScriptVerb& v : kScriptVerbs) {
      if (w[1] != v.event) continue;
      known = true;
      if (!v.verbs || (w.size() > 2 && HasWord(v.verbs, w[2]))) {
        found = &v;
        break;
      }
    }
    if (!known) return fail("unknown event " + w[1] + " (key, type, mouse, joy, focus, close, quit, control, dialog)");
    if (!found) return fail("\"" + w[1] + "\" is followed by " + VerbsOf(w[1]));
    ScriptLine l{w, tick, events, shiftHeld, {}};
    if (!found->parse(l)) return fail(l.error);
  }
  // A key press's release comes a tick later, after other events of that
  // tick were written: keep the ticks in order, each tick's own in its order.
  std::stable_sort(events.begin(), events.end(),
                   [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.tick < b.tick; });
  return true;
}

bool LoadInputScript(const std::string& path, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!PlatformReadWholeFile(path, bytes, error, kLargestScript)) return false;
  script.clear();
  next = 0;
  answers.clear();
  if (!ParseInputScript(std::string(bytes.begin(), bytes.end()), script, error)) {
    error = path + ":" + error;
    script.clear();
    return false;
  }
  return true;
}

void QueueScriptedEvents(int64_t tick) {
  for (; next < script.size() && script[next].tick <= tick; ++next) {
    ScriptedEvent& s = script[next];
    const PlatformEvent& e = s.event;
    switch (s.type) {
      case ScriptedEvent::Type::Quit:
        PlatformPostQuit();
        break;
      case ScriptedEvent::Type::Action:
        s.action.text = s.text.data();
        s.action.textLength = uint32_t(s.text.size());
        PlatformActAsUser(s.action);
        break;
      case ScriptedEvent::Type::Answer:
        answers.push_back(std::move(s.answer));
        break;
      case ScriptedEvent::Type::Event:
        // Joysticks are devices the program asks, not messages it is sent.
        if (e.kind == EventKind::JoyConnect) ScriptJoystick(e.joy.joystick, e.joy.value != 0);
        else if (e.kind == EventKind::JoyAxis) ScriptJoystickAxis(e.joy.joystick, e.joy.index, e.joy.value);
        else if (e.kind == EventKind::JoyButton) ScriptJoystickButton(e.joy.joystick, e.joy.index, e.joy.value != 0);
        else if (e.kind == EventKind::JoyPov) ScriptJoystickPov(e.joy.joystick, e.joy.value);
        else PlatformPostEvent(e);
        break;
    }
  }
}

bool TakeDialogAnswer(DialogAnswer& answer) {
  if (answers.empty()) return false;
  answer = std::move(answers.front());
  answers.pop_front();
  return true;
}

}  // namespace tobik
