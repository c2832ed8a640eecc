// $t := concat($t, x, ...) for a text variable outside lists: the rest is
// appended to the variable's own record instead of building a new text,
// so that a text built by appends grows in amortised constant time.
#include "engine/text_append.h"

#include "engine/compiler.h"
#include "engine/element_ids.h"

namespace tobik {

namespace {

// Items: the assignment, the concat header (its param: operands - 1), the
// read of the variable, then the other operands.
template <Form F>
void AssignAppend() {
  ExecItem* s = Self();
  ListRecord* l;
  int32_t i = EntryOf<F>(s, Values.texts, false, l);
  if (i < 0) {
    Text v;
    RunText(v);
    return;
  }
  int32_t n = s[1].param;
  CurrentItem = s + 3;
  Text tail;
  bool same;
  {
    // The value is the one read first, whatever the operands do (they can
    // call functions that assign the variable). Held, the record cannot
    // change; if the variable still has it afterwards, nothing changed.
    Text held = Values.texts[i];
    int64_t length = held.Length();
    RunText(tail);
    length += tail.Length();
    CheckTextLength(length);
    for (int32_t k = 1; k < n; ++k) {
      Text part;
      RunText(part);
      length += part.Length();
      CheckTextLength(length);  // where concat would end the program
      tail.Append(part);
    }
    // The table may have moved under calls; the entry's index has not.
    same = Values.texts[i].Data() == held.Data();
    if (!same) Values.texts[i] = Text::Concat(held, tail);
  }
  if (same) Values.texts[i].AppendInPlace(tail);
}

}  // namespace

void FuseTextAppend(int32_t at, Form form, AnyFn readFn) {
  if (form != Form::Global && form != Form::Local) return;
  const ElementRow* concat = FindElement(kConcat, Kind::Text);
  if (!concat || Items.count < at + 4) return;
  const ExecItem* items = Items.items + at;
  if (items[1].fn != concat->fn || items[1].param < 1) return;
  if (items[2].fn != readFn || items[2].param != items[0].param) return;
  AnyFn fused = form == Form::Global ? AsAny(AssignAppend<Form::Global>) : AsAny(AssignAppend<Form::Local>);
  Items.items[at].fn = fused;
  NameExecutor(fused, "text := itself + x (appended in place)");
}

}  // namespace tobik
