/*
 * Turns the trace of a compile into warnings about lines that have no effect or probably lack
 * something. Checker walks the program tree from each root and sorts every record it reaches by
 * what the trace says happened to it; Ignored, Failed and Compiled then pick the wording. Trace,
 * positions and the global Program are indexed by the same record number, so the check must run
 * while Program still holds the code that was traced. Warnings collect in walk order, and
 * FormatWarnings makes them into text.
 */
#include "tools/program_checks.h"

#include "engine/element_ids.h"
#include "engine/element_names.h"
#include "engine/element_registry.h"
#include "engine/value_kinds.h"

namespace tobik {

namespace {

const char* WithArticle(Kind kind) {
  switch (kind) {
    case Kind::Command: return "a command";
    case Kind::Number: return "a number";
    case Kind::Logical: return "a logical value";
    case Kind::Text: return "a text";
    case Kind::Icon: return "an icon";
    case Kind::Map: return "a map";
    case Kind::Picture: return "a picture";
    case Kind::Sprite: return "a sprite";
    case Kind::Sound: return "a sound";
    case Kind::Music: return "music";
  }
  return "a value";
}

// "a number or a text" for the kinds of a bit set.
std::string KindsText(uint16_t kinds) {
  // Bit k of the set stands for Kind(k); an empty set gives an empty string.
  std::string s;
  for (int k = 0; k < kKindCount; ++k)
    if (kinds & (1u << k)) s += std::string(s.empty() ? "" : " or ") + WithArticle(Kind(k));
  return s;
}

// An empty set gives 0 as well, so the result alone does not tell it from a set with bit 0.
int LowestKind(uint16_t kinds) {
  for (int k = 0; k < kKindCount; ++k)
    if (kinds & (1u << k)) return k;
  return 0;
}

// Operators whose one-operand form only passes the operand on: one operand
// is a child left at the wrong depth or forgotten.
bool OneOperandIsPointless(int32_t id) {
  switch (id) {
    case kAdd: case kMultiply: case kMod: case kPow: case kAnd: case kOr: case kXor:
    case kBitAnd: case kBitOr: case kBitXor: case kConcat: case kSoundConcat:
      return true;
    default:
      return false;
  }
}

// The role children of the statements: what their lines may be.
const char* PartsOf(int32_t id) {
  // Null means the element has no fixed parts, and Ignored goes on to its other explanations.
  switch (id) {
    case kIf: return "if_cond, then and else";
    case kWhile: return "while_cond and while_body";
    case kRepeat: return "repeat_count and while_body";
    case kCase: return "case_expr, case_on and default";
    default: return nullptr;
  }
}

// Good for one Run, which moves the collected warnings out.
class Checker {
 public:
  Checker(const CompileTrace& trace, const std::vector<CodePosition>& positions)
      : trace_(trace), positions_(positions), code_(Program.Tree(kSecProgram)), info_(Program.Info(kSecProgram)) {}

  std::vector<TextWarning> Run() {
    // A trace of another length does not line up with the records, and its indexes would be
    // meaningless, so nothing is reported.
    if (trace_.tried.size() != code_.size()) return {};
    // A subtree lies in one run of records, so adding its size leads to the next root: with sizes
    // 3 and 2 the roots are 0 and 3.
    for (int32_t r = 0; r < int32_t(code_.size()); r += info_[size_t(r)].subtreeSize) Root(r);
    return std::move(out_);
  }

 private:
  enum class State { Root, Compiled, Used, Failed, Ignored };

  // The order of the tests decides: a record that was tried and also compiled counts as Compiled,
  // and Failed means tried without being compiled or used.
  State StateOf(int32_t r) const {
    if (info_[size_t(r)].parent < 0) return State::Root;
    if (trace_.compiled[size_t(r)]) return State::Compiled;
    if (trace_.used[size_t(r)]) return State::Used;
    if (trace_.tried[size_t(r)]) return State::Failed;
    return State::Ignored;
  }

