// The standard dialogs programs call as functions: text input, open and
// save file, message box; and --dialog-log, a line for each one shown.
#pragma once
#include <string>
#include <string_view>

#include "platform/window.h"

namespace tobik {

void RegisterDialogElements();
void ResetDialogs();

// The window that owns the dialogs (the program's current window).
PlatformObjectId DialogOwnerWindow();
// A dialog is open (the program waits for it).
bool InModalDialog();

bool OpenDialogLog(std::string_view path, std::string& error);
// Writes what is buffered and closes the file; safe in exit steps.
void FinishDialogLog();

}  // namespace tobik
