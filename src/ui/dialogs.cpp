// Text input, open and save file, and message boxes: the rules work out
// what each shows, the platform asks the user (or the input script), and
// the answer comes back as the program's text or number.
#include "ui/dialogs.h"

#include <string>
#include <vector>

#include "base/codepage.h"
#include "base/languages.h"
#include "base/run_log.h"
#include "engine/compiler.h"
#include "engine/element_ids.h"
#include "engine/element_registry.h"
#include "engine/operands.h"
#include "field/field_state.h"
#include "field/main_window.h"
#include "platform/platform_dialogs.h"
#include "platform/platform_file_system.h"
#include "system/current_directory.h"
#include "system/file_names.h"
#include "ui/dialog_rules.h"
#include "ui/window_table.h"

namespace tobik {

namespace {

RunLog dialogLog;
// True just while PlatformRunDialog is running; InModalDialog lets other code ask.
bool modal = false;

// Converts from the program's current code page. The dialog descriptions hold bare pointers into
// such strings, so each caller keeps them in locals that outlive Run.
std::string Utf8(const Text& t) { return ToUtf8(t.View(), Language.currentCodePage); }

// A log field: key="value", with \ and " escaped and control characters
// as \r, \n, \t or \xHH.
void AddField(std::string& line, const char* key, std::string_view value) {
  line += ' ';
  line += key;
  line += "=\"";
  static const char kHex[] = "0123456789ABCDEF";
  for (char c : value) {
    if (c == '\\' || c == '"') line += '\\', line += c;
    else if (c == '\r') line += "\\r";
    else if (c == '\n') line += "\\n";
    else if (c == '\t') line += "\\t";
    else if (uint8_t(c) < 32) line += "\\x", line += kHex[uint8_t(c) >> 4], line += kHex[c & 15];
    else line += c;
  }
  line += '"';
}

// Does nothing unless a log was opened. AddField escapes line breaks inside values, so each dialog
// takes exactly one line.
void Log(std::string line) {
  if (!dialogLog.IsOpen()) return;
  line += '\n';
  dialogLog.Append(line);
}

// The answer's room: longer input is cut at a character.
constexpr uint32_t kAnswerRoom = 1u << 16;

// Runs the dialog modally: while it is open the program waits, and a
// full-screen window is repainted whole when it closes.
void Run(const PlatformDialog& d, PlatformDialogAnswer& a, std::vector<char>& room) {
  // The buffer belongs to the caller because the answer's text points into it and is read after
  // Run has returned.
  room.assign(kAnswerRoom, 0);
  a.text = room.data();
  a.capacity = kAnswerRoom;
  modal = true;
  PlatformRunDialog(d, a);
  modal = false;
  if (InFullScreen()) RepaintWindow();
}

void ExecInputDialog(Text& out) {
  Text title = ReadTextOperand();
  // A braced list is evaluated from left to right, so the three lines are read in the program's
  // order. Arguments of a function call would not guarantee that.
  Text lines[3] = {ReadTextOperand(), ReadTextOperand(), ReadTextOperand()};
  Text initial = ReadTextOperand();
  std::string t = Utf8(title), l[3] = {Utf8(lines[0]), Utf8(lines[1]), Utf8(lines[2])}, text = Utf8(initial);
  std::string cancel = ToUtf8(LanguageMessageText(kMsgCancel), Language.currentCodePage);
  PlatformDialog d{};
  d.kind = DialogKind::Input;
  d.owner = DialogOwnerWindow();
  d.title = t.c_str();
  d.cancelCaption = cancel.c_str();
  for (int i = 0; i < 3; ++i) d.lines[i] = l[i].c_str();
  d.text = text.c_str();
  // Texts this kind of dialog has no use for are set to empty strings, not left null.
  d.folder = d.name = d.defaultExtension = "";
  PlatformDialogAnswer a;
  std::vector<char> room;
  Run(d, a, room);
  // Cleared before the answer is looked at, so a cancelled dialog gives an empty text. The program
  // cannot tell that from an empty text that was confirmed.
  out.Clear();
  std::string answer;
  if (a.confirmed) {
    std::string bytes;
    FromUtf8Lossy(std::string_view(a.text, a.length), Language.currentCodePage, bytes);
    out = Text(bytes);
    // Converted back from the result, so the log shows what the program received, without
    // characters the code page could not hold.
    answer = Utf8(out);
  }
  std::string line = "input";
  AddField(line, "title", t);
  for (const std::string& s : l) AddField(line, "line", s);
  AddField(line, "text", text);
  AddField(line, "answer", answer);
  Log(std::move(line));
}

// The folder of a Windows file name, "" when it names none.
Text FolderOf(const Text& name) {
  std::string_view v = name.View();
  size_t slash = v.rfind('\\');
  // Only a root keeps its backslash: "\a.txt" gives "\" and "C:\a.txt" gives "C:\", while
  // "C:\docs\a.txt" gives "C:\docs".
  if (slash != std::string_view::npos) return Text(v.substr(0, slash == 0 || (slash == 2 && v[1] == ':') ? slash + 1 : slash));
  size_t colon = v.rfind(':');
  return colon == std::string_view::npos ? Text() : Text(v.substr(0, colon + 1));
}

// The dialog takes a name in a folder that exists, and no folder itself
// (it would open that folder instead).
bool Acceptable(const Text& name) {
  Text folder = FolderOf(name);
  FileFacts facts;
  // A name without a folder is checked against the current directory, through ".".
  if (!PlatformFileFacts(ResolveFileName(folder.Length() > 0 ? folder : Text(".")), facts) || !facts.directory)
    return false;
  // The file itself need not exist, and this holds for opening as well as saving: a name without
  // facts passes. The second call reuses facts, which is read only if that call succeeded.
  return !PlatformFileFacts(ResolveFileName(name), facts) || !facts.directory;
}

// Shared by both file dialogs; kind changes just what the platform is told and the first word of
// the log line.
void FileDialog(Text& out, DialogKind kind) {
  Text title = ReadTextOperand();
  Text names = ReadTextOperand();
  Text masks = ReadTextOperand();
  Text initial = ReadTextOperand();
  Text allFiles(LanguageMessageText(kMsgAllFiles), -1);
  FileDialogSetup s = WorkOutFileDialog(names, masks, initial, allFiles);
  // Filled in before anything uses the setup, so the dialog starts there and TypedFileName joins
  // relative names to the same folder.
  if (s.folder.Length() == 0) s.folder = CurrentDirectoryName();

  std::string t = Utf8(title), folder = Utf8(s.folder), name = Utf8(s.name), ext = Utf8(s.extension);
  // The platform gets the resolved host name; the log gets the Windows name.
  std::string hostFolder = ResolveFileName(s.folder);
  std::string cancel = ToUtf8(LanguageMessageText(kMsgCancel), Language.currentCodePage);
  std::vector<std::string> texts;
  texts.reserve(s.filters.size() * 2);
  std::vector<PlatformFileFilter> filters;
  for (const FileFilter& f : s.filters) {
    texts.push_back(Utf8(f.name));
    texts.push_back(Utf8(f.masks));
  }
  // Pointers are taken only after all the strings are stored. Growing the vector could move them,
  // and short strings keep their characters inside the object. Filter i has its name at 2i and its
  // masks at 2i + 1.
  for (size_t i = 0; i < s.filters.size(); ++i) filters.push_back({texts[2 * i].c_str(), texts[2 * i + 1].c_str()});
  PlatformDialog d{};
  d.kind = kind;
  d.owner = DialogOwnerWindow();
  d.title = t.c_str();
  d.cancelCaption = cancel.c_str();
  d.lines[0] = d.lines[1] = d.lines[2] = d.text = "";
  d.folder = hostFolder.c_str();
  d.name = name.c_str();
  d.defaultExtension = ext.c_str();
  d.filters = filters.data();
  d.filterCount = int32_t(filters.size());
  d.selectedFilter = s.selected;
  PlatformDialogAnswer a;
  std::vector<char> room;
  Run(d, a, room);

  out.Clear();
  if (a.confirmed) {
    Text chosen;
    std::string bytes;
    // A typed answer is a Windows name that may lack its folder or extension, so the rules
    // complete it. Otherwise the answer is a host path: it is translated back to a Windows name
    // and gets no default extension.
    if (a.typed) {
      NameFromUtf8(std::string_view(a.text, a.length), Language.currentCodePage, bytes);
      chosen = TypedFileName(s, Text(bytes));
    } else {
      std::string windowsName = WindowsNameOf(std::string(a.text, a.length));
      NameFromUtf8(windowsName, Language.currentCodePage, bytes);
      chosen = Text(bytes);
    }
    // A refused name leaves the result empty, which the program and the log see just like a
    // cancel.
    if (chosen.Length() > 0 && Acceptable(chosen)) out = chosen;
  }
  std::string line = kind == DialogKind::Open ? "open" : "save";
  AddField(line, "title", t);
  AddField(line, "folder", folder);
  AddField(line, "name", name);
  AddField(line, "ext", ext);
  for (size_t i = 0; i < filters.size(); ++i) AddField(line, "filter", texts[2 * i] + "|" + texts[2 * i + 1]);
  AddField(line, "selected", std::to_string(s.selected + 1));
  AddField(line, "answer", Utf8(out));
  Log(std::move(line));
}

void ExecOpenDialog(Text& out) { FileDialog(out, DialogKind::Open); }
void ExecSaveDialog(Text& out) { FileDialog(out, DialogKind::Save); }

// Indexed by the setup's icon, which WorkOutMessageBox keeps within 0 to 4; a wider range there
// needs more names here.
const char* const kIconNames[5] = {"none", "stop", "question", "exclamation", "information"};

const char* ButtonName(int32_t id) {
  static const char* const kNames[8] = {"", "ok", "cancel", "abort", "retry", "ignore", "yes", "no"};
  return id >= 1 && id <= 7 ? kNames[id] : "";
}

double ExecMessageBox() {
  Text caption = CaptionOf(ReadTextOperand());
  Text message = ReadTextOperand();
  // Separate statements fix the reading order: icon, button set, default button.
  double icon = RunNumber();
  double buttons = RunNumber();
  double defaultButton = RunNumber();
  MessageBoxSetup m = WorkOutMessageBox(icon, buttons, defaultButton);
  std::string c = Utf8(caption), text = Utf8(message);
  std::string cancel = ToUtf8(LanguageMessageText(kMsgCancel), Language.currentCodePage);
  PlatformDialog d{};
  d.kind = DialogKind::Message;
  d.owner = DialogOwnerWindow();
  d.title = c.c_str();
  d.cancelCaption = cancel.c_str();
  d.lines[0] = d.lines[1] = d.lines[2] = "";
  d.text = text.c_str();
  d.folder = d.name = d.defaultExtension = "";
  d.icon = m.icon;
  // Points into m, which therefore has to stay alive and unchanged until Run returns.
  d.buttons = m.buttons.data();
  d.buttonCount = int32_t(m.buttons.size());
  d.defaultButton = m.defaultButton;
  PlatformDialogAnswer a;
  std::vector<char> room;
  Run(d, a, room);
  std::string line = "message";
  AddField(line, "caption", c);
  AddField(line, "text", text);
  AddField(line, "icon", kIconNames[m.icon]);
  std::string names;
  // A space goes before each name but the first, so button set 3 is logged as "yes no cancel".
  for (int32_t b : m.buttons) names += (names.empty() ? "" : " ") + std::string(ButtonName(b));
  AddField(line, "buttons", names);
  // Logged counting from 1, as the program gives it, but after clamping.
  AddField(line, "default", std::to_string(m.defaultButton + 1));
  AddField(line, "answer", std::to_string(a.button));
  Log(std::move(line));
  return a.button;
}

// The command form shows the same box and drops the chosen button.
void ExecMessageBoxCommand() { ExecMessageBox(); }

// The order here is the order in which ExecInputDialog reads: title, three lines, initial text.
// The two must be changed together, as must the tables below and their functions.
constexpr Operand kInputOperands[] = {{Kind::Text}, {Kind::Text}, {Kind::Text}, {Kind::Text}, {Kind::Text}};
constexpr Operand kFileOperands[] = {{Kind::Text}, {Kind::Text}, {Kind::Text}, {Kind::Text}};
constexpr Operand kMessageOperands[] = {
    {Kind::Text}, {Kind::Text}, {Kind::Number, 0, 0}, {Kind::Number, 0, 0}, {Kind::Number, 0, 1}};

// The message box stands here twice under one id, as a command and as a number, with the same
// operands, so a program may ignore the answer or use it.
const ElementRow kDialogElements[] = {
    {.id = kMessageBox, .kind = Kind::Command, .shape = Shape::Positional, .fn = AsAny(ExecMessageBoxCommand),
     .operands = kMessageOperands,
     .meaning = "show a message box (caption, text, icon 0-4, buttons 0-5, default button)"},
    {.id = kMessageBox, .kind = Kind::Number, .shape = Shape::Positional, .fn = AsAny(ExecMessageBox),
     .operands = kMessageOperands,
     .meaning = "the button chosen in a message box (1 OK, 2 cancel, 3 abort, 4 retry, 5 ignore, 6 yes, 7 no)"},
    {.id = kInputDialog, .kind = Kind::Text, .shape = Shape::Positional, .fn = AsAny(ExecInputDialog),
     .operands = kInputOperands,
     .meaning = "text entered in a dialog (title, three lines, initial text); empty on cancel"},
    {.id = kOpenDialog, .kind = Kind::Text, .shape = Shape::Positional, .fn = AsAny(ExecOpenDialog),
     .operands = kFileOperands,
     .meaning = "file chosen to open (title, filter names, filter masks, initial name); empty on cancel"},
    {.id = kSaveDialog, .kind = Kind::Text, .shape = Shape::Positional, .fn = AsAny(ExecSaveDialog),
     .operands = kFileOperands,
     .meaning = "file chosen to save to (title, filter names, filter masks, initial name); empty on cancel"},
};

}  // namespace

void RegisterDialogElements() { RegisterElements(kDialogElements); }

// Leaves the log alone: it stays open across a reset until FinishDialogLog.
void ResetDialogs() { modal = false; }

// Dialogs are modal to the program's current window.
PlatformObjectId DialogOwnerWindow() {
  int32_t window = CurrentWindowObject();
  // With no current window above 0, the main window is the owner.
  return window > 0 ? PlatformObjectId(window) : kMainWindowObject;
}

bool InModalDialog() { return modal; }

bool OpenDialogLog(std::string_view path, std::string& error) { return dialogLog.Open(path, error); }

void FinishDialogLog() { dialogLog.Finish("the dialog log (--dialog-log)"); }

}  // namespace tobik
