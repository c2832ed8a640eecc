#include "ui/ui_module.h"

#include "ui/console.h"
#include "ui/controls.h"
#include "ui/field_text.h"
#include "ui/font_cache.h"

namespace tobik {

void RegisterUiModule() {
  RegisterConsoleElements();
  RegisterFieldTextElements();
  RegisterWindowControlElements();
}

void ResetUiModule() {
  ResetConsole();
  ResetFieldText();
  ResetControls();
  ResetFontCache();
}

}  // namespace tobik
