// The element library as data: each subsystem registers one row per
// element and value kind; the compile operations look rows up here.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "engine/exec_item.h"
#include "engine/value_kinds.h"

namespace tobik {

enum class Shape : uint8_t {
  Plain,       // no operands
  Operand,     // the first child is the one operand; the element needs it
  Positional,  // children in order, each with its default
  Roles,       // operands in named child roles, each with its default
  RolesOrPositional,  // Roles when a child has one of the roles, else Positional
  Nary,        // every child is an operand (CompileBlock)
  Constant,    // a number constant item of the row's value
  Custom,      // the row's compile hook emits everything
  // The item refers to a variable of the kind of the first operand (a
  // sprite whose property the element reads or sets): `forms` holds the
  // executor for each form of variable; the other operands are children
  // in order, as Positional.
  Reference,
};

struct Operand {
  Kind kind;
  int32_t role = 0;     // Roles: the child element that holds the operand
  double fallback = 0;  // default of a number or logical operand
};

struct ElementRow;
using CompileHook = bool (*)(int32_t index, const ElementRow& row);

struct ElementRow {
  int32_t id;
  Kind kind;
  Shape shape;
  AnyFn fn = nullptr;
  std::span<const Operand> operands = {};
  AnyFn oneFn = nullptr;  // Nary: the executor when exactly one operand compiled
  CompileHook compile = nullptr;
  double value = 0;  // Constant: the value
  const char* meaning = "";
  // Nary with two simple operands: the fused executor for their kinds.
  AnyFn (*fuse)(uint8_t a, uint8_t b) = nullptr;
  // Reference: the executors for the global, global list, local and local
  // list forms.
  const AnyFn* forms = nullptr;
};

void RegisterElements(std::span<const ElementRow> rows);
const ElementRow* FindElement(int32_t id, Kind kind);
// Every row of the element, one per kind it has, in Kind order.
std::vector<const ElementRow*> ElementRowsOf(int32_t id);
// The elements with a row, in order of their ids.
std::vector<int32_t> RegisteredElementIds();
// The row whose executor is `fn` (listings).
const ElementRow* FindElementByExecutor(AnyFn fn);

// Names of executors that no row holds (variables, frames, fused items),
// for listings.
void NameExecutor(AnyFn fn, const char* name);
const char* ExecutorName(AnyFn fn);  // nullptr when unnamed

}  // namespace tobik
