#include "ui/ui_module.h"

#include "ui/console.h"
#include "ui/field_text.h"
#include "ui/font_cache.h"

namespace tobik {

void RegisterUiModule() {
  RegisterConsoleElements();
  RegisterFieldTextElements();
}

void ResetUiModule() {
  ResetConsole();
  ResetFieldText();
  ResetFontCache();
}

}  // namespace tobik
