#include "engine/expression_fusion.h"

#include <array>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/compiler.h"
#include "engine/element_ids.h"
#include "engine/element_registry.h"
#include "engine/number_ops.h"

namespace tobik {

namespace {

// The operators of a step. The two divisions by a constant are Divide
// where the divisor was found at compile time to take its fast path
// whenever the dividend is whole (or always, for a power of two).
enum StepOp : uint8_t { kOpAdd, kOpSubtract, kOpMultiply, kOpDivide, kOpRemainder, kOpDivideWhole, kOpDividePower };
// Steps that only fill a register: a simple operand read at its place in
// the order of evaluation, and any other number item run in place (a call,
// an item of a list, a function of a text...).
enum LoadOp : uint8_t { kOpLoad = 7, kOpEvaluate = 8 };
// Functions of one operand: the integer part and the absolute value.
enum UnaryOp : uint8_t { kOpIntegerPart = 9, kOpAbsolute = 10 };

// Where a step's operand comes from: a register, or a simple operand item
// (the values of Simple).
enum Source : uint8_t { kRegister = 0 };

constexpr int kRegisters = 16;
// Larger trees are left as they are: fusing costs a walk of the tree at
// every operator.
constexpr size_t kMaxNodes = 31;
constexpr uint8_t kResult = 0xFF;

struct ExpressionStep {
  uint8_t code;    // op * 16 + source of a * 4 + source of b
  uint8_t target;  // register, or kResult on the last step
  uint8_t ra, rb;  // registers of register operands
  int32_t a, b;    // offsets from the root of operand items
};

std::vector<ExpressionStep> steps;

template <int S>
[[gnu::always_inline]] inline double OperandValue(const ExecItem* root, int32_t offset, uint8_t r,
                                                  const double* regs) {
  if constexpr (S == kRegister) return regs[r];
  else return SimpleValue<Simple(S)>(root[offset]);
}

template <int Op>
[[gnu::always_inline]] inline double Apply(double a, double b) {
  if constexpr (Op == kOpAdd) return Add(a, b);
  if constexpr (Op == kOpSubtract) return Subtract(a, b);
  if constexpr (Op == kOpMultiply) return Multiply(a, b);
  if constexpr (Op == kOpDivide) return Divide(a, b);
  if constexpr (Op == kOpRemainder) return Remainder(a, b);
  if constexpr (Op == kOpDivideWhole) {
    // b is whole, 1 <= |b| <= 2048: a whole dividend below 2^53 is the
    // case Divide takes at once.
    if (std::fabs(a) < 0x1p53 && double(int64_t(a)) == a) [[likely]]
      return a / b;
    return Divide(a, b);
  }
  if constexpr (Op == kOpDividePower) {
    // b a normal power of two: only a NaN dividend differs (it gives 1).
    double q = a / b;
    if (q == q) [[likely]]
      return q;
    return Divide(a, b);
  }
}

template <int Op, int A, int B>
[[gnu::always_inline]] inline double RunStep(const ExecItem* root, const ExpressionStep& st, const double* regs) {
  return Apply<Op>(OperandValue<A>(root, st.a, st.ra, regs), OperandValue<B>(root, st.b, st.rb, regs));
}

// The root's data is the index of a header whose `a` is the size of the
// tree (the root's own jump belongs to the block of operands it may be
// in), followed by its steps. kEvaluates: some steps run items, which may
// call functions and so change variables; the expression is not pure.
template <bool kEvaluates>
double NumberExpression() {
  ExecItem* root = Self();
  const ExpressionStep* header = steps.data() + root->data;
  const ExpressionStep* st = header + 1;
  double regs[kRegisters];
  for (;; ++st) {
    double r;
    switch (st->code) {
#define TOBIK_STEP(OP, A, B) \
  case OP * 16 + A * 4 + B: r = RunStep<OP, A, B>(root, *st, regs); break;
#define TOBIK_STEP_B(OP, A) TOBIK_STEP(OP, A, 0) TOBIK_STEP(OP, A, 1) TOBIK_STEP(OP, A, 2) TOBIK_STEP(OP, A, 3)
#define TOBIK_STEP_AB(OP) TOBIK_STEP_B(OP, 0) TOBIK_STEP_B(OP, 1) TOBIK_STEP_B(OP, 2) TOBIK_STEP_B(OP, 3)
      TOBIK_STEP_AB(kOpAdd)
      TOBIK_STEP_AB(kOpSubtract)
      TOBIK_STEP_AB(kOpMultiply)
      TOBIK_STEP_AB(kOpDivide)
      TOBIK_STEP_AB(kOpRemainder)
      // The divisor of these is always a constant.
      TOBIK_STEP(kOpDivideWhole, 0, 3) TOBIK_STEP(kOpDivideWhole, 1, 3)
      TOBIK_STEP(kOpDivideWhole, 2, 3) TOBIK_STEP(kOpDivideWhole, 3, 3)
      TOBIK_STEP(kOpDividePower, 0, 3) TOBIK_STEP(kOpDividePower, 1, 3)
      TOBIK_STEP(kOpDividePower, 2, 3) TOBIK_STEP(kOpDividePower, 3, 3)
#define TOBIK_UNARY(OP, F)                                                       \
  case OP * 16 + kRegister * 4: r = F(OperandValue<kRegister>(root, st->a, st->ra, regs)); break;         \
  case OP * 16 + kSimpleGlobal * 4: r = F(OperandValue<kSimpleGlobal>(root, st->a, st->ra, regs)); break; \
  case OP * 16 + kSimpleLocal * 4: r = F(OperandValue<kSimpleLocal>(root, st->a, st->ra, regs)); break;   \
  case OP * 16 + kSimpleConst * 4: r = F(OperandValue<kSimpleConst>(root, st->a, st->ra, regs)); break;
      TOBIK_UNARY(kOpIntegerPart, IntegerPart)
      TOBIK_UNARY(kOpAbsolute, Absolute)
#undef TOBIK_UNARY
      case kOpLoad * 16 + kSimpleGlobal * 4: r = OperandValue<kSimpleGlobal>(root, st->a, 0, regs); break;
      case kOpLoad * 16 + kSimpleLocal * 4: r = OperandValue<kSimpleLocal>(root, st->a, 0, regs); break;
      case kOpEvaluate * 16:
        if constexpr (kEvaluates) {
          ExecItem* item = root + st->a;
          CurrentItem = item + 1;
          r = reinterpret_cast<NumberFn>(item->fn)();
          break;
        }
        [[fallthrough]];
#undef TOBIK_STEP_AB
#undef TOBIK_STEP_B
#undef TOBIK_STEP
      default: __builtin_unreachable();
    }
    if (st->target == kResult) {
      CurrentItem = root + header->a;
      return r;
    }
    regs[st->target] = r;
  }
}

double ExecNumberExpression() { return NumberExpression<false>(); }
double ExecNumberExpressionEvaluating() { return NumberExpression<true>(); }

// Expressions of two or three operators in the usual shapes run as one
// function each, with the operand kinds (two bits each, in the order of
// the items) in the root's data: no steps, no registers.
// Kind 0 is a constant divisor that is whole, 1 <= |d| <= 2048.
constexpr uint32_t kWholeDivisor = 0;

[[gnu::always_inline]] inline uint32_t KindAt(uint32_t kinds, int k) { return (kinds >> (2 * k)) & 3; }

// The operands read the number table, which does not change while an
// expression runs (it calls nothing): its count and entries are read once.
struct LeafReader {
  uint32_t kinds;
  int32_t count = Values.numbers.Count();
  const double* entries = Values.numbers.begin();

