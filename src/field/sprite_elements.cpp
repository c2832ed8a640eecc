// The sprite elements of the playing field: properties of any sprite
// variable, the turtle-like commands of the two standard sprites, and the
// squares under and in front of them.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/element_ids.h"
#include "engine/element_registry.h"
#include "engine/operands.h"
#include "engine/value_kind_table.h"
#include "field/field_state.h"
#include "field/sprites.h"

namespace tobik {

namespace {

constexpr double kPi = std::numbers::pi;

// ---- Properties of a sprite variable, in the four forms of variables.

template <Form F>
int32_t ReadEntry() {
  // The list record is ignored here, since only a setting moves the list on.
  ListRecord* l;
  return EntryOf<F>(Self(), SpriteTable::values, true, l);
}

// A setting: the entry chosen first, then the operand, then the list moves on.
template <Form F, class Value, Value (*Run)(), void (*Set)(int32_t, Value)>
void ExecSet() {
  ListRecord* l;
  int32_t i = EntryOf<F>(Self(), SpriteTable::values, false, l);
  Value v = Run();
  // A negative entry means there is no sprite to set. The operand has been evaluated by then all
  // the same, and a list still moves on below.
  if (i >= 0) Set(i, v);
  if (l) UseListIndex(*l);
}

// Without an entry the property reads as 0, and in the logical twin below as false.
template <Form F, double (*Get)(int32_t)>
double ExecGetNumber() {
  int32_t i = ReadEntry<F>();
  return i >= 0 ? Get(i) : 0;
}
template <Form F, bool (*Get)(int32_t)>
uint8_t ExecGetLogical() {
  int32_t i = ReadEntry<F>();
  return i >= 0 && Get(i);
}

// The other coordinate comes from the target, not from the current position. A sprite on its way
// to (5, 7) that is given x = 9 therefore heads for (9, 7) and does not lose its y.
void SetX(int32_t i, double x) { MoveSprite(i, x, SpriteAt(i).targetY); }
void SetY(int32_t i, double y) { MoveSprite(i, SpriteAt(i).targetX, y); }
void SetVisible(int32_t i, uint8_t v) { SetSpriteVisible(i, v != 0); }
// The rounded number is stored without a range check. SetSpritePhase only leaves it pending, and
// it is compared with the look's phases when the next phase is chosen.
void SetPhase(int32_t i, double p) { SetSpritePhase(i, RoundToInt32(p)); }
// Reading gives where the sprite is now, while SetX and SetY change where it is going. Right after
// a move from x = 2 to x = 6 has begun, this still returns 2.
double CurrentX(int32_t i) { return SpriteAt(i).currentX; }
double CurrentY(int32_t i) { return SpriteAt(i).currentY; }
double Angle(int32_t i) { return SpriteAt(i).angle; }
double NextPhase(int32_t i) { return NextPhaseOf(i); }
double Indicator(int32_t i) { return SpriteAt(i).indicatorValue; }
// With 3 steps to go this turns false at the third step, one update before SpriteTick puts the
// sprite exactly on its target.
bool Moving(int32_t i) { return SpriteAt(i).stepsLeft > 0; }
bool Visible(int32_t i) { return SpriteAt(i).visible; }

// The four instances stand in the order Global, GlobalList, Local, LocalList in each table. The
// variable arguments carry the template arguments after the form, whose number differs between
// setters and getters.
#define FORMS(TEMPLATE, ...)                                                                         \
  {                                                                                                   \
    AsAny(TEMPLATE<Form::Global, __VA_ARGS__>), AsAny(TEMPLATE<Form::GlobalList, __VA_ARGS__>),       \
        AsAny(TEMPLATE<Form::Local, __VA_ARGS__>), AsAny(TEMPLATE<Form::LocalList, __VA_ARGS__>)     \
  }

// The value type has to agree with both the operand reader and the setter: double goes with
// RunNumber, uint8_t with RunLogical.
const AnyFn kSetX[] = FORMS(ExecSet, double, RunNumber, SetX);
const AnyFn kSetY[] = FORMS(ExecSet, double, RunNumber, SetY);
const AnyFn kSetAngle[] = FORMS(ExecSet, double, RunNumber, SetSpriteDirection);
const AnyFn kSetVisible[] = FORMS(ExecSet, uint8_t, RunLogical, SetVisible);
const AnyFn kSetPhase[] = FORMS(ExecSet, double, RunNumber, SetPhase);
const AnyFn kSetIndicator[] = FORMS(ExecSet, double, RunNumber, SetSpriteIndicator);
const AnyFn kGetX[] = FORMS(ExecGetNumber, CurrentX);
const AnyFn kGetY[] = FORMS(ExecGetNumber, CurrentY);
const AnyFn kGetAngle[] = FORMS(ExecGetNumber, Angle);
const AnyFn kGetPhase[] = FORMS(ExecGetNumber, NextPhase);
const AnyFn kGetIndicator[] = FORMS(ExecGetNumber, Indicator);
const AnyFn kGetMoving[] = FORMS(ExecGetLogical, Moving);
const AnyFn kGetVisible[] = FORMS(ExecGetLogical, Visible);

// A setting takes the sprite and a value, a reading only the sprite.
constexpr Operand kSpriteNumber[] = {{Kind::Sprite}, {Kind::Number}};
constexpr Operand kSpriteLogical[] = {{Kind::Sprite}, {Kind::Logical}};
constexpr Operand kSpriteOnly[] = {{Kind::Sprite}};

// One ID can have two rows, a Command that sets the property and a Number or Logical that reads
// it; the kind tells them apart.
#define PROPERTY(ID, KIND, FORMS_, OPERANDS, MEANING) \
  ElementRow { .id = ID, .kind = KIND, .shape = Shape::Reference, .operands = OPERANDS, .meaning = MEANING, .forms = FORMS_ }

// ---- The standard sprites, 0 and 1.

bool Exists(int32_t i) { return i < SpriteCount(); }

// The square under a standard sprite: its target to the nearest squares.
void SquareUnder(int32_t i, int32_t& x, int32_t& y) {
  // Because the target is used, a moving sprite already counts as standing where it will arrive. A
  // target of (3.6, 2.2) gives square (4, 2).
  x = RoundToInt32(SpriteAt(i).targetX);
  y = RoundToInt32(SpriteAt(i).targetY);
}

// The square in front of it, by the sector of its direction.
void SquareInFront(int32_t i, int32_t& x, int32_t& y) {
  SquareUnder(i, x, y);
  const SpriteState& s = SpriteAt(i);
  // The direction is scaled to sixteenths of a turn, in 64 bits so that the product cannot
  // overflow. With 4 directions, direction 1 gives sector 4, which is straight up; with 8
  // directions it gives sector 2, up and to the right.
  int32_t sector = int32_t(int64_t(s.direction) * 16 / s.look.Data().directions);
  // Only sectors 0, 4, 8 and 12 lead straight right, up, left and down. The twelve others lead to
  // a diagonal neighbour.
  static const int8_t kDx[16] = {1, 1, 1, 1, 0, -1, -1, -1, -1, -1, -1, -1, 0, 1, 1, 1};
  static const int8_t kDy[16] = {0, 1, 1, 1, 1, 1, 1, 1, 0, -1, -1, -1, -1, -1, -1, -1};
  // Keeps the index inside the two tables whatever direction the state holds.
  sector = std::clamp(sector, 0, 15);
  x += kDx[sector];
  y += kDy[sector];
}

template <int32_t S>
void ExecForward() {
  if (!Exists(S)) return;
  // An earlier move is finished first. Without this wait the new target would replace the old one
  // and the sprite would cut the corner.
  WaitForSprite(S);
  int32_t x, y;
  SquareInFront(S, x, y);
  // In front of the map's edge the sprite stays where it is.
  if (FieldMap().Contains(x, y)) MoveSprite(S, x, y);
  // Holds the command until the steps are done, so that the program's next command starts from the
  // new square. WaitForSprite also returns early once StopFlags is set.
  WaitForSprite(S);
}

template <int32_t S, int kQuarters>
void ExecTurn() {
  if (!Exists(S)) return;
  WaitForSprite(S);
  // Angles are in radians and grow to the left, so 1 quarter is left, -1 right and 2 around. From
  // angle 0, one quarter left gives pi / 2. SetSpriteDirection takes the nearest direction the
  // look has.
  SetSpriteDirection(S, SpriteAt(S).angle + kQuarters * kPi / 2);
}

template <int32_t S>
void ExecStandardVisible() {
  // The operand is evaluated before the sprite is looked for, so its effects happen even when the
  // sprite does not exist. The other commands with an operand keep the same order.
  bool v = RunLogical() != 0;
  if (!Exists(S)) return;
  // SetSpriteVisible puts a moving sprite on its target when it hides it; waiting lets the walk be
  // seen to its end.
  WaitForSprite(S);
  SetSpriteVisible(S, v);
}
template <int32_t S>
uint8_t ExecIsVisible() {
  return Exists(S) && SpriteAt(S).visible;
}

template <int32_t S>
void ExecStandardAngle() {
  // As in ExecStandardVisible, the operand comes first and then the wait, so that the turn does
  // not fall in the middle of a walk.
  double a = RunNumber();
  if (!Exists(S)) return;
  WaitForSprite(S);
  SetSpriteDirection(S, a);
}
template <int32_t S>
double ExecAngleOf() {
  return Exists(S) ? SpriteAt(S).angle : 0;
}

template <int32_t S>
void ExecMoveX() {
  // Unlike ExecForward this does not wait. A sprite at (0, 0) given x = 4 and at once y = 3
  // therefore walks diagonally to (4, 3), as SetY keeps the new target x.
  double x = RunNumber();
  if (Exists(S)) SetX(S, x);
}
template <int32_t S>
void ExecMoveY() {
  double y = RunNumber();
  if (Exists(S)) SetY(S, y);
}
template <int32_t S>
double ExecXOf() {
  return Exists(S) ? SpriteAt(S).currentX : 0;
}
template <int32_t S>
double ExecYOf() {
  return Exists(S) ? SpriteAt(S).currentY : 0;
}

// An icon put on the field map's square in front of or under a sprite.
template <int32_t S, bool kFront>
void ExecPutIcon() {
  Icon icon;
  RunValue(icon);
  // An empty icon changes nothing, so this command cannot clear a square.
  if (!Exists(S) || icon.IsEmpty()) return;
  int32_t x, y;
  if (kFront) SquareInFront(S, x, y);
  else SquareUnder(S, x, y);
  // Writing goes through entry 0 of the map table. The count has to be tested before that entry is
  // touched.
  auto& maps = ValueKindTable<Map, Kind::Map>::values;
  // When the square already holds the same icon record, neither the map is changed nor the square
  // redrawn.
  if (maps.Count() == 0 || !maps[0].Contains(x, y) || maps[0].Square(x, y).icon.Record() == icon.Record()) return;
  maps[0].MutableSquare(x, y).icon = icon;
  MarkSquaresDirty(x, y, x, y);
}
template <int32_t S, bool kFront>
void ExecIconAt(Icon& out) {
  // The result is emptied first, so a missing sprite or a square off the map gives an empty icon.
  out = Icon();
  if (!Exists(S)) return;
  int32_t x, y;
  if (kFront) SquareInFront(S, x, y);
  else SquareUnder(S, x, y);
  Map map = FieldMap();
  if (map.Contains(x, y)) out = map.Square(x, y).icon;
}

// The parameter word of the square under a standard sprite: a field of
// `kBits` bits at `kShift`.
template <int32_t S, int kShift, int kBits>
void ExecSetField() {
  // A value too large for the field keeps its low bits only: in 10 bits 1030 becomes 6, and -1
  // becomes 1023.
  uint32_t v = uint32_t(RoundToInt32(RunNumber()));
  if (!Exists(S)) return;
  int32_t x, y;
  SquareUnder(S, x, y);
  auto& maps = ValueKindTable<Map, Kind::Map>::values;
  if (maps.Count() == 0 || !maps[0].Contains(x, y)) return;
  // For 10 bits at shift 10 the mask is 0xFFC00. kBits has to stay below 32, as a shift by the
  // full width is undefined.
  uint32_t mask = ((1u << kBits) - 1) << kShift;
  uint32_t& p = maps[0].MutableSquare(x, y).parameter;
  // Clears the field and puts the new bits in. Masking after the shift keeps surplus bits of v out
  // of the neighbouring fields.
  p = (p & ~mask) | ((v << kShift) & mask);
}
template <int32_t S, int kShift, int kBits>
uint32_t FieldUnder() {
  if (!Exists(S)) return 0;
  int32_t x, y;
  SquareUnder(S, x, y);
  Map map = FieldMap();
  // The shift binds tighter than the mask, so the field is moved down first: 5120 at shift 10
  // gives 5. A square off the map reads as 0.
  return map.Contains(x, y) ? map.Square(x, y).parameter >> kShift & ((1u << kBits) - 1) : 0;
}
template <int32_t S, int kShift, int kBits>
double ExecGetField() {
  return FieldUnder<S, kShift, kBits>();
}
template <int32_t S, int kShift>
uint8_t ExecGetFlag() {
  // A flag is a number field one bit wide.
  return FieldUnder<S, kShift, 1>() != 0;
}
// A flag is set with a logical operand.
template <int32_t S, int kShift>
void ExecSetFlagLogical() {
  bool on = RunLogical() != 0;
  if (!Exists(S)) return;
  int32_t x, y;
  SquareUnder(S, x, y);
  auto& maps = ValueKindTable<Map, Kind::Map>::values;
  if (maps.Count() == 0 || !maps[0].Contains(x, y)) return;
  uint32_t& p = maps[0].MutableSquare(x, y).parameter;
  // The unsigned 1u matters for flag 5, whose shift is 31. Only this bit changes.
  p = on ? p | 1u << kShift : p & ~(1u << kShift);
}

constexpr Operand kNumber[] = {{Kind::Number}};
constexpr Operand kLogical[] = {{Kind::Logical}};
constexpr Operand kIcon[] = {{Kind::Icon}};

// Rows made here have one function instead of four forms, since the sprite is fixed in the
// template. A function with several template arguments needs parentheses, or its commas would
// split the macro's arguments.
#define COMMAND(ID, FN, OPERANDS, MEANING) \
  ElementRow { .id = ID, .kind = Kind::Command, .shape = Shape::Positional, .fn = AsAny(FN), .operands = OPERANDS, .meaning = MEANING }
#define PLAIN(ID, KIND, FN, MEANING) \
  ElementRow { .id = ID, .kind = KIND, .shape = Shape::Plain, .fn = AsAny(FN), .meaning = MEANING }

// Expands to a setter and a getter for each standard sprite. NAME has to be a string literal,
// because it is joined to its neighbours.
#define NUMBER_FIELD(ID0, ID1, SHIFT, BITS, NAME)                                                     \
  COMMAND(ID0, (ExecSetField<0, SHIFT, BITS>), kNumber, "set " NAME " of the square under sprite 0"), \
      PLAIN(ID0, Kind::Number, (ExecGetField<0, SHIFT, BITS>), NAME " of the square under sprite 0"), \
      COMMAND(ID1, (ExecSetField<1, SHIFT, BITS>), kNumber, "set " NAME " of the square under sprite 1"), \
      PLAIN(ID1, Kind::Number, (ExecGetField<1, SHIFT, BITS>), NAME " of the square under sprite 1")
#define FLAG_FIELD(ID0, ID1, SHIFT, NAME)                                                               \
  COMMAND(ID0, (ExecSetFlagLogical<0, SHIFT>), kLogical, "set " NAME " of the square under sprite 0"),  \
      PLAIN(ID0, Kind::Logical, (ExecGetFlag<0, SHIFT>), NAME " of the square under sprite 0"),         \
      COMMAND(ID1, (ExecSetFlagLogical<1, SHIFT>), kLogical, "set " NAME " of the square under sprite 1"), \
      PLAIN(ID1, Kind::Logical, (ExecGetFlag<1, SHIFT>), NAME " of the square under sprite 1")

// The names in the IDs count the standard sprites from 1, the template arguments from 0. The
// parameter word is shared out as bits 0 to 9, 10 to 19 and 20 to 26 for the numbers and 27 to 31
// for the flags, so a new field would have to take bits from these.
const ElementRow kSpriteElements[] = {
    PROPERTY(kSpriteX, Kind::Command, kSetX, kSpriteNumber, "move the sprite to x"),
    PROPERTY(kSpriteX, Kind::Number, kGetX, kSpriteOnly, "the sprite's x"),
    PROPERTY(kSpriteY, Kind::Command, kSetY, kSpriteNumber, "move the sprite to y"),
    PROPERTY(kSpriteY, Kind::Number, kGetY, kSpriteOnly, "the sprite's y"),
    PROPERTY(kSpriteAngle, Kind::Command, kSetAngle, kSpriteNumber, "turn the sprite to the angle"),
    PROPERTY(kSpriteAngle, Kind::Number, kGetAngle, kSpriteOnly, "the sprite's angle"),
    PROPERTY(kSpriteMoving, Kind::Logical, kGetMoving, kSpriteOnly, "the sprite is moving"),
    PROPERTY(kSpriteVisible, Kind::Command, kSetVisible, kSpriteLogical, "show or hide the sprite"),
    PROPERTY(kSpriteVisible, Kind::Logical, kGetVisible, kSpriteOnly, "the sprite is visible"),
    PROPERTY(kSpritePhase, Kind::Command, kSetPhase, kSpriteNumber, "the phase the sprite shows next"),
    PROPERTY(kSpritePhase, Kind::Number, kGetPhase, kSpriteOnly, "the phase the sprite shows next"),
    PROPERTY(kSpriteIndicator, Kind::Command, kSetIndicator, kSpriteNumber, "the sprite's indicator"),
    PROPERTY(kSpriteIndicator, Kind::Number, kGetIndicator, kSpriteOnly, "the sprite's indicator"),
    PLAIN(kSprite1Forward, Kind::Command, ExecForward<0>, "sprite 0 one square forward"),
    PLAIN(kSprite2Forward, Kind::Command, ExecForward<1>, "sprite 1 one square forward"),
    PLAIN(kSprite1Left, Kind::Command, (ExecTurn<0, 1>), "sprite 0 turns left"),
    PLAIN(kSprite2Left, Kind::Command, (ExecTurn<1, 1>), "sprite 1 turns left"),
    PLAIN(kSprite1Right, Kind::Command, (ExecTurn<0, -1>), "sprite 0 turns right"),
    PLAIN(kSprite2Right, Kind::Command, (ExecTurn<1, -1>), "sprite 1 turns right"),
    PLAIN(kSprite1Around, Kind::Command, (ExecTurn<0, 2>), "sprite 0 turns around"),
    PLAIN(kSprite2Around, Kind::Command, (ExecTurn<1, 2>), "sprite 1 turns around"),
    COMMAND(kSprite1Visible, ExecStandardVisible<0>, kLogical, "show or hide sprite 0"),
    PLAIN(kSprite1Visible, Kind::Logical, ExecIsVisible<0>, "sprite 0 is visible"),
    COMMAND(kSprite2Visible, ExecStandardVisible<1>, kLogical, "show or hide sprite 1"),
    PLAIN(kSprite2Visible, Kind::Logical, ExecIsVisible<1>, "sprite 1 is visible"),
    COMMAND(kSprite1Angle, ExecStandardAngle<0>, kNumber, "turn sprite 0 to the angle"),
    PLAIN(kSprite1Angle, Kind::Number, ExecAngleOf<0>, "sprite 0's angle"),
    COMMAND(kSprite2Angle, ExecStandardAngle<1>, kNumber, "turn sprite 1 to the angle"),
    PLAIN(kSprite2Angle, Kind::Number, ExecAngleOf<1>, "sprite 1's angle"),
    COMMAND(kSprite1X, ExecMoveX<0>, kNumber, "move sprite 0 to x"),
    PLAIN(kSprite1X, Kind::Number, ExecXOf<0>, "sprite 0's x"),
    COMMAND(kSprite1Y, ExecMoveY<0>, kNumber, "move sprite 0 to y"),
    PLAIN(kSprite1Y, Kind::Number, ExecYOf<0>, "sprite 0's y"),
    COMMAND(kSprite2X, ExecMoveX<1>, kNumber, "move sprite 1 to x"),
    PLAIN(kSprite2X, Kind::Number, ExecXOf<1>, "sprite 1's x"),
    COMMAND(kSprite2Y, ExecMoveY<1>, kNumber, "move sprite 1 to y"),
    PLAIN(kSprite2Y, Kind::Number, ExecYOf<1>, "sprite 1's y"),
    COMMAND(kSprite1FrontIcon, (ExecPutIcon<0, true>), kIcon, "put the icon in front of sprite 0"),
    PLAIN(kSprite1FrontIcon, Kind::Icon, (ExecIconAt<0, true>), "the icon in front of sprite 0"),
    COMMAND(kSprite2FrontIcon, (ExecPutIcon<1, true>), kIcon, "put the icon in front of sprite 1"),
    PLAIN(kSprite2FrontIcon, Kind::Icon, (ExecIconAt<1, true>), "the icon in front of sprite 1"),
    COMMAND(kSprite1SquareIcon, (ExecPutIcon<0, false>), kIcon, "put the icon under sprite 0"),
    PLAIN(kSprite1SquareIcon, Kind::Icon, (ExecIconAt<0, false>), "the icon under sprite 0"),
    COMMAND(kSprite2SquareIcon, (ExecPutIcon<1, false>), kIcon, "put the icon under sprite 1"),
    PLAIN(kSprite2SquareIcon, Kind::Icon, (ExecIconAt<1, false>), "the icon under sprite 1"),
    NUMBER_FIELD(kSquare1Number1, kSquare2Number1, 0, 10, "number field 1"),
    NUMBER_FIELD(kSquare1Number2, kSquare2Number2, 10, 10, "number field 2"),
    NUMBER_FIELD(kSquare1Number3, kSquare2Number3, 20, 7, "number field 3"),
    FLAG_FIELD(kSquare1Flag1, kSquare2Flag1, 27, "flag 1"),
    FLAG_FIELD(kSquare1Flag2, kSquare2Flag2, 28, "flag 2"),
    FLAG_FIELD(kSquare1Flag3, kSquare2Flag3, 29, "flag 3"),
    FLAG_FIELD(kSquare1Flag4, kSquare2Flag4, 30, "flag 4"),
    FLAG_FIELD(kSquare1Flag5, kSquare2Flag5, 31, "flag 5"),
};

}  // namespace

// The table is local to its namespace, so its rows reach the registry through this call.
void RegisterSpriteMotionElements() { RegisterElements(kSpriteElements); }

}  // namespace tobik
