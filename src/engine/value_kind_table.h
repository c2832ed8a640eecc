// The table and the executors of a value kind whose values are handles of
// shared records (icons, maps, pictures, sprites, sounds, music): variables
// in the four forms, call frames, call results, the empty value, case, and
// the comparison of records. A module instantiates it for its value type
// and registers it in one line.
//
// V: an empty value by default; copies share the record; Record() names
// the record and IsEmpty() tells the shared empty one. Slot: what a
// variable holds, V itself unless a variable keeps more than its value
// (sprites keep their state); it converts to and from V.
#pragma once
#include <cstdint>
#include <string>
#include <type_traits>

#include "base/mem_array.h"
#include "engine/call_run.h"
#include "engine/case_run.h"
#include "engine/compiler.h"
#include "engine/element_registry.h"
#include "engine/kind_ops.h"
#include "engine/value_tables.h"
#include "engine/variable_forms.h"

namespace tobik {

template <class V>
using ValueFn = void (*)(V&);

// The executor of the item at CurrentItem leaves its value in `out`.
template <class V>
inline void RunValue(V& out) {
  ExecItem* p = CurrentItem++;
  reinterpret_cast<ValueFn<V>>(p->fn)(out);
}

template <class V, Kind K, class Slot = V>
struct ValueKindTable {
  // Global variables at fixed places, the locals of running calls at the end.
  static inline MemArray<Slot, 1024> values;
  // Told of every assignment to an entry (the playing field's map).
  static inline void (*assigned)(int32_t entry) = nullptr;
  // Stores an assigned value in place of a plain copy (sprites change
  // their look through the playing field).
  static inline void (*store)(int32_t entry, const V& value) = nullptr;
  // Told when entries from `count` on are gone (a call returned).
  static inline void (*released)(int32_t count) = nullptr;

  template <Form F>
  static void Read(V& out) {
    ListRecord* l;
    int32_t i = EntryOf<F>(Self(), values, true, l);
    if (i >= 0) out = values[i];
    else out = V();
  }

  // The entry is chosen before the value is evaluated (which can call
  // functions that move the table), stored, then the list moves on.
  template <Form F>
  static void Assign() {
    ExecItem* s = Self();
    ListRecord* l;
    int32_t i = EntryOf<F>(s, values, false, l);
    V v;
    // A variable that keeps more than its value also keeps its value
    // when the expression gives none (a file that cannot be read).
    if constexpr (!std::is_same_v<Slot, V>)
      if (i >= 0) v = values[i];
    RunValue(v);
    if (i >= 0) {
      if (store) store(i, v);
      else values[i] = v;
      if (assigned) assigned(i);
    }
    if (l) UseListIndex(*l);
  }

  static void PushValue() {
    V v;
    RunValue(v);
    values.Append(v);
  }
  static void PushCopy() {
    int32_t i = Self()->param;
    V v;
    if (i >= 0 && i < values.Count()) v = values[i];
    values.Append(Slot(v));
  }
  static void PushCopies() {
    const ExecItem* s = Self();
    values.AppendCopies(s->param, s->data);
  }
  static void Release() {
    values.RemoveLast(Self()->param);
    if (released) released(values.Count());
  }

  static void Call(V& out) {
    out = V();
    CallWithResult<false>(values, out);
  }

  static void Empty(V& out) { out = V(); }

  static void Case() {
    int32_t n = Self()->param;
    V selector, value;
    RunValue(selector);
    RunCaseBlock(FindBranch(n, [&] {
      RunValue(value);
      return value.Record() == selector.Record();
    }));
  }

  // Every operand shares the first one's record; the rest is skipped at
  // the first that does not.
  static uint8_t Same() {
    int32_t n = Self()->param;
    V first, next;
    RunValue(first);
    for (int32_t i = 0; i < n; ++i) {
      RunValue(next);
      if (next.Record() != first.Record()) {
        if (i + 1 < n) CurrentItem += CurrentItem->jump;
        return 0;
      }
    }
    return 1;
  }
  static uint8_t IsEmptyValue() {
    V v;
    RunValue(v);
    return v.IsEmpty();
  }

  // The frame entries of one declaration of a callee: its argument's
  // value, or copies of its initial value (a list's whole run).
  static int32_t EmitPush(int32_t declaration, int32_t argument) {
    const ItemInfo& info = Program.Info(kSecLocal)[size_t(declaration)];
    int32_t size = info.list >= 0 && info.list < Values.lists.Count() ? Values.lists[info.list].size : 1;
    if (size == 1 && argument >= 0) {
      int32_t start = EmitItem(AsAny(PushValue), 0, int32_t(K));
      if (CompileAs(K, argument)) return 1;
      RollbackTo(start);
    }
    EmitItem(size == 1 ? AsAny(PushCopy) : AsAny(PushCopies), info.dataIndex, size);
    return size;
  }

  static inline const Operand kOperand[] = {{K}};
  static inline const ElementRow kSameRow[] = {
      {.id = 0, .kind = Kind::Logical, .shape = Shape::Nary, .fn = AsAny(Same), .operands = kOperand,
       .oneFn = AsAny(IsEmptyValue), .meaning = "all share the first's record; one: it is the empty value"}};

  // Fills the kind's row; `sameElement` compares records (one operand:
  // the empty value).
  static void Register(int32_t sameElement) {
    KindOps& ops = KindOpsOf(K);
    ops.access = {{AsAny(Read<Form::Global>), AsAny(Read<Form::GlobalList>), AsAny(Read<Form::Local>),
                   AsAny(Read<Form::LocalList>)},
                  {AsAny(Assign<Form::Global>), AsAny(Assign<Form::GlobalList>), AsAny(Assign<Form::Local>),
                   AsAny(Assign<Form::LocalList>)}};
    ops.count = [] { return values.Count(); };
    ops.appendCopies = [](int32_t i, int32_t n) { values.AppendCopies(i, n); };
    ops.clear = [] { values.Clear(); };
    ops.callFn = AsAny(Call);
    ops.emptyFn = AsAny(Empty);
    ops.caseFn = AsAny(Case);
    ops.emitPush = EmitPush;
    ops.releaseFn = AsAny(Release);
    static ElementRow row = kSameRow[0];
    row.id = sameElement;
    RegisterElements({&row, 1});
    NameKind(KindName(K));
  }

 private:
  static void NameKind(const char* kind) {
    static const char* const kForms[kFormCount] = {"global", "global list", "local", "local list"};
    static std::string names[3 * kFormCount + 8];
    int n = 0;
    auto name = [&](AnyFn fn, std::string text) {
      names[n] = std::move(text);
      NameExecutor(fn, names[n++].c_str());
    };
    const AccessFns& a = KindOpsOf(K).access;
    for (int f = 0; f < kFormCount; ++f) {
      name(a.read[f], std::string(kind) + " " + kForms[f]);
      name(a.assign[f], std::string(kind) + " " + kForms[f] + " :=");
    }
    name(AsAny(PushValue), std::string("push ") + kind + " value");
    name(AsAny(PushCopy), std::string("push ") + kind + " copy");
    name(AsAny(PushCopies), std::string("push ") + kind + " copies");
    name(AsAny(Release), std::string("release ") + kind + "s");
    name(AsAny(Call), std::string("call/") + kind);
    name(AsAny(Empty), std::string("empty ") + kind);
    name(AsAny(Case), std::string("case/") + kind);
  }
};

}  // namespace tobik
