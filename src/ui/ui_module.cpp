#include "ui/ui_module.h"

#include "ui/console.h"

namespace tobik {

void RegisterUiModule() { RegisterConsoleElements(); }

void ResetUiModule() { ResetConsole(); }

}  // namespace tobik