  [[gnu::always_inline]] double operator()(const ExecItem& it, int k) const {
    uint32_t kind = KindAt(kinds, k);
    if (kind == kSimpleConst || kind == kWholeDivisor) return it.Constant();
    if (kind == kSimpleGlobal) return entries[it.param];
    // Slot p addresses entry count - p: there when 1 <= p <= count.
    return uint32_t(it.param - 1) < uint32_t(count) ? entries[count - it.param] : 0;
  }
};

// Op over a and b, where b is operand k of the shape (or k < 0 for an
// inner result).
template <int Op>
[[gnu::always_inline]] inline double ShapeStep(double a, double b, uint32_t kinds, int k) {
  if constexpr (Op == kOpDivide)
    if (k >= 0 && KindAt(kinds, k) == kWholeDivisor) return Apply<kOpDivideWhole>(a, b);
  return Apply<Op>(a, b);
}

// [op2] [op1] a b c: (a op1 b) op2 c
template <int Op1, int Op2>
struct LeftShape {
  static constexpr int32_t kItems = 5;
  [[gnu::always_inline]] static double Value(const ExecItem* root) {
    uint32_t kinds = uint32_t(root->data);
    LeafReader leaf{kinds};
    double a = leaf(root[2], 0), b = leaf(root[3], 1), c = leaf(root[4], 2);
    return ShapeStep<Op2>(ShapeStep<Op1>(a, b, kinds, 1), c, kinds, 2);
  }
};

// [op2] a [op1] b c: a op2 (b op1 c)
template <int Op1, int Op2>
struct RightShape {
  static constexpr int32_t kItems = 5;
  [[gnu::always_inline]] static double Value(const ExecItem* root) {
    uint32_t kinds = uint32_t(root->data);
    LeafReader leaf{kinds};
    double a = leaf(root[1], 0), b = leaf(root[3], 1), c = leaf(root[4], 2);
    return ShapeStep<Op2>(a, ShapeStep<Op1>(b, c, kinds, 2), kinds, -1);
  }
};

// [op3] [op1] a b [op2] c d: (a op1 b) op3 (c op2 d)
template <int Op1, int Op2, int Op3>
struct BalancedShape {
  static constexpr int32_t kItems = 7;
  [[gnu::always_inline]] static double Value(const ExecItem* root) {
    uint32_t kinds = uint32_t(root->data);
    LeafReader leaf{kinds};
    double a = leaf(root[2], 0), b = leaf(root[3], 1);
    double c = leaf(root[5], 2), d = leaf(root[6], 3);
    return ShapeStep<Op3>(ShapeStep<Op1>(a, b, kinds, 1), ShapeStep<Op2>(c, d, kinds, 3), kinds, -1);
  }
};

template <class Shape>
double ExecShape() {
  ExecItem* root = Self();
  CurrentItem = root + Shape::kItems;
  return Shape::Value(root);
}

constexpr int kShapeOps = 5;  // the element operators, not the compiled divisions

// The executors of every shape, by operators.
template <template <int, int> class Shape, int... I>
constexpr auto TwoOperatorShapes(std::integer_sequence<int, I...>) {
  return std::array<NumberFn, sizeof...(I)>{&ExecShape<Shape<I / kShapeOps, I % kShapeOps>>...};
}
template <int... I>
constexpr auto BalancedShapes(std::integer_sequence<int, I...>) {
  return std::array<NumberFn, sizeof...(I)>{
      &ExecShape<BalancedShape<I / (kShapeOps * kShapeOps), I / kShapeOps % kShapeOps, I % kShapeOps>>...};
}
constexpr auto kLeftShapes = TwoOperatorShapes<LeftShape>(std::make_integer_sequence<int, kShapeOps * kShapeOps>());
constexpr auto kRightShapes =
    TwoOperatorShapes<RightShape>(std::make_integer_sequence<int, kShapeOps * kShapeOps>());
constexpr auto kBalancedShapes =
    BalancedShapes(std::make_integer_sequence<int, kShapeOps * kShapeOps * kShapeOps>());

// The same shapes when every operand is a local variable or a constant
// (the usual case in a function): the operand kinds are fixed (bit k of
// kConst: operand k is a constant) and the operators, three bits each in
// the order they apply, come from the root's data.
[[gnu::always_inline]] inline double ApplyCode(uint32_t op, double a, double b) {
  switch (op) {
    case kOpAdd: return Apply<kOpAdd>(a, b);
    case kOpSubtract: return Apply<kOpSubtract>(a, b);
    case kOpMultiply: return Apply<kOpMultiply>(a, b);
    case kOpDivide: return Apply<kOpDivide>(a, b);
    case kOpRemainder: return Apply<kOpRemainder>(a, b);
    case kOpDivideWhole: return Apply<kOpDivideWhole>(a, b);
    default: return Apply<kOpDividePower>(a, b);
  }
}

struct FrameReader {
  int32_t count = Values.numbers.Count();
  const double* entries = Values.numbers.begin();

