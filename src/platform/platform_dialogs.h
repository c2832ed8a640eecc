// The standard dialogs: a record of what a dialog shows goes in, the
// user's answer comes out. An input script's waiting answer is taken
// first, in every backend; without one the desktop shows the system's
// dialog and the headless backend cancels at once, so nothing waits.
// Plain fields only: the desktop backend is a module of its own.
#pragma once
#include <cstdint>
#include <cstring>

#include "platform/window.h"

namespace tobik {

enum class DialogKind : uint8_t { Input, Open, Save, Message, Find };

// The system's identifiers of message-box buttons.
enum : int32_t {
  kButtonOk = 1,
  kButtonCancel = 2,
  kButtonAbort = 3,
  kButtonRetry = 4,
  kButtonIgnore = 5,
  kButtonYes = 6,
  kButtonNo = 7,
};

struct PlatformFileFilter {
  const char* name;   // UTF-8
  const char* masks;  // patterns separated by ";"
};

// Texts are UTF-8 and never null.
struct PlatformDialog {
  DialogKind kind;
  PlatformObjectId owner;
  const char* title;  // the caption of a message box
  const char* cancelCaption;
  // Input: the three lines above the edit field and its initial text.
  const char* lines[3];
  const char* text;  // also the message of a message box
  // Open and save: the host folder it starts in ("" the current one), the
  // name shown without extension, the extension a typed name without
  // one gets, the filters and the one selected (0 first).
  const char* folder;
  const char* name;
  const char* defaultExtension;
  const PlatformFileFilter* filters;
  int32_t filterCount;
  int32_t selectedFilter;
  // Message: the icon (0 none, 1 stop, 2 question, 3 exclamation, 4
  // information), the buttons' identifiers and the default one's index.
  int32_t icon;
  const int32_t* buttons;
  int32_t buttonCount;
  int32_t defaultButton;
  // Find: the choices preset from the last use (`text` the last search).
  bool matchCase;
  bool wholeWord;
};

struct PlatformDialogAnswer {
  bool confirmed = false;  // OK (input, open, save)
  // Input: the text. Open and save: when `typed`, the name typed into the
  // dialog as a Windows name (relative to the folder it shows, empty for
  // the name it shows), else the host path chosen.
  char* text = nullptr;
  uint32_t capacity = 0;  // bytes of `text`, room for the zero included
  uint32_t length = 0;
  bool typed = false;
  int32_t button = 0;  // Message: the identifier of the button chosen
  bool matchCase = false, wholeWord = false;  // Find: the choices made
};

// Runs the dialog modally and fills the answer.
void PlatformRunDialog(const PlatformDialog& dialog, PlatformDialogAnswer& answer);

// Puts a UTF-8 text into the answer, cut at a character's start when it
// does not fit (inline: the desktop module calls it too).
inline void SetDialogAnswerText(PlatformDialogAnswer& a, const char* utf8, uint32_t length) {
  a.length = 0;
  if (!a.text || a.capacity == 0) return;
  if (length >= a.capacity) {
    length = a.capacity - 1;
    while (length > 0 && (uint8_t(utf8[length]) & 0xC0) == 0x80) --length;
  }
  std::memcpy(a.text, utf8, length);
  a.text[length] = 0;
  a.length = length;
}

}  // namespace tobik