  // Steps over whole subtrees, so just direct children are found, and one that is switched off
  // drops out with everything below it. For r = 4 with subtree size 6 and a first child of size 3,
  // the children are 5 and 8.
  std::vector<int32_t> OnChildren(int32_t r) const {
    std::vector<int32_t> children;
    int32_t end = r + info_[size_t(r)].subtreeSize;
    for (int32_t c = r + 1; c < end; c += info_[size_t(c)].subtreeSize)
      if (!code_[size_t(c)].IsOff()) children.push_back(c);
    return children;
  }

  // Prefers the head kept with the position, and falls back to the element's class name.
  std::string Head(int32_t r) const {
    if (size_t(r) < positions_.size() && !positions_[size_t(r)].head.empty()) return positions_[size_t(r)].head;
    return ElementClassName(code_[size_t(r)].elementId);
  }

  bool IsReference(int32_t r) const {
    return code_[size_t(r)].refSection == kSecGlobal || code_[size_t(r)].refSection == kSecLocal;
  }
  bool IsCall(int32_t r) const { return IsReference(r) && code_[size_t(r)].elementId == kFunction; }

  void Warn(int32_t r, std::string what) {
    if (size_t(r) >= positions_.size() || positions_[size_t(r)].line == 0) return;
    out_.push_back({positions_[size_t(r)].line, positions_[size_t(r)].col, std::move(what)});
  }

  void Root(int32_t r) {
    if (code_[size_t(r)].IsOff()) return;
    for (int32_t c : OnChildren(r)) Visit(c, r);
  }

  // A record whose parent the compiler took; nothing below an ignored or
  // failed record is reported twice.
  void Visit(int32_t r, int32_t parent) {
    // Ignored and failed records return here, so the walk does not go below them; Failed looks for
    // failed children by itself. Used records give no message, but their children are visited.
    switch (StateOf(r)) {
      case State::Ignored:
        Ignored(r, parent);
        return;
      case State::Failed:
        Failed(r);
        return;
      case State::Compiled:
        Compiled(r);
        break;
      default:
        break;
    }
    for (int32_t c : OnChildren(r)) Visit(c, r);
  }

  void Ignored(int32_t r, int32_t p) {
    // A number constant reads its digit children itself.
    if (code_[size_t(p)].elementId == kNum && !IsReference(p)) return;
    std::string head = "`" + Head(r) + "`";
    std::string parent = "`" + Head(p) + "`";
    const ProgItem& pi = code_[size_t(p)];
    // The tests from here on run from special to general and the first match decides the wording.
    // Calls come first because they are references too and would otherwise get the text for
    // variables.
    if (IsCall(p)) {
      Warn(r, head + " is ignored: an argument of " + parent + " goes under the parameter it sets, as `$NAME`");
      return;
    }
    // Without a row of its own and without bit 0 among the compiled kinds, the reference was read
    // as a value. A reference that has bit 0 falls to the next test, where one line below it is
    // used.
    if (IsReference(p) && !CompiledRow(p) && !(trace_.compiled[size_t(p)] & 1u)) {
      Warn(r, head + " is ignored: " + parent + " read as a value takes no lines below it");
      return;
    }
    if ((IsReference(p) && !CompiledRow(p)) || StateOf(p) == State::Used) {
      Warn(r, head + " is ignored: only the first line under " + parent + " is used");
      return;
    }
    if (const char* parts = PartsOf(pi.elementId)) {
      Warn(r, head + " is ignored: the lines under " + parent + " are its parts " + parts);
      return;
    }
    if (const ElementRow* row = CompiledRow(p)) {
      size_t n = row->operands.size();
      if (row->shape == Shape::Plain || row->shape == Shape::Constant || n == 0) {
        Warn(r, head + " is ignored: " + parent + " takes no operands");
        return;
      }
      if (row->shape == Shape::Positional || row->shape == Shape::Operand || row->shape == Shape::Reference) {
        // A reference row counts the variable itself as operand 0, so a row with 3 operands takes
        // 2 lines.
        size_t count = row->shape == Shape::Operand ? 1 : row->shape == Shape::Reference ? n - 1 : n;
        Warn(r, head + " is ignored: " + parent + " takes " + std::to_string(count) +
                    (count == 1 ? " operand" : " operands"));
        return;
      }
    }
    // Shapes without a fixed count of lines, such as Nary or Custom, end up here, as do records
    // with no row.
    Warn(r, head + " is ignored: " + parent + " does not use it");
  }

