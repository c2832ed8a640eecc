#include "program/loader.h"

#include "engine/compiler.h"
#include "engine/value_tables.h"

namespace tobik {

TextCursors ProgramTextCursors;
ValueTables Values;

void UnloadProgram() {
  Values.numbers.Clear();
  Values.logicals.Clear();
  Values.texts.Clear();
}

void LoadProgram() {
  UnloadProgram();
  const ProgramImage& image = Program.image;
  // 1. Numbers.
  const uint8_t* p = image.At(image.sections[kSecReal].offset);
  for (uint32_t i = 0; i < image.Count(kSecReal); ++i) Values.numbers.Append(ReadF64(p + 8 * i));
  // 2. Texts in the current language, each remembering its number.
  ResetTextCursors(image, ProgramTextCursors);
  for (uint32_t k = 0; k < image.Count(kSecText); ++k) Values.texts.Append(ReadNextText(image, ProgramTextCursors));
  // 3. Logical values.
  p = image.At(image.sections[kSecBool].offset);
  for (uint32_t i = 0; i < image.Count(kSecBool); ++i) Values.logicals.Append(p[i] != 0);
  // 4.-9. Icons, maps, pictures, sprites, sounds and music load here once
  // their value types exist.
  // 10.-12. The working tables of the three trees.
  for (int s = kSecGlobal; s <= kSecProgram; ++s) BuildItemInfo(image.Tree(s), Program.Info(s));
}

}  // namespace tobik
