/*
 * Turns a program's raw operands into complete dialog descriptions, and a typed file name into a
 * full one, keeping nothing between calls. WorkOutFileDialog splits the initial name into folder,
 * name and extension, pairs filter names with masks line by line, then picks the filter to select.
 * Its result is handed back to TypedFileName, which completes the user's entry from the same
 * folder, name and extension; a caller may fill in an empty folder in between. Message box numbers
 * out of range are replaced by usable ones, not refused.
 */
#include "ui/dialog_rules.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "engine/operands.h"
#include "platform/platform_dialogs.h"
#include "system/file_names.h"

namespace tobik {

namespace {

Text Upper(const Text& t) {
  Text r = t;
  r.Upper();
  return r;
}

// The extension of a mask's first pattern when it names one ("*.TXT"
// gives "TXT"; "*.*", "*" and "A.T*" give none).
Text ConcreteExtension(const Text& masks) {
  std::string_view v = masks.View();
  v = v.substr(0, v.find(';'));
  // The last dot counts here, so "*.tar.gz" gives "gz".
  size_t dot = v.rfind('.');
  if (dot == std::string_view::npos) return Text();
  std::string_view ext = v.substr(dot + 1);
  if (ext.empty() || ext.find('*') != std::string_view::npos) return Text();
  return Text(ext);
}

}  // namespace

Text RemoveFileNameChars(const Text& name) {
  std::string out;
  for (char c : name.View()) {
    // The cast matters: where char is signed, bytes from 128 up are negative and would be dropped
    // as control characters.
    if (uint8_t(c) < 32) continue;
    if (c == '"' || c == '*' || c == '/' || c == '<' || c == '>' || c == '?' || c == '|') continue;
    out += c;
  }
  return out.size() == size_t(name.Length()) ? name : Text(out);
}

FileDialogSetup WorkOutFileDialog(const Text& names, const Text& masks, const Text& initialName, const Text& allFiles) {
  FileDialogSetup s;
  Text initial = RemoveFileNameChars(TrimmedName(initialName));
  std::string_view v = initial.View();
  size_t slash = v.rfind('\\');
  size_t fileStart = 0;
  if (slash != std::string_view::npos) {
    // A root keeps its backslash, since "C:" alone means the drive's current directory: "C:\a.txt"
    // gives "C:\", but "C:\docs\a.txt" gives "C:\docs".
    bool root = slash == 0 || (slash == 2 && v[1] == ':');
    s.folder = Text(v.substr(0, root ? slash + 1 : slash));
    fileStart = slash + 1;
  } else if (size_t colon = v.rfind(':'); colon != std::string_view::npos) {
    s.folder = Text(v.substr(0, colon + 1));
    fileStart = colon + 1;
  }
  std::string_view file = v.substr(fileStart);
  // Split at the first dot, unlike a mask: "a.tar.gz" becomes name "a" and extension "tar.gz".
  size_t dot = file.find('.');
  if (dot != std::string_view::npos) {
    std::string_view ext = file.substr(dot + 1);
    if (ext.find('*') == std::string_view::npos) s.extension = Text(ext);
    file = file.substr(0, dot);
  }
  s.name = Text(file);

  int32_t count = std::max({names.LineCount(), masks.LineCount(), 1});
  for (int32_t i = 0; i < count; ++i) {
    FileFilter f;
    f.name = TrimmedName(names.Line(i));
    if (f.name.Length() == 0) f.name = Text::Concat(allFiles, " (*.*)");
    std::string m;
    Text line = TrimmedName(masks.Line(i));
    for (char c : line.View())
      if (c != ' ') m += c;
    // Semicolons at both ends go, so " ;*.txt; *.doc;" becomes "*.txt;*.doc". A line of nothing
    // but spaces and semicolons ends up as "*.*".
    size_t first = m.find_first_not_of(';');
    m = first == std::string::npos ? std::string() : m.substr(first, m.find_last_not_of(';') - first + 1);
    f.masks = m.empty() ? Text("*.*") : Text(m);
    // The initial name's extension has precedence; otherwise the first filter with a concrete one
    // supplies it.
    if (s.extension.Length() == 0) s.extension = ConcreteExtension(f.masks);
    s.filters.push_back(f);
  }

  s.selected = -1;
  if (s.extension.Length() > 0) {
    // The dot and semicolon make whole extensions match: ".C;" is found in "*.H;*.C;" but not in
    // "*.CPP;". The loop runs on after a match, so the last matching filter wins.
    std::string want = "." + std::string(Upper(s.extension).View()) + ";";
    for (size_t i = 0; i < s.filters.size(); ++i) {
      std::string list = std::string(Upper(s.filters[i].masks).View()) + ";";
      if (list.find(want) != std::string::npos) s.selected = int32_t(i);
    }
  }
  // Reached with an extension when the initial name's own one is in no mask: "a.xyz" with the
  // filters "*.*" and "*.txt" selects index 1.
  if (s.selected < 0)
    for (size_t i = 0; i < s.filters.size() && s.selected < 0; ++i)
      if (ConcreteExtension(s.filters[i].masks).Length() > 0) s.selected = int32_t(i);
  if (s.selected < 0) s.selected = 0;
  return s;
}

Text TypedFileName(const FileDialogSetup& setup, const Text& typed) {
  Text name = TrimmedName(typed);
  if (name.Length() == 0) name = setup.name;
  if (name.Length() == 0) return Text();  // nothing to confirm
  std::string_view v = name.View();
  // A drive prefix is enough, so "C:a" does not get the folder put before it.
  bool absolute = (!v.empty() && v[0] == '\\') || (v.size() >= 2 && v[1] == ':');
  Text path = name;
  if (!absolute && setup.folder.Length() > 0) {
    path = setup.folder;
    if (path.View().back() != '\\' && path.View().back() != ':') path.AppendChar('\\');
    path.Append(name);
  }
  std::string_view p = path.View();
  size_t start = p.find_last_of("\\:");
  std::string_view file = start == std::string_view::npos ? p : p.substr(start + 1);
  if (file.empty()) return Text();  // a folder, not a file
  // With folder "C:\docs" and extension "txt", "report" becomes "C:\docs\report.txt", while
  // "report.md" stays as typed. The view points into path, so it is not read again once path
  // grows.
  if (file.find('.') == std::string_view::npos && setup.extension.Length() > 0) {
    path.AppendChar('.');
    path.Append(setup.extension);
  }
  return path;
}

MessageBoxSetup WorkOutMessageBox(double icon, double buttonSet, double defaultButton) {
  static const std::vector<int32_t> kSets[6] = {
      {kButtonOk},
      {kButtonOk, kButtonCancel},
      {kButtonAbort, kButtonRetry, kButtonIgnore},
      {kButtonYes, kButtonNo, kButtonCancel},
      {kButtonYes, kButtonNo},
      {kButtonRetry, kButtonCancel},
  };
  MessageBoxSetup m;
  int32_t i = RoundToInt32(icon);
  m.icon = i >= 0 && i <= 4 ? i : 0;
  int32_t set = RoundToInt32(buttonSet);
  m.buttons = kSets[set >= 0 && set <= 5 ? set : 0];
  int32_t d = RoundToInt32(defaultButton);
  // Counted from 1 by the program and from 0 in the setup. Button set 4 has two buttons, so a
  // default of 3 is clamped to 2 and stored as index 1, No.
  d = std::clamp(d, 1, int32_t(m.buttons.size()));
  m.defaultButton = d - 1;
  return m;
}

Text CaptionOf(const Text& caption) {
  std::string_view v = caption.View();
  size_t cr = v.find('\r');
  return cr == std::string_view::npos ? caption : Text(v.substr(0, cr));
}

}  // namespace tobik
