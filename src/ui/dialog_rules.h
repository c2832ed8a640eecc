// What the standard dialogs show, worked out from the program's operands:
// the file dialogs' folder, name, extension and filters, and the message
// box's icon, buttons and default button. Texts in the current code page.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/text.h"

namespace tobik {

// Deletes control characters and " * / < > ? | (colons and backslashes
// stay).
Text RemoveFileNameChars(const Text& name);

struct FileFilter {
  Text name, masks;
};

struct FileDialogSetup {
  Text folder;  // a Windows name; empty: the current directory
  Text name;    // without its extension
  Text extension;
  std::vector<FileFilter> filters;
  int32_t selected = 0;  // 0 first
};

// `allFiles` names an empty filter-name line.
FileDialogSetup WorkOutFileDialog(const Text& names, const Text& masks, const Text& initialName, const Text& allFiles);

// The name the dialog gives back for a name typed into it (empty: the name
// it shows): relative names are taken in its folder, and a file name
// without an extension gets the default one.
Text TypedFileName(const FileDialogSetup& setup, const Text& typed);

struct MessageBoxSetup {
  int32_t icon = 0;                // 0 none ... 4 information
  std::vector<int32_t> buttons;    // the system's identifiers, in order
  int32_t defaultButton = 0;       // index into buttons
};

MessageBoxSetup WorkOutMessageBox(double icon, double buttonSet, double defaultButton);

// The caption up to its first CR.
Text CaptionOf(const Text& caption);

}  // namespace tobik