  template <bool kConst>
  [[gnu::always_inline]] double Get(const ExecItem& it) const {
    if constexpr (kConst) return it.Constant();
    return uint32_t(it.param - 1) < uint32_t(count) ? entries[count - it.param] : 0;
  }
};

template <int kConst>
double ExecLeftFrame() {
  ExecItem* root = Self();
  uint32_t ops = uint32_t(root->data);
  FrameReader leaf;
  double a = leaf.Get<kConst & 1>(root[2]), b = leaf.Get<(kConst >> 1) & 1>(root[3]);
  double c = leaf.Get<(kConst >> 2) & 1>(root[4]);
  CurrentItem = root + 5;
  return ApplyCode(ops >> 3 & 7, ApplyCode(ops & 7, a, b), c);
}

template <int kConst>
double ExecRightFrame() {
  ExecItem* root = Self();
  uint32_t ops = uint32_t(root->data);
  FrameReader leaf;
  double a = leaf.Get<kConst & 1>(root[1]), b = leaf.Get<(kConst >> 1) & 1>(root[3]);
  double c = leaf.Get<(kConst >> 2) & 1>(root[4]);
  CurrentItem = root + 5;
  return ApplyCode(ops >> 3 & 7, a, ApplyCode(ops & 7, b, c));
}

template <int kConst>
double ExecBalancedFrame() {
  ExecItem* root = Self();
  uint32_t ops = uint32_t(root->data);
  FrameReader leaf;
  double a = leaf.Get<kConst & 1>(root[2]), b = leaf.Get<(kConst >> 1) & 1>(root[3]);
  double c = leaf.Get<(kConst >> 2) & 1>(root[5]), d = leaf.Get<(kConst >> 3) & 1>(root[6]);
  CurrentItem = root + 7;
  return ApplyCode(ops >> 6 & 7, ApplyCode(ops & 7, a, b), ApplyCode(ops >> 3 & 7, c, d));
}

template <int... K>
constexpr auto FrameShapes(std::integer_sequence<int, K...>) {
  return std::array<std::array<NumberFn, 16>, 3>{
      std::array<NumberFn, 16>{&ExecLeftFrame<K % 8>...}, std::array<NumberFn, 16>{&ExecRightFrame<K % 8>...},
      std::array<NumberFn, 16>{&ExecBalancedFrame<K>...}};
}
// Left, right and balanced, by constant operands.
constexpr auto kFrameShapes = FrameShapes(std::make_integer_sequence<int, 16>());


// The shape executor for a tree in prefix order (an operator, or -1 -
// kind for an operand), with the kinds packed; null for other shapes.
NumberFn ShapeOf(const std::vector<int>& nodes, uint32_t& kinds) {
  auto leaf = [&](size_t i) { return nodes[i] < 0; };
  auto op = [&](size_t i) { return nodes[i] >= 0; };
  kinds = 0;
  int k = 0;
  for (int n : nodes)
    if (n < 0) kinds |= uint32_t(-1 - n) << (2 * k++);
  if (nodes.size() == 5 && op(0) && op(1) && leaf(2) && leaf(3) && leaf(4))
    return kLeftShapes[size_t(nodes[1] * kShapeOps + nodes[0])];
  if (nodes.size() == 5 && op(0) && leaf(1) && op(2) && leaf(3) && leaf(4))
    return kRightShapes[size_t(nodes[2] * kShapeOps + nodes[0])];
  if (nodes.size() == 7 && op(0) && op(1) && leaf(2) && leaf(3) && op(4) && leaf(5) && leaf(6))
    return kBalancedShapes[size_t((nodes[1] * kShapeOps + nodes[4]) * kShapeOps + nodes[0])];
  return nullptr;
}

// The operator of a two-operand item, or -1: the plain operator with two
// operands, or its fused form over two simple operands.
// What an executor is to the tree walk: an operator with two operands, a
// fused shape whose last operator is in its data, or neither. Built once,
// so that compiling stays linear in the program.
enum Role : int { kPlainOperator, kFusedOperator, kShape, kFrameShape, kExpressionRoot };
struct ExecutorRole {
  Role role;
  int op;
  int shape;  // kFrameShape: 0 left, 1 right, 2 balanced
};

const std::unordered_map<AnyFn, ExecutorRole>& ExecutorRoles() {
  static const std::unordered_map<AnyFn, ExecutorRole> roles = [] {
    std::unordered_map<AnyFn, ExecutorRole> m;
    static const int32_t kIds[] = {kAdd, kSubtract, kMultiply, kDivide, kMod};
    for (int op = 0; op < 5; ++op)
      if (const ElementRow* row = FindElement(kIds[op], Kind::Number)) m[row->fn] = {kPlainOperator, op, 0};
    static const Simple kKinds[] = {kSimpleGlobal, kSimpleLocal, kSimpleConst};
    for (Simple a : kKinds)
      for (Simple b : kKinds) {
        m[PickFused<FusedNumber<Add>>(a, b)] = {kFusedOperator, kOpAdd, 0};
        m[PickFused<FusedNumber<Subtract>>(a, b)] = {kFusedOperator, kOpSubtract, 0};
        m[PickFused<FusedNumber<Multiply>>(a, b)] = {kFusedOperator, kOpMultiply, 0};
        m[PickFused<FusedNumber<Divide>>(a, b)] = {kFusedOperator, kOpDivide, 0};
        m[PickFused<FusedNumber<Remainder>>(a, b)] = {kFusedOperator, kOpRemainder, 0};
      }
    for (size_t i = 0; i < kLeftShapes.size(); ++i) {
      m[AsAny(kLeftShapes[i])] = {kShape, int(i % kShapeOps), 0};
      m[AsAny(kRightShapes[i])] = {kShape, int(i % kShapeOps), 0};
    }
    for (size_t i = 0; i < kBalancedShapes.size(); ++i)
      m[AsAny(kBalancedShapes[i])] = {kShape, int(i % kShapeOps), 0};
    for (int shape = 0; shape < 3; ++shape)
      for (NumberFn f : kFrameShapes[size_t(shape)]) m[AsAny(f)] = {kFrameShape, 0, shape};
    m[AsAny(ExecNumberExpression)] = {kExpressionRoot, 0, 0};
    m[AsAny(ExecNumberExpressionEvaluating)] = {kExpressionRoot, 0, 0};
    return m;
  }();
  return roles;
}

int AsElementOperator(int op) { return op == kOpDivideWhole || op == kOpDividePower ? kOpDivide : op; }

int OperatorOf(const ExecItem& item) {
  const auto& roles = ExecutorRoles();
  auto found = roles.find(item.fn);
  if (found == roles.end()) return -1;
  const ExecutorRole& r = found->second;
  switch (r.role) {
    case kPlainOperator: return item.param >= 1 ? r.op : -1;
    case kFusedOperator:
    case kShape: return r.op;
    case kFrameShape: return AsElementOperator(int(uint32_t(item.data) >> (r.shape == 2 ? 6 : 3) & 7));
    case kExpressionRoot: {
      // A fused expression inside a larger one: the operator of its last step.
      size_t k = size_t(item.data) + 1;
      while (k < steps.size() && steps[k].target != kResult) ++k;
      return k < steps.size() ? AsElementOperator(steps[k].code / 16) : -1;
    }
  }
  return -1;
}

struct StepOperand {
  uint8_t source;  // kRegister or a Simple
  uint8_t reg;
  int32_t offset;
};

// What a tree holds besides two-operand operators over simple operands.
struct TreeFeatures {
  bool evaluates = false;  // items run in place
  bool general = false;    // those, loads or operators of more operands: no fixed shape
  int operators = 0;       // steps of the five operators
  int dispatched = 0;      // operator items and simple operands the plain executors dispatch
};

bool CompileTree(const ExecItem* root, int32_t end, int32_t& pos, int depth, std::vector<ExpressionStep>& out,
                 StepOperand& result, std::vector<int>& nodes, TreeFeatures& features);

// The step of `op` over a and b into register `depth`.
void EmitStep(const ExecItem* root, int op, const StepOperand& a, const StepOperand& b, int depth,
              std::vector<ExpressionStep>& out, std::vector<int>& nodes, size_t bNode, TreeFeatures& features) {
  if (op == kOpDivide && b.source == kSimpleConst) {
    double d = root[b.offset].Constant();
    if (PowerOfTwo(d)) {
      op = kOpDividePower;
    } else if (std::fabs(d) >= 1 && std::fabs(d) <= 2048 && d == std::floor(d)) {
      op = kOpDivideWhole;
      nodes[bNode] = -1 - int(kWholeDivisor);
    }
  }
  out.push_back({uint8_t(op * 16 + a.source * 4 + b.source), uint8_t(depth), a.reg, b.reg, a.offset, b.offset});
  ++features.operators;
}

// Compiles operand b of an operator whose left side is `a` into `b`, with
// registers from `depth`. A variable read on the left must not come after
// items the right side runs (a call may change it): it is then loaded
// first, into a register of its own.
bool CompileRight(const ExecItem* root, int32_t end, int32_t& pos, int depth, std::vector<ExpressionStep>& out,
                  StepOperand& a, StepOperand& b, std::vector<int>& nodes, TreeFeatures& features) {
  int32_t start = pos;
  size_t steps = out.size(), nodeCount = nodes.size();
  TreeFeatures before = features;
  int bDepth = a.source == kRegister ? depth + 1 : depth;
  if (!CompileTree(root, end, pos, bDepth, out, b, nodes, features)) return false;
  if (a.source != kSimpleGlobal && a.source != kSimpleLocal) return true;
  bool evaluatesInB = false;
  for (size_t k = steps; k < out.size(); ++k) evaluatesInB |= out[k].code == kOpEvaluate * 16;
  if (!evaluatesInB) return true;
  if (depth + 1 >= kRegisters) return false;
  out.resize(steps);
  nodes.resize(nodeCount);
  features = before;
  out.push_back({uint8_t(kOpLoad * 16 + a.source * 4), uint8_t(depth), 0, 0, a.offset, 0});
  a = {kRegister, uint8_t(depth), 0};
  features.general = true;
  pos = start;
  return CompileTree(root, end, pos, depth + 1, out, b, nodes, features);
}

// Compiles the tree at item root + pos into steps whose result lands in
// register `depth` (or is the operand itself for a leaf); false when the
// tree needs too many registers or steps.
bool CompileTree(const ExecItem* root, int32_t end, int32_t& pos, int depth, std::vector<ExpressionStep>& out,
                 StepOperand& result, std::vector<int>& nodes, TreeFeatures& features) {
  if (pos >= end || depth >= kRegisters || nodes.size() >= kMaxNodes) return false;
  const ExecItem& item = root[pos];
  if (Simple s = SimpleOperandOf(item)) {
    nodes.push_back(-1 - int(s));
    result = {uint8_t(s), 0, pos++};
    ++features.dispatched;
    return true;
  }
  int op = OperatorOf(item);
  static const AnyFn kIntegerPartFn = FindElement(kIntegerPart, Kind::Number)->fn;
  static const AnyFn kAbsoluteFn = FindElement(kAbsolute, Kind::Number)->fn;
  if (op < 0 && (item.fn == kIntegerPartFn || item.fn == kAbsoluteFn)) {
    // A function of one operand, which follows it; where that operand
    // cannot be fused, the function is run in place as a whole.
    int32_t start = pos;
    size_t steps = out.size(), nodeCount = nodes.size();
    TreeFeatures before = features;
    nodes.push_back(-1 - int(kSimpleConst) - 2);
    features.general = true;
    ++pos;
    StepOperand a;
    if (CompileTree(root, end, pos, depth, out, a, nodes, features)) {
      int unary = item.fn == kIntegerPartFn ? kOpIntegerPart : kOpAbsolute;
      out.push_back({uint8_t(unary * 16 + a.source * 4), uint8_t(depth), a.reg, 0, a.offset, 0});
      ++features.operators;
      ++features.dispatched;
      result = {kRegister, uint8_t(depth), 0};
      return true;
    }
    pos = start;
    out.resize(steps);
    nodes.resize(nodeCount);
    features = before;
  }
  if (op < 0) {
    // Any other number item, run in place: an operand of an operator knows
    // its size (the distance to the next operand).
    if (pos == 0 || item.next < 1 || item.next > end - pos) return false;
    nodes.push_back(-1 - int(kSimpleConst) - 1);
    out.push_back({uint8_t(kOpEvaluate * 16), uint8_t(depth), 0, 0, pos, 0});
    features.evaluates = features.general = true;
    result = {kRegister, uint8_t(depth), 0};
    pos += item.next;
    return true;
  }
  nodes.push_back(op);
  // An operator fused before runs its whole tree as one dispatch.
  Role role = ExecutorRoles().at(item.fn).role;
  int dispatchedBefore = features.dispatched;
  ++features.dispatched;
  // The operands follow, also under a fused root (whose param stays the
  // operator's); n operands fold from the left.
  int32_t operands = item.param + 1;
  if (operands < 2) return false;
  if (operands > 2) features.general = true;
  ++pos;
  StepOperand a, b;
  if (!CompileTree(root, end, pos, depth, out, a, nodes, features)) return false;
  for (int32_t k = 1; k < operands; ++k) {
    size_t bNode = nodes.size();
    if (!CompileRight(root, end, pos, depth, out, a, b, nodes, features)) return false;
    EmitStep(root, op, a, b, depth, out, nodes, bNode, features);
    a = {kRegister, uint8_t(depth), 0};
  }
  if (role != kPlainOperator) features.dispatched = dispatchedBefore + 1;
  result = a;
  return true;
}

}  // namespace

void FuseNumberExpression(int32_t at) {
  if (OperatorOf(Items.items[at]) < 0) return;
  std::vector<ExpressionStep> compiled;
  std::vector<int> nodes;
  int32_t pos = 0;
  StepOperand result;
  TreeFeatures features;
  const ExecItem* root = Items.items + at;
  if (!CompileTree(root, Items.count - at, pos, 0, compiled, result, nodes, features)) return;
  if (pos != Items.count - at || features.operators < 2) return;
  // Steps that run items cost a step each besides the item: fused only
  // where fewer steps remain than the plain executors dispatch.
  if (features.general && compiled.size() >= size_t(features.dispatched)) return;
  uint32_t kinds;
  NumberFn shape = features.general ? nullptr : ShapeOf(nodes, kinds);
  if (shape) {
    // No global operand: the frame form, operators from the steps.
    int leaves = compiled.size() == 3 ? 4 : 3;
    bool frame = true;
    int constants = 0;
    for (int k = 0; k < leaves; ++k) {
      uint32_t kind = KindAt(kinds, k);
      if (kind == kSimpleGlobal) frame = false;
      if (kind == kSimpleConst || kind == kWholeDivisor) constants |= 1 << k;
    }
    if (frame) {
      uint32_t ops = 0;
      for (size_t k = 0; k < compiled.size(); ++k) ops |= uint32_t(compiled[k].code / 16) << (3 * k);
      int which = compiled.size() == 3 ? 2 : nodes[1] >= 0 ? 0 : 1;
      shape = kFrameShapes[size_t(which)][size_t(constants)];
      kinds = ops;
    }
    Items.items[at].data = int32_t(kinds);
    Items.items[at].fn = AsAny(shape);
    NameExecutor(AsAny(shape), "number expression (fused)");
    return;
  }
  compiled.back().target = kResult;
  AnyFn fn = features.evaluates ? AsAny(ExecNumberExpressionEvaluating) : AsAny(ExecNumberExpression);
  Items.items[at].data = int32_t(steps.size());
  Items.items[at].fn = fn;
  steps.push_back({0, 0, 0, 0, pos, 0});
  steps.insert(steps.end(), compiled.begin(), compiled.end());
  NameExecutor(fn, features.evaluates ? "number expression running items (fused)" : "number expression (fused)");
}

void ClearNumberExpressions() { steps.clear(); }

bool IsNumberExpression(AnyFn fn) {
  if (fn == AsAny(ExecNumberExpressionEvaluating)) return false;
  auto found = ExecutorRoles().find(fn);
  if (found == ExecutorRoles().end()) return false;
  Role role = found->second.role;
  return role == kShape || role == kFrameShape || role == kExpressionRoot;
}

}  // namespace tobik
