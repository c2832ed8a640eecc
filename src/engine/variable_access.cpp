// Variables of the value tables: reads and assignments in the four forms,
// and the compile operation of every use of a declaration.
#include "engine/variables.h"

#include <cstdio>

#include "engine/assignment_fusion.h"
#include "engine/call_frames.h"
#include "engine/compiler.h"
#include "engine/element_ids.h"
#include "engine/fusion.h"
#include "engine/kind_ops.h"
#include "engine/list_parts.h"
#include "engine/text_append.h"
#include "engine/text_constant.h"
#include "engine/variable_forms.h"

namespace tobik {

// Added to a local's slot when it is compiled, per kind, because locals are counted from the
// table's end and further entries there shift the count. Slot 2 with 3 pending gives param 5: in a
// table of 20 entries that is entry 15, the same one slot 2 named when there were 17.
int32_t PendingEntries[kKindCount] = {};
int32_t PendingLists = 0;

namespace {

// A list read takes the element at the old index and moves the list on before returning. With
// index 2, size 3 and increment 1 it reads entry param + 2, and the index wraps to 0. An entry
// outside the table reads as 0.
template <Form F>
double ReadNumber() {
  ListRecord* l;
  int32_t i = EntryOf<F>(Self(), Values.numbers, true, l);
  return i >= 0 ? Values.numbers[i] : 0;
}

template <Form F>
uint8_t ReadLogical() {
  ListRecord* l;
  int32_t i = EntryOf<F>(Self(), Values.logicals, true, l);
  return i >= 0 ? Values.logicals[i] : 0;
}

template <Form F>
void ReadText(Text& out) {
  ListRecord* l;
  int32_t i = EntryOf<F>(Self(), Values.texts, true, l);
  // `out` may hold an earlier value, so a missing entry has to empty it explicitly.
  if (i >= 0) out = Values.texts[i];
  else out.Clear();
}

// Assignments choose the element before the value is evaluated, store it,
// then advance the list. The value's evaluation can call functions, which
// grow the tables and move them: entries are held by index, not address.
template <Form F, class Table, class Evaluate>
inline void AssignWith(Table& table, Evaluate evaluate) {
  ExecItem* s = Self();
  ListRecord* l;
  int32_t i = EntryOf<F>(s, table, false, l);
  // Runs even when no entry was found: the value's items follow this one and have to be consumed
  // before execution can go on.
  auto v = evaluate();
  if (i >= 0) table[i] = v;
  if (l) UseListIndex(*l);
}

template <Form F>
void AssignNumber() {
  AssignWith<F>(Values.numbers, RunNumber);
}

template <Form F>
void AssignLogical() {
  AssignWith<F>(Values.logicals, RunLogical);
}

template <Form F>
void AssignText() {
  // A constant is shared, not copied through a temporary. It lies in the
  // table itself, which the assignment does not move.
  if (TextConstantAt(CurrentItem)) {
    // The assignment's own item is fetched before CurrentItem steps over the constant.
    ExecItem* s = Self();
    ListRecord* l;
    int32_t i = EntryOf<F>(s, Values.texts, false, l);
    const Text* value = TextConstantAt(CurrentItem);
    // The constant is never executed on this path, so its single item is skipped by hand.
    ++CurrentItem;
    if (i >= 0) Values.texts[i] = *value;
    if (l) UseListIndex(*l);
    return;
  }
  AssignWith<F>(Values.texts, [] {
    Text v;
    RunText(v);
    return v;
  });
}

}  // namespace

// Defined outside the unnamed namespace because variable_forms.h declares it extern. Both rows
// follow the order of Form, which is their index.
const AccessFns kNumberAccess = {
    {AsAny(ReadNumber<Form::Global>), AsAny(ReadNumber<Form::GlobalList>), AsAny(ReadNumber<Form::Local>),
     AsAny(ReadNumber<Form::LocalList>)},
    {AsAny(AssignNumber<Form::Global>), AsAny(AssignNumber<Form::GlobalList>), AsAny(AssignNumber<Form::Local>),
     AsAny(AssignNumber<Form::LocalList>)}};
namespace {

const AccessFns kLogicalAccess = {
    {AsAny(ReadLogical<Form::Global>), AsAny(ReadLogical<Form::GlobalList>), AsAny(ReadLogical<Form::Local>),
     AsAny(ReadLogical<Form::LocalList>)},
    {AsAny(AssignLogical<Form::Global>), AsAny(AssignLogical<Form::GlobalList>), AsAny(AssignLogical<Form::Local>),
     AsAny(AssignLogical<Form::LocalList>)}};
const AccessFns kTextAccess = {
    {AsAny(ReadText<Form::Global>), AsAny(ReadText<Form::GlobalList>), AsAny(ReadText<Form::Local>),
     AsAny(ReadText<Form::LocalList>)},
    {AsAny(AssignText<Form::Global>), AsAny(AssignText<Form::GlobalList>), AsAny(AssignText<Form::Local>),
     AsAny(AssignText<Form::LocalList>)}};

}  // namespace

// Kinds without a table count 0 entries, so ResolveVariable refuses a global of such a kind.
int32_t TableCount(Kind kind) { return HasTable(kind) ? KindOpsOf(kind).count() : 0; }

// Recognises an operand by its executor alone. List reads are not simple, since running them can
// also move the list on.
Simple SimpleOperandOf(const ExecItem& item) {
  if (item.fn == AsAny(ExecNumberConstant)) return kSimpleConst;
  if (item.fn == kNumberAccess.read[int(Form::Global)]) return kSimpleGlobal;
  if (item.fn == kNumberAccess.read[int(Form::Local)]) return kSimpleLocal;
  return kNotSimple;
}

// Turns a reference into what EntryOf expects at run time. The outputs are meaningful only when
// true is returned; `data` stays -1 outside lists.
bool ResolveVariable(int32_t index, Kind type, Form& form, int32_t& param, int32_t& data) {
  const ProgItem& item = Program.Tree(kSecProgram)[size_t(index)];
  bool local = item.refSection == kSecLocal;
  if (item.refSection != kSecGlobal && !local) return false;
  const auto& tree = Program.Tree(item.refSection);
  if (item.refIndex < 0 || size_t(item.refIndex) >= tree.size()) return false;
  const ItemInfo& decl = Program.Info(item.refSection)[size_t(item.refIndex)];
  data = -1;
  if (!local) {
    bool inList = decl.list >= 0;
    if (inList && decl.list >= Values.lists.Count()) return false;
    int32_t size = inList ? Values.lists[decl.list].size : 1;
    // A global list must fit as a whole: first entry 10 with size 5 needs a count of at least 15.
    // With this checked here, no index within the list can leave the table.
    if (decl.dataIndex < 0 || decl.dataIndex + size > TableCount(type)) return false;
    form = inList ? Form::GlobalList : Form::Global;
    param = decl.dataIndex;
    if (inList) data = decl.list;
  } else {
    // Slots count from 1, as Count() - 0 would lie just past the end. Whether a local's entry
    // exists is known only when its frame does, so EntryOf checks that at run time.
    if (decl.localSlot < 1) return false;
    bool inList = decl.list >= 0;
    if (inList && decl.listOrdinal < 1) return false;
    form = inList ? Form::LocalList : Form::Local;
    param = decl.localSlot + PendingEntries[int(type)];
    // The list record is also found from the end of its table, so it needs its own pending count,
    // separate from that of the values.
    if (inList) data = decl.listOrdinal + PendingLists;
  }
  return true;
}

// Compiles one use of a declaration: Command makes an assignment, any other kind a read that must
// yield exactly that kind. False means the item cannot be compiled as asked.
bool CompileVariable(Kind kind, int32_t index) {
  const ProgItem& item = Program.Tree(kSecProgram)[size_t(index)];
  bool local = item.refSection == kSecLocal;
  const auto& tree = Program.Tree(item.refSection);
  if (item.refIndex < 0 || size_t(item.refIndex) >= tree.size()) return false;
  const ItemInfo& decl = Program.Info(item.refSection)[size_t(item.refIndex)];
  // List parts branch off first because their elements name a property of the list, not a variable
  // whose type could be looked up below.
  if (item.elementId >= kListSize && item.elementId <= kListStep) return CompileListPart(kind, index, item, decl, local);

  // The item's element says the type; icon expressions also take element 0.
  Kind type = item.elementId == kIconAlias ? Kind::Icon : KindOfVariable(item.elementId);
  if (type == Kind::Command || (kind != Kind::Command && kind != type)) return false;
  if (!HasTable(type)) return false;
  const AccessFns* fns = &KindOpsOf(type).access;

  Form form;
  int32_t param, data;
  if (!ResolveVariable(index, type, form, param, data)) return false;
  if (kind == Kind::Command) {
    // Remembers where the assignment's item will land, so that fusion can find it again after its
    // operand has been emitted behind it.
    int32_t at = Items.count;
    if (!EmitWithOperand(type, index, fns->assign[int(form)], param, data)) return false;
    // Number fusion is limited to the forms outside lists, which have no index to advance after
    // storing.
    if (FusionEnabled && type == Kind::Number && (form == Form::Global || form == Form::Local))
      FuseNumberAssignment(index, at, form);
    if (FusionEnabled && type == Kind::Text) FuseTextAppend(at, form, fns->read[int(form)]);
    return true;
  }
  EmitItem(fns->read[int(form)], param, data);
  return true;
}

// Fills the rows from which CompileVariable takes its executors and TableCount its counts, so it
// has to run before a variable is compiled.
void RegisterVariables() {
  static const char* const kForms[4] = {"global", "global list", "local", "local list"};
  // Static, so the names outlive this call. The longest, "logical global list :=", takes 23 bytes
  // with its terminator.
  static char names[3][2][4][48];
  const AccessFns* kinds[3] = {&kNumberAccess, &kLogicalAccess, &kTextAccess};
  const char* kindNames[3] = {"number", "logical", "text"};
  for (int k = 0; k < 3; ++k)
    for (int f = 0; f < 4; ++f) {
      std::snprintf(names[k][0][f], sizeof names[k][0][f], "%s %s", kindNames[k], kForms[f]);
      std::snprintf(names[k][1][f], sizeof names[k][1][f], "%s %s :=", kindNames[k], kForms[f]);
      NameExecutor(kinds[k]->read[f], names[k][0][f]);
      NameExecutor(kinds[k]->assign[f], names[k][1][f]);
    }
  NameListParts();
  RegisterCallFrames();
  CompileVariableHook = CompileVariable;
  KindOps& number = KindOpsOf(Kind::Number);
  number.access = kNumberAccess;
  number.count = [] { return Values.numbers.Count(); };
  number.appendCopies = [](int32_t i, int32_t n) { Values.numbers.AppendCopies(i, n); };
  number.clear = [] { Values.numbers.Clear(); };
  KindOps& logical = KindOpsOf(Kind::Logical);
  logical.access = kLogicalAccess;
  logical.count = [] { return Values.logicals.Count(); };
  logical.appendCopies = [](int32_t i, int32_t n) { Values.logicals.AppendCopies(i, n); };
  logical.clear = [] { Values.logicals.Clear(); };
  KindOps& text = KindOpsOf(Kind::Text);
  text.access = kTextAccess;
  text.count = [] { return Values.texts.Count(); };
  text.appendCopies = [](int32_t i, int32_t n) { Values.texts.AppendCopies(i, n); };
  text.clear = [] { Values.texts.Clear(); };
}

}  // namespace tobik
