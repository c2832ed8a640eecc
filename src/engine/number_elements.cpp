// Number expressions: operators, functions, constants and random numbers.
// Each step is computed in extended precision and rounded to a double.
#include <cmath>

#include "base/constant_tables.h"
#include "engine/compiler.h"
#include "engine/element_ids.h"
#include "engine/element_registry.h"
#include "engine/number_constant.h"
#include "engine/number_ops.h"
#include "engine/operands.h"

namespace tobik {

namespace {

using Wide = long double;

// ---- Operators over all children; param is their count minus one.

template <double (*Combine)(double, double)>
double Fold() {
  // Folds from the left: for operands 10, 3 and 2, param is 2 and Subtract gives (10 - 3) - 2 = 5.
  // The order of the RunNumber calls is the order of the operands.
  int32_t n = Self()->param;
  double r = RunNumber();
  if (n == 1) {
    // The usual two operands, without the loop.
    double b = RunNumber();
    return Combine(r, b);
  }
  for (int32_t i = 0; i < n; ++i) r = Combine(r, RunNumber());
  return r;
}

double Power(double a, double b) { return std::pow(a, b); }

// The 64-bit value is cut to its low 32 bits and read as unsigned, so -1 becomes 4294967295 and
// the bit operators never give a negative result.
uint32_t Low32(double v) { return uint32_t(uint64_t(RoundToInt64(v))); }
double And(double a, double b) { return Low32(a) & Low32(b); }
double Or(double a, double b) { return Low32(a) | Low32(b); }
double Xor(double a, double b) { return Low32(a) ^ Low32(b); }

// Picks the executor for two simple operands of the given kinds. It uses the same Combine as Fold,
// so fusing changes the speed and not the result.
template <double (*Combine)(double, double)>
AnyFn FuseNumber(uint8_t a, uint8_t b) {
  return PickFused<FusedNumber<Combine>>(Simple(a), Simple(b));
}

// The forms for a single operand. ExecUnsigned still cuts to 32 bits, so a bit operator with the
// one operand -1 gives 4294967295 and not -1.
double ExecFirst() { return RunNumber(); }
double ExecNegate() { return -RunNumber(); }
double ExecReciprocal() { return Divide(1, RunNumber()); }
double ExecUnsigned() { return Low32(RunNumber()); }

// ---- Functions of one operand.

template <double (*F)(double)>
double Apply() {
  return F(RunNumber());
}

// The tangent is rounded to a double before the division; only the quotient is computed in
// extended precision.
double Cot(double x) { return double(1 / Wide(std::tan(x))); }
// The result lies between -pi/2 and pi/2 and jumps at zero: a small negative x gives nearly -pi/2,
// while 0 divides to infinity and gives pi/2.
double ArcCot(double x) { return std::atan(double(1 / Wide(x))); }

// Keeps the sign of x: -2.75 gives -0.75. IntegerPart works in 32 bits, so this holds while the
// whole part fits that range.
double FractionalPart(double x) { return Subtract(x, IntegerPart(x)); }
double SquareRoot(double x) { return std::sqrt(x); }

// The operand is first made a whole number. From 171 up the last entry used, 171, stands for every
// larger number, so the table needs at least 172 entries.
double Factorial(double x) {
  int64_t n = RoundToInt64(x);
  if (n >= 0) return FactorialTable[n > 171 ? 171 : n];
  // Negating INT64_MIN would overflow, so it takes the largest positive number instead.
  int64_t m = n == INT64_MIN ? INT64_MAX : -n;
  if (m > 170) return -FactorialTable[171];
  // Negative operands mirror the table with alternating sign: -3 gives minus entry 3, -4 gives
  // plus entry 4. Beyond -170 the result is negative for odd and even alike.
  return m % 2 ? -FactorialTable[m] : FactorialTable[m];
}

// A linear congruential step, then the seed as a fraction of 2^32, scaled by x. From seed 0 the
// next seed is 2531011, so x = 1000 gives about 0.589. The seed moves on with every call, also for
// x = 0, so leaving out a call changes all later numbers.
double Random(double x) {
  RandomSeed = RandomSeed * 214013u + 2531011u;
  return double(Wide(x) * (Wide(RandomSeed) / 4294967296.0L));
}

// The factor is a double literal; only the product is carried out in extended precision and then
// rounded once.
double ToRadians(double x) { return double(Wide(x) * 0.017453292519943295); }
double ToDegrees(double x) { return double(Wide(x) * 57.29577951308232); }
double Log10(double x) { return std::log10(x); }
double Log(double x) { return std::log(x); }
double Exp(double x) { return std::exp(x); }
double Square(double x) { return Multiply(x, x); }
double Increment(double x) { return Add(x, 1); }
double Decrement(double x) { return Subtract(x, 1); }
double BitNot(double x) { return ~Low32(x); }
// The bit pushed out at one end comes back at the other: 2147483648 rotated left gives 1, and 1
// rotated right gives 2147483648.
double RotateLeft(double x) {
  uint32_t v = Low32(x);
  return (v << 1) | (v >> 31);
}
double RotateRight(double x) {
  uint32_t v = Low32(x);
  return (v >> 1) | (v << 31);
}
double Sin(double x) { return std::sin(x); }
double Cos(double x) { return std::cos(x); }
double Tan(double x) { return std::tan(x); }
double ArcSin(double x) { return std::asin(x); }
double ArcCos(double x) { return std::acos(x); }
double ArcTan(double x) { return std::atan(x); }

// ---- Functions of two operands.

double ExecVectorLength() {
  // Two statements rather than two calls in one expression, whose order C++ leaves open: x has to
  // be read before y.
  double x = RunNumber();
  double y = RunNumber();
  // The squares stay in extended precision, whose wider exponent range keeps them from
  // overflowing: (3e200, 4e200) gives 5e200, though 9e400 is no double.
  return double(std::sqrt(Wide(x) * x + Wide(y) * y));
}

double ExecVectorDirection() {
  double x = RunNumber();
  double y = RunNumber();
  double a = std::atan2(y, x);
  // atan2 gives -pi to pi; a full turn is added to the negative half, so (0, -1) gives 4.712 and
  // not -1.571. The vector (0, 0) gives 0.
  return a < 0 ? double(Wide(a) + 6.283185307179586) : a;
}

// ---- Constants, emitted as constant items.

// A number constant: its digit elements, else its name text.
bool CompileNumberConstant(int32_t index, const ElementRow&) {
  // Set only when the call succeeds. On failure nothing is emitted and the false result goes to
  // the caller.
  double value;
  if (!NumberConstantValue(Program.Tree(kSecProgram), Program.Info(kSecProgram), index, value)) return false;
  EmitNumberConstant(value);
  return true;
}

constexpr Operand kNumber[] = {{Kind::Number}};
// The order must match the two RunNumber calls of ExecVectorLength and ExecVectorDirection, x
// first.
constexpr Operand kVectorXY[] = {{Kind::Number, kRoleX}, {Kind::Number, kRoleY}};

// FN goes into both the general loop and the fused form, so the two cannot drift apart; ONE must
// be the matching result for a single operand, such as 1 / x for the quotient.
#define OPERATOR(ID, FN, ONE, MEANING)                                                                        \
  ElementRow {                                                                                                \
    .id = ID, .kind = Kind::Number, .shape = Shape::Nary, .fn = AsAny(Fold<FN>), .operands = kNumber, \
    .oneFn = AsAny(ONE), .meaning = MEANING, .fuse = FuseNumber<FN>                       \
  }
#define FUNCTION(ID, FN, MEANING)                                                                           \
  ElementRow {                                                                                              \
    .id = ID, .kind = Kind::Number, .shape = Shape::Positional, .fn = AsAny(Apply<FN>), .operands = kNumber, \
    .meaning = MEANING                                                                  \
  }
#define CONSTANT(ID, VALUE) \
  ElementRow { .id = ID, .kind = Kind::Number, .shape = Shape::Constant, .value = VALUE, .meaning = "constant" }
// The digit elements share this row form with kNum, because NumberConstantText also takes the
// character of the item itself: a lone digit 7 compiles to the constant 7.
#define NUMBER_CONSTANT(ID) \
  ElementRow { .id = ID, .kind = Kind::Number, .shape = Shape::Custom, .compile = CompileNumberConstant, .meaning = "number constant" }

const ElementRow kNumberElements[] = {
    OPERATOR(kAdd, Add, ExecFirst, "sum"),
    OPERATOR(kSubtract, Subtract, ExecNegate, "difference; one operand: negation"),
    OPERATOR(kMultiply, Multiply, ExecFirst, "product"),
    OPERATOR(kDivide, Divide, ExecReciprocal, "quotient (equal operands give 1); one operand: 1 / x"),
    OPERATOR(kMod, Remainder, ExecFirst, "remainder with the sign of x"),
    OPERATOR(kPow, Power, ExecFirst, "power"),
    OPERATOR(kBitAnd, And, ExecUnsigned, "bitwise and of the low 32 bits"),
    OPERATOR(kBitOr, Or, ExecUnsigned, "bitwise or of the low 32 bits"),
    OPERATOR(kBitXor, Xor, ExecUnsigned, "bitwise exclusive or of the low 32 bits"),
    FUNCTION(kSin, Sin, "sine"),
    FUNCTION(kCos, Cos, "cosine"),
    FUNCTION(kTan, Tan, "tangent"),
    FUNCTION(kCot, Cot, "cotangent"),
    FUNCTION(kArcSin, ArcSin, "arc sine"),
    FUNCTION(kArcCos, ArcCos, "arc cosine"),
    FUNCTION(kArcTan, ArcTan, "arc tangent"),
    FUNCTION(kArcCot, ArcCot, "arc cotangent"),
    FUNCTION(kIntegerPart, IntegerPart, "integer part (32-bit)"),
    FUNCTION(kFractionalPart, FractionalPart, "fractional part"),
    FUNCTION(kAbsolute, Absolute, "absolute value"),
    FUNCTION(kSquareRoot, SquareRoot, "square root"),
    FUNCTION(kFactorial, Factorial, "factorial from the table"),
    FUNCTION(kRandom, Random, "random number in [0, x)"),
    FUNCTION(kToRadians, ToRadians, "degrees to radians"),
    FUNCTION(kToDegrees, ToDegrees, "radians to degrees"),
    FUNCTION(kLog10, Log10, "decimal logarithm"),
    FUNCTION(kLog, Log, "natural logarithm"),
    FUNCTION(kExp, Exp, "exponential"),
    FUNCTION(kSquare, Square, "square"),
    FUNCTION(kIncrement, Increment, "x + 1"),
    FUNCTION(kDecrement, Decrement, "x - 1"),
    FUNCTION(kBitNot, BitNot, "bitwise not of the low 32 bits"),
    FUNCTION(kRotateLeft, RotateLeft, "rotated left by one bit"),
    FUNCTION(kRotateRight, RotateRight, "rotated right by one bit"),
    {.id = kD3dLength, .kind = Kind::Number, .shape = Shape::RolesOrPositional, .fn = AsAny(ExecVectorLength),
     .operands = kVectorXY, .meaning = "length of the vector (x, y)"},
    {.id = kD3dAngle, .kind = Kind::Number, .shape = Shape::RolesOrPositional, .fn = AsAny(ExecVectorDirection),
     .operands = kVectorXY, .meaning = "direction of the vector (x, y), 0 to 2 pi"},
    CONSTANT(kConstantE, 2.718281828459045),
    CONSTANT(kDeg0, 0),
    CONSTANT(kDeg45, 0.7853981633974483),
    CONSTANT(kDeg90, 1.5707963267948966),
    CONSTANT(kDeg135, 2.356194490192345),
    CONSTANT(kDeg180, 3.141592653589793),
    CONSTANT(kDeg225, 3.9269908169872414),
    CONSTANT(kDeg270, 4.71238898038469),
    CONSTANT(kDeg315, 5.497787143782138),
    CONSTANT(kDeg360, 6.283185307179586),
    CONSTANT(kOnePixel, 0.03125),
    CONSTANT(kMinusOne, -1),
    CONSTANT(kAllBits, 4294967295.0),
    NUMBER_CONSTANT(kNum), NUMBER_CONSTANT(kDigitMinus), NUMBER_CONSTANT(kDigit0), NUMBER_CONSTANT(kDigit1),
    NUMBER_CONSTANT(kDigit2), NUMBER_CONSTANT(kDigit3), NUMBER_CONSTANT(kDigit4), NUMBER_CONSTANT(kDigit5),
    NUMBER_CONSTANT(kDigit6), NUMBER_CONSTANT(kDigit7), NUMBER_CONSTANT(kDigit8), NUMBER_CONSTANT(kDigit9),
    NUMBER_CONSTANT(kDigitPoint), NUMBER_CONSTANT(kDigitE),
};

}  // namespace

// The table has internal linkage, so its rows reach the registry only through this call.
void RegisterNumberElements() { RegisterElements(kNumberElements); }

}  // namespace tobik