  // The row the record compiled with, for plain items.
  const ElementRow* CompiledRow(int32_t r) const {
    // The row is looked up with the lowest kind the record compiled as. For a variable, a row of
    // another shape does not count, so null means a plain variable or a call.
    if (IsReference(r) && code_[size_t(r)].elementId != kFunction) {
      // A property of a variable (a sprite's x) has a row of its own.
      const ElementRow* row = FindElement(code_[size_t(r)].elementId, Kind(LowestKind(trace_.compiled[size_t(r)])));
      return row && row->shape == Shape::Reference ? row : nullptr;
    }
    if (IsReference(r)) return nullptr;
    return FindElement(code_[size_t(r)].elementId, Kind(LowestKind(trace_.compiled[size_t(r)])));
  }

  void Failed(int32_t r) {
    // The deepest failure is the cause: a parent fails because its child did.
    bool childFailed = false;
    // Each failed child is followed down, so two failed branches give their own warnings, while
    // the parent stays silent.
    for (int32_t c : OnChildren(r)) {
      if (StateOf(c) == State::Failed) {
        childFailed = true;
        Failed(c);
      }
    }
    if (childFailed) return;
    // An empty group adds nothing, which is all it is for.
    if (code_[size_t(r)].elementId == kGroup && !IsReference(r) && OnChildren(r).empty()) return;
    // tried holds the wanted kinds as bits and the kTooDeep flag besides, so the flag is dealt
    // with before the value is read as a set of kinds.
    uint16_t wanted = trace_.tried[size_t(r)];
    if (wanted & kTooDeep) {
      Warn(r, "`" + Head(r) + "` lies deeper than " + std::to_string(kMaxCompileDepth) +
                  " levels, where nothing compiles; it is left out");
      return;
    }
    std::string head = "`" + Head(r) + "`";
    const ProgItem& it = code_[size_t(r)];
    std::vector<int32_t> children = OnChildren(r);
    if (IsCall(r)) {
      Warn(r, head + " gives no " + std::string(KindName(Kind(LowestKind(wanted)))) +
                  ": the function has no result of that kind (an `out` variable)");
      return;
    }
    // A reference with a Reference row for the wanted kind skips this block and is judged like a
    // plain element further down.
    if (IsReference(r) && !(FindElement(it.elementId, Kind(LowestKind(wanted))) &&
                            FindElement(it.elementId, Kind(LowestKind(wanted)))->shape == Shape::Reference)) {
      Kind kind = it.elementId == kIconAlias ? Kind::Icon : KindOfVariable(it.elementId);
      if ((wanted & 1u) && children.empty()) {
        Warn(r, head + " is assigned nothing: its new value goes on an indented line below it");
        return;
      }
      // A text variable where just a number is wanted gets "is a text; a number is wanted here".
      // With bit 0 wanted the kind of the variable is not the cause, so the general message
      // follows.
      if (kind != Kind::Command && !(wanted & (1u << int(kind))) && !(wanted & 1u)) {
        Warn(r, head + " is " + WithArticle(kind) + "; " + KindsText(wanted) + " is wanted here");
        return;
      }
      Warn(r, head + " does not compile here and is left out");
      return;
    }
    uint16_t has = 0;
    // Collects the kinds the element has a row for. The number and text constants get their one
    // kind set directly, whatever rows were found.
    for (int k = 0; k < kKindCount; ++k)
      if (FindElement(it.elementId, Kind(k))) has |= uint16_t(1u << k);
    if (it.elementId == kNum) has = 1u << int(Kind::Number);
    if (it.elementId == kTextConstant) has = 1u << int(Kind::Text);
    if (!has) {
      Warn(r, head + " is no element this runtime has; the line is left out");
      return;
    }
    if (!(has & wanted)) {
      Warn(r, head + " is " + KindsText(has) + ", not " + KindsText(wanted) + "; the line is left out");
      return;
    }
    // The sets share at least one kind here, so LowestKind gives a real one.
    const ElementRow* row = FindElement(it.elementId, Kind(LowestKind(has & wanted)));
    if (row && row->shape == Shape::Operand && children.empty()) {
      Warn(r, head + " needs an operand (" + WithArticle(row->operands[0].kind) + ") on an indented line below it");
      return;
    }
    Warn(r, head + " does not compile here and is left out");
  }

