// The language of the program's texts and the code page, switched while
// the program runs.
#include "base/languages.h"
#include "engine/compiler.h"
#include "engine/element_ids.h"
#include "engine/element_registry.h"
#include "engine/loader.h"
#include "engine/operands.h"
#include "engine/value_tables.h"

namespace tobik {

namespace {

// Reloads every program text in the new language: each table entry that
// is an unchanged copy of text k gets text k anew; changed texts stay.
void SwitchLanguage(int row) {
  SelectLanguage(row);
  // Keyboard layouts follow the language on a desktop; the headless
  // backend has none to activate.
  const ProgramImage& image = Program.image;
  ResetTextCursors(image, ProgramTextCursors);
  uint32_t n = image.Count(kSecText);
  MemArray<Text, 1024> fresh;
  for (uint32_t k = 0; k < n; ++k) fresh.Append(ReadNextText(image, ProgramTextCursors));
  for (int32_t i = Values.texts.Count() - 1; i >= 0; --i) {
    int32_t k = Values.texts[i].SourceIndex();
    if (k >= 0 && uint32_t(k) < n) Values.texts[i] = fresh[k];
  }
}

void ExecSetLanguage() {
  int row = FindLanguageRow(uint32_t(ReadInt32Operand()));
  SwitchLanguage(row < 0 ? Language.startupRow : row);
}
double ExecLanguage() { return Language.currentId; }

void ExecSetCodePage() {
  int32_t cp = ReadInt32Operand();
  if (cp < 0) cp = 0;
  Language.currentCodePage = uint32_t(cp);
  Language.currentCharset = CharsetOfCodePage(uint32_t(cp));
}
double ExecCodePage() { return Language.currentCodePage; }

constexpr Operand kNumber[] = {{Kind::Number}};

const ElementRow kLanguageElements[] = {
    {.id = kLanguage, .kind = Kind::Command, .shape = Shape::Operand, .fn = AsAny(ExecSetLanguage), .operands = kNumber, .meaning = "switch the language of the program's texts"},
    {.id = kLanguage, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecLanguage),
     .meaning = "the current language id"},
    {.id = kCodepage, .kind = Kind::Command, .shape = Shape::Operand, .fn = AsAny(ExecSetCodePage), .operands = kNumber, .meaning = "set the code page"},
    {.id = kCodepage, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecCodePage), .meaning = "the code page"},
};

}  // namespace

void RegisterLanguageElements() { RegisterElements(kLanguageElements); }

}  // namespace tobik
