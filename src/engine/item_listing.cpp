/*
 * Turns the compiled items into text by comparing each item's executor pointer with the known
 * ones. The index printed first is the item's place in Items, and "> " marks the one at
 * ProgramEntry.
 */
#include "engine/item_listing.h"

#include <cstdio>

#include "engine/calls.h"
#include "engine/compiler.h"
#include "engine/element_names.h"
#include "engine/number_text.h"

namespace tobik {

namespace {

// Goes from the engine's own executors to the named ones and then to the element rows; an executor
// found in none of them gives "?".
std::string ItemName(const ExecItem& it) {
  struct Named {
    AnyFn fn;
    const char* name;
  };
  const Named framework[] = {
      {AsAny(ExecManyCommands), "block"},     {AsAny(ExecOneCommand), "block1"},
      {AsAny(ExecDoNothing), "nothing"},      {AsAny(ExecTrue), "true"},
      {AsAny(ExecFalse), "false"},            {AsAny(ExecCallProcedure), "call"},
      {AsAny(ExecSelfReference), "body"},
  };
  if (it.fn == AsAny(ExecNumberConstant)) return "num " + FormatNumber(it.Constant());
  for (const Named& n : framework)
    if (n.fn == it.fn) return n.name;
  if (const char* name = tobik::ExecutorName(it.fn)) return name;
  // An element can have rows of several kinds, so every kind but a command is added after a slash.
  if (const ElementRow* row = FindElementByExecutor(it.fn))
    return ElementClassName(row->id) + (row->kind == Kind::Command ? "" : std::string("/") + KindName(row->kind));
  return "?";
}

}  // namespace

std::string ListItems() {
  std::string out;
  for (int32_t i = 0; i < Items.count; ++i) {
    const ExecItem& it = Items.items[i];
    char line[160];
    bool constant = it.fn == AsAny(ExecNumberConstant);
    // A constant's value is already in its name, so param and data are left out.
    if (constant)
      std::snprintf(line, sizeof line, "%4d %s%s jump=%d\n", i, i == ProgramEntry ? "> " : "  ",
                    ItemName(it).c_str(), it.jump);
    else
      std::snprintf(line, sizeof line, "%4d %s%s param=%d data=%d jump=%d\n", i, i == ProgramEntry ? "> " : "  ",
                    ItemName(it).c_str(), it.param, it.data, it.jump);
    out += line;
  }
  return out;
}

}  // namespace tobik