  void Compiled(int32_t r) {
    const ProgItem& it = code_[size_t(r)];
    std::string head = "`" + Head(r) + "`";
    std::vector<int32_t> children = OnChildren(r);
    // Bit 0 marks a reference compiled as a statement. One with a row of its own is left to the
    // operand checks below.
    if (IsReference(r) && !IsCall(r) && (trace_.compiled[size_t(r)] & 1u) && children.empty() &&
        KindOfVariable(it.elementId) != Kind::Command && !CompiledRow(r)) {
      Warn(r, head + " is assigned nothing: its new value goes on an indented line below it");
      return;
    }
    if (it.elementId == kIf || it.elementId == kWhile) {
      int32_t role = it.elementId == kIf ? kIfCond : kWhileCond;
      bool given = false;
      // The role line alone is not enough: an `if_cond` with nothing switched on below it counts
      // as no condition.
      for (int32_t c : children) given |= code_[size_t(c)].elementId == role && !OnChildren(c).empty();
      if (!given)
        Warn(r, head + " has no condition (`" + ElementClassName(role) + "` with a line below it): " +
                    (it.elementId == kIf ? "its `then` always runs" : "its body never runs"));
      return;
    }
    const ElementRow* row = CompiledRow(r);
    if (!row) return;
    if (row->shape == Shape::Nary && children.size() == 1 && OneOperandIsPointless(it.elementId)) {
      Warn(r, head + " has one operand and gives it unchanged; its other operands go on indented lines below it");
      return;
    }
    // Other shapes want 0 here, so the loops below do not run and no operand warning is given.
    size_t wants = row->shape == Shape::Positional ? row->operands.size()
                   : row->shape == Shape::Reference ? row->operands.size() - 1
                                                    : 0;
    // Commands have trailing options (a text's angle, a sound's speed), long
    // functions trailing parts (the hour of a date), and a function without
    // operands has its documented form; a short function given some of its
    // operands but not a plain one (a number or text, 0 or empty by default)
    // has most likely lost a line.
    size_t first = row->shape == Shape::Reference ? 1 : 0;
    bool plainMissing = false;
    // Looks at the operands no child was given for; `first` skips the variable of a reference row.
    // With two number operands that default to 0 and one child, k = 1 is missing and plain, so the
    // warning appears. If the second defaulted to 1, it would not.
    for (size_t k = children.size(); k < wants; ++k) {
      const Operand& op = row->operands[k + first];
      plainMissing |= op.kind != Kind::Logical && op.kind != Kind::Command && op.fallback == 0;
    }
    if (row->kind != Kind::Command && !children.empty() && children.size() < wants && wants <= 3 && plainMissing) {
      std::string missing;
      for (size_t k = children.size(); k < wants; ++k)
        missing += std::string(missing.empty() ? "" : ", ") + KindName(row->operands[k + first].kind);
      size_t left = wants - children.size();
      Warn(r, head + " has " + std::to_string(children.size()) + " of its " + std::to_string(wants) +
                  " operands; the other " + (left == 1 ? "one (" : std::to_string(left) + " (") + missing + ")" +
                  (left == 1 ? " takes its default" : " take their defaults"));
    }
  }

  // These refer to the caller's data and to Program, neither of which may change or go away during
  // Run.
  const CompileTrace& trace_;
  const std::vector<CodePosition>& positions_;
  const std::vector<ProgItem>& code_;
  const std::vector<ItemInfo>& info_;
  std::vector<TextWarning> out_;
};

}  // namespace

std::vector<TextWarning> CheckCompiledCode(const CompileTrace& trace, const std::vector<CodePosition>& positions) {
  return Checker(trace, positions).Run();
}

// One line per warning as file:line:col, the form many editors can jump from; no warnings give an
// empty string.
std::string FormatWarnings(const std::vector<TextWarning>& warnings, const std::string& fileName) {
  std::string s;
  for (const TextWarning& w : warnings)
    s += fileName + ":" + std::to_string(w.line) + ":" + std::to_string(w.col) + ": warning: " + w.what + "\n";
  return s;
}

}  // namespace tobik
