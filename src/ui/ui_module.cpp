/*
 * Registers the elements of the console, field text, dialogs and window controls, and resets those
 * four parts together with the font cache.
 */
#include "ui/ui_module.h"

#include "ui/console.h"
#include "ui/controls.h"
#include "ui/dialogs.h"
#include "ui/field_text.h"
#include "ui/font_cache.h"

namespace tobik {

void RegisterUiModule() {
  RegisterConsoleElements();
  RegisterFieldTextElements();
  RegisterDialogElements();
  RegisterWindowControlElements();
}

void ResetUiModule() {
  ResetConsole();
  ResetFieldText();
  ResetDialogs();
  ResetControls();
  ResetFontCache();
}

}  // namespace tobik
