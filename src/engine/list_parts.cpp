// The parts of a list that programs use: its size, its index and its
// auto-increment (step).
#include "engine/list_parts.h"

#include "engine/compiler.h"
#include "engine/element_ids.h"
#include "engine/operands.h"
#include "engine/variables.h"
#include "engine/value_tables.h"

namespace tobik {

namespace {

// With param 1, data counts back from the end of the table: of 5 records, data 2 means record 3.
// Outside the table the result is null, which reads as 0 and makes an assignment do nothing.
ListRecord* ListOf(const ExecItem* s) {
  int32_t l = s->param == 0 ? s->data : Values.lists.Count() - s->data;
  return l >= 0 && l < Values.lists.Count() ? &Values.lists[l] : nullptr;
}

void ExecSetListIndex() {
  ListRecord* r = ListOf(Self());
  // The operand is read even without a record, so that execution still moves past its items.
  int32_t v = ReadInt32Operand();
  if (r) r->index = WrapListIndex(v, r->size);
}
double ExecListIndex() {
  ListRecord* r = ListOf(Self());
  return r ? r->index : 0;
}

void ExecSetListIncrement() {
  ListRecord* r = ListOf(Self());
  int64_t v = ReadInt32Operand();
  if (!r) return;
  // Brings the step within -(size - 1) to size - 1, keeping its sign: for size 5, 12 becomes 2 and
  // -7 becomes -2. A negative step already in range stays as it is.
  if (v < 0 || v > r->size - 1) {
    while (v > r->size - 1) v -= r->size;
    while (v < -(r->size - 1)) v += r->size;
  }
  r->increment = int32_t(v);
}
double ExecListIncrement() {
  ListRecord* r = ListOf(Self());
  return r ? r->increment : 0;
}

}  // namespace

bool CompileListPart(Kind kind, int32_t index, const ProgItem& item, const ItemInfo& decl, bool local) {
  if (decl.list < 0 || decl.list >= Values.lists.Count()) return false;
  int32_t id = item.elementId;
  // The size is fixed once the lists are loaded, so it compiles to a constant and cannot be
  // assigned.
  if (id == kListSize) {
    if (kind != Kind::Number) return false;
    EmitNumberConstant(Values.lists[decl.list].size);
    return true;
  }
  // param 0: data is the list's record; param 1: data counts from the top.
  int32_t param = local ? 1 : 0;
  // Ordinals of local lists count from the end of the function's tree, starting at 1, hence the
  // refusal of anything lower.
  int32_t data = local ? decl.listOrdinal + PendingLists : decl.list;
  if (local && decl.listOrdinal < 1) return false;
  if (kind == Kind::Number) {
    EmitItem(id == kListIndex ? AsAny(ExecListIndex) : AsAny(ExecListIncrement), param, data);
    return true;
  }
  if (kind != Kind::Command) return false;
  return EmitWithOperand(Kind::Number, index, id == kListIndex ? AsAny(ExecSetListIndex) : AsAny(ExecSetListIncrement),
                         param, data);
}

// Covers the same four executors that CompileListPart emits.
void NameListParts() {
  NameExecutor(AsAny(ExecListIndex), "list index");
  NameExecutor(AsAny(ExecSetListIndex), "list index :=");
  NameExecutor(AsAny(ExecListIncrement), "list step");
  NameExecutor(AsAny(ExecSetListIncrement), "list step :=");
}

}  // namespace tobik
