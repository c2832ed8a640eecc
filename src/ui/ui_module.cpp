#include "ui/ui_module.h"

#include "ui/console.h"
#include "ui/dialogs.h"
#include "ui/field_text.h"
#include "ui/font_cache.h"

namespace tobik {

void RegisterUiModule() {
  RegisterConsoleElements();
  RegisterFieldTextElements();
  RegisterDialogElements();
}

void ResetUiModule() {
  ResetConsole();
  ResetFieldText();
  ResetDialogs();
  ResetFontCache();
}

}  // namespace tobik
