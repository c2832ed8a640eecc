// The standard dialogs on the desktop: Qt's input, file and message
// dialogs, modal to the program's window.
#pragma once
#include "platform/platform_dialogs.h"

namespace tobik {

void RunDesktopDialog(const PlatformDialog& dialog, PlatformDialogAnswer& answer);

}  // namespace tobik
