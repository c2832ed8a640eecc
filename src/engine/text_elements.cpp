// Text expressions, and the number and logical elements that read texts.
#include <cmath>

#include "engine/calendar.h"
#include "engine/command_line.h"
#include "engine/compiler.h"
#include "engine/element_ids.h"
#include "engine/text_constant.h"
#include "engine/element_registry.h"
#include "engine/kind_ops.h"
#include "engine/number_text.h"
#include "engine/operands.h"
#include "engine/value_tables.h"

namespace tobik {

// A text constant reads the copy of constant k that the compiler appended
// to the text table, so that the language switch reaches it.
void ExecTextConstant(Text& out) { out = Values.texts[Self()->param]; }

namespace {

void ExecEmptyText(Text& out) { out.Clear(); }

// Built once; each run then only shares its record.
void ExecLineBreak(Text& out) {
  static const Text kCrLf("\r\n", 2);
  out = kCrLf;
}


// Puts the constant's value at the end of the text table and makes that index the item's param,
// where ExecTextConstant reads it. A name of -1 stands for the empty text. Returning false refuses
// the constant before anything is appended or emitted.
bool CompileTextConstant(int32_t index, const ElementRow& row) {
  int32_t name = Program.Tree(kSecProgram)[size_t(index)].name;
  Text value;
  if (name != -1) {
    // The table also holds the copies appended here, so its count alone would let a number beyond
    // the program's own texts pick up another constant.
    if (name < 0 || uint32_t(name) >= Program.image.Count(kSecText) || name >= Values.texts.Count()) return false;
    value = Values.texts[name];
  }
  Values.texts.Append(value);
  EmitItem(row.fn, Values.texts.Count() - 1);
  return true;
}

// The param is the number of operands less one: three operands give n = 2, the first read into
// `out` and two joined in the loop. FuseTextAppend recognises this executor by its address and
// relies on the same param, so the two must change together.
void ExecConcat(Text& out) {
  int32_t n = Self()->param;
  RunText(out);
  Text part;
  for (int32_t i = 0; i < n; ++i) {
    RunText(part);
    out = Text::Concat(out, part);
  }
}
// Concat of a single operand. No joining takes place, so the text keeps its record and its program
// text number.
void ExecFirstOperand(Text& out) { RunText(out); }

void ExecCommandLine(Text& out) { out = CommandLineText; }
void ExecExePath(Text& out) { out = ExePathText; }

void ExecCommandLineWord(Text& out) { out = CommandLineWordText(ReadInt32Operand()); }

void ExecLeft(Text& out) {
  Text t = ReadTextOperand();
  out = t.Left(ReadInt32Operand());
}

void ExecRight(Text& out) {
  // The text without its first N characters.
  Text t = ReadTextOperand();
  int32_t n = ReadInt32Operand();
  // NaN and out-of-range numbers arrive as -2147483648, and subtracting that from the length would
  // overflow. With "abcdef" and N = 2, Right takes the last 4 characters, "cdef"; an N past the
  // end makes the count negative, which Right turns into the empty text.
  if (n < 0) n = 0;
  out = t.Right(t.Length() - n);
}

void ExecMid(Text& out) {
  Text t = ReadTextOperand();
  // Read into variables one by one, since the order in which call arguments are evaluated is not
  // fixed and the operands must be taken in program order.
  int32_t p = ReadInt32Operand();
  int32_t n = ReadInt32Operand();
  out = t.Mid(p, n);
}

void ExecToText(Text& out) { out = Text(FormatNumber(RunNumber())); }

// `out` may share its record with a variable or constant after RunText; Lower makes its own copy
// before writing, so the source keeps its case.
void ExecLower(Text& out) {
  RunText(out);
  out.Lower();
}
void ExecUpper(Text& out) {
  RunText(out);
  out.Upper();
}

// Only the low 8 bits count: 321 gives the character 65, "A", and -1 gives character 255. Where
// they are zero, as for 256, the result is the empty text, not a zero character.
void ExecCharacter(Text& out) { out = Text(char(ReadInt32Operand() & 0xFF)); }

void ExecLine(Text& out) {
  Text t = ReadTextOperand();
  out = t.Line(ReadInt32Operand());
}

void ExecTwoDigits(Text& out) {
  int32_t v = ReadInt32Operand();
  out.Clear();
  // Clamped here because AppendTwoDigits keeps only the low byte: 200 would otherwise come out as
  // "00" and not "99".
  out.AppendTwoDigits(v < 0 ? 0 : v > 99 ? 99 : v);
}

void ExecHex8(Text& out) {
  // Low32BitsOf wraps where ReadInt32Operand would give up: 4294967295 and -1 both give FFFFFFFF,
  // while the 32-bit conversion would turn the first into 80000000.
  out = Text::FromHex8(Low32BitsOf(std::nearbyint(RunNumber())));
}

// Date and time texts take the calendar fields of a time value without
// any time zone.
CalendarTime CalendarOfValue(double seconds) { return CalendarOf(TicksOf(seconds)); }

// A date in three fields: the year as four digits, the others as two, the
// first of them with a space for a leading zero.
enum DateField { kDay, kMonth, kYear };

// For day 5, month 3, year 2024 the three orders give " 5.03.2024", " 3/05/2024" and "2024-03-05".
// A leading year keeps its four digits, so only a day or month in first place gets the space.
void FormatDate(Text& out, double seconds, const DateField (&order)[3], char separator) {
  CalendarTime c = CalendarOfValue(seconds);
  out.Clear();
  for (int k = 0; k < 3; ++k) {
    if (k) out.AppendChar(separator);
    if (order[k] == kYear) out.AppendFourDigits(c.year);
    else if (k == 0) out.AppendTwoDigitsSpaced(order[k] == kDay ? c.day : c.month);
    else out.AppendTwoDigits(order[k] == kDay ? c.day : c.month);
  }
}

void ExecDateDmy(Text& out) { FormatDate(out, RunNumber(), {kDay, kMonth, kYear}, '.'); }
void ExecDateMdy(Text& out) { FormatDate(out, RunNumber(), {kMonth, kDay, kYear}, '/'); }
void ExecDateIso(Text& out) { FormatDate(out, RunNumber(), {kYear, kMonth, kDay}, '-'); }

// The hour comes apart from `c` because the 12-hour form shows another one. Hour 9, minute 5,
// second 7 give " 9:05:07".
void AppendClock(Text& out, int32_t hour, const CalendarTime& c) {
  out.Clear();
  out.AppendTwoDigitsSpaced(hour);
  out.AppendChar(':');
  out.AppendTwoDigits(c.minute);
  out.AppendChar(':');
  out.AppendTwoDigits(c.second);
}

void ExecTime24(Text& out) {
  CalendarTime c = CalendarOfValue(RunNumber());
  AppendClock(out, c.hour, c);
}

void ExecTime12(Text& out) {
  CalendarTime c = CalendarOfValue(RunNumber());
  // Hours 0 and 12 both leave 0 and are shown as 12; the letter still goes by the 24-hour value.
  // So 0 is 12 with "a", 12 is 12 with "p", and 13 is 1 with "p".
  int32_t h = c.hour % 12;
  AppendClock(out, h == 0 ? 12 : h, c);
  out.AppendChar(c.hour < 12 ? 'a' : 'p');
}

// Counts bytes of the code page, so a character stored in two bytes counts twice.
double ExecLength() { return ReadTextOperand().Length(); }
double ExecToNumber() { return ParseNumber(ReadTextOperand().View()); }

// The text to look for is the first operand and the text searched the second, so they are read in
// that order.
double ExecFind() {
  Text needle = ReadTextOperand();
  Text hay = ReadTextOperand();
  return hay.Find(needle);
}

// The cast keeps codes 128 to 255 from turning negative where char is signed. The empty text gives
// 0.
double ExecCharCode() { return uint8_t(ReadTextOperand().CharAt(0)); }
double ExecLineCount() { return ReadTextOperand().LineCount(); }

// The remaining operands are skipped by the jump of the next one's first
// item, which reaches the end of the operator.
inline void SkipRest() { CurrentItem += CurrentItem->jump; }

// Compares every operand with the first, byte for byte, and stops at the first difference.
// Operands after it are not evaluated, so calls inside them do not run.
uint8_t ExecTextEqual() {
  int32_t n = Self()->param;
  Text first = ReadTextOperand();
  for (int32_t i = 0; i < n; ++i) {
    if (!ReadTextOperand().Equals(first)) {
      // Skip only when an operand is left. With four operands n is 3: a difference at i = 0 leaves
      // two to skip, but at i = 2 CurrentItem is already past the operator and a jump would pass
      // over items that belong to what follows.
      if (i + 1 < n) SkipRest();
      return 0;
    }
  }
  return 1;
}
uint8_t ExecTextEmpty() { return ReadTextOperand().Length() == 0; }

// Compares neighbours by the current language's collation, and the order must be strictly falling:
// "c", "b", "a" gives 1, while "b", "b" gives 0 because equal texts count as not after.
uint8_t ExecTextAfter() {
  int32_t n = Self()->param;
  Text previous = ReadTextOperand();
  for (int32_t i = 0; i < n; ++i) {
    Text next = ReadTextOperand();
    if (previous.CollatesNotAfter(next)) {
      if (i + 1 < n) SkipRest();
      return 0;
    }
    // The text just read becomes the left side of the next comparison, so each operand is
    // evaluated once only.
    previous = next;
  }
  return 1;
}
uint8_t ExecTextNotEmpty() { return ReadTextOperand().Length() != 0; }

constexpr Operand kText[] = {{Kind::Text}};
constexpr Operand kNumber[] = {{Kind::Number}};
// The last number of an operand is the value it takes when the program leaves it out: a count of 1
// here, 0 in kTextCount0.
constexpr Operand kTextCount1[] = {{Kind::Text}, {Kind::Number, 0, 1}};
constexpr Operand kTextCount0[] = {{Kind::Text}, {Kind::Number, 0, 0}};
constexpr Operand kTextPosCount[] = {{Kind::Text}, {Kind::Number, 0, 0}, {Kind::Number, 0, 1}};
constexpr Operand kTwoTexts[] = {{Kind::Text}, {Kind::Text}};

// The operand lists must match what each executor reads, in kind and order, since the executors
// take operands one after another without checking. In the Nary rows oneFn replaces fn for a
// single operand, and its meaning can differ: one text given to kTextEqual is tested for being
// empty.
const ElementRow kTextElements[] = {
    {.id = kTextConstant, .kind = Kind::Text, .shape = Shape::Custom, .fn = AsAny(ExecTextConstant),
     .compile = CompileTextConstant, .meaning = "text constant"},
    {.id = kConcat, .kind = Kind::Text, .shape = Shape::Nary, .fn = AsAny(ExecConcat), .operands = kText, .oneFn = AsAny(ExecFirstOperand), .meaning = "the operands joined"},
    {.id = kCommandLine, .kind = Kind::Text, .shape = Shape::Plain, .fn = AsAny(ExecCommandLine),
     .meaning = "the whole command line"},
    {.id = kExePath, .kind = Kind::Text, .shape = Shape::Plain, .fn = AsAny(ExecExePath),
     .meaning = "full path of the runtime's executable"},
    {.id = kArg, .kind = Kind::Text, .shape = Shape::Positional, .fn = AsAny(ExecCommandLineWord),
     .operands = kNumber, .meaning = "command-line word N"},
    {.id = kLeft, .kind = Kind::Text, .shape = Shape::Positional, .fn = AsAny(ExecLeft), .operands = kTextCount1, .meaning = "first N characters (N default 1)"},
    {.id = kRight, .kind = Kind::Text, .shape = Shape::Positional, .fn = AsAny(ExecRight), .operands = kTextCount0, .meaning = "the text without its first N characters (N default 0)"},
    {.id = kMid, .kind = Kind::Text, .shape = Shape::Positional, .fn = AsAny(ExecMid), .operands = kTextPosCount, .meaning = "N characters from position P (P default 0, N default 1)"},
    {.id = kToText, .kind = Kind::Text, .shape = Shape::Positional, .fn = AsAny(ExecToText), .operands = kNumber, .meaning = "the number as text"},
    {.id = kLower, .kind = Kind::Text, .shape = Shape::Positional, .fn = AsAny(ExecLower), .operands = kText, .meaning = "lower case"},
    {.id = kUpper, .kind = Kind::Text, .shape = Shape::Positional, .fn = AsAny(ExecUpper), .operands = kText, .meaning = "upper case"},
    {.id = kChar, .kind = Kind::Text, .shape = Shape::Positional, .fn = AsAny(ExecCharacter), .operands = kNumber, .meaning = "the character of a code"},
    {.id = kLine, .kind = Kind::Text, .shape = Shape::Positional, .fn = AsAny(ExecLine), .operands = kTextCount0, .meaning = "line N of the text (N default 0)"},
    {.id = kTwoDigits, .kind = Kind::Text, .shape = Shape::Positional, .fn = AsAny(ExecTwoDigits), .operands = kNumber, .meaning = "the number as two digits"},
    {.id = kHex8, .kind = Kind::Text, .shape = Shape::Positional, .fn = AsAny(ExecHex8), .operands = kNumber, .meaning = "eight hexadecimal digits"},
    {.id = kDateDmy, .kind = Kind::Text, .shape = Shape::Positional, .fn = AsAny(ExecDateDmy), .operands = kNumber, .meaning = "date as D.MM.YYYY"},
    {.id = kDateMdy, .kind = Kind::Text, .shape = Shape::Positional, .fn = AsAny(ExecDateMdy), .operands = kNumber, .meaning = "date as M/DD/YYYY"},
    {.id = kDateIso, .kind = Kind::Text, .shape = Shape::Positional, .fn = AsAny(ExecDateIso), .operands = kNumber, .meaning = "date as YYYY-MM-DD"},
    {.id = kTime24, .kind = Kind::Text, .shape = Shape::Positional, .fn = AsAny(ExecTime24), .operands = kNumber, .meaning = "time as H:MM:SS, 24 hours"},
    {.id = kTime12, .kind = Kind::Text, .shape = Shape::Positional, .fn = AsAny(ExecTime12), .operands = kNumber, .meaning = "time as H:MM:SS and a or p, 12 hours"},
    {.id = kCrlf, .kind = Kind::Text, .shape = Shape::Plain, .fn = AsAny(ExecLineBreak), .meaning = "CR LF"},
    {.id = kEmptyText, .kind = Kind::Text, .shape = Shape::Plain, .fn = AsAny(ExecEmptyText), .meaning = "the empty text"},
    {.id = kEmptyText2, .kind = Kind::Text, .shape = Shape::Plain, .fn = AsAny(ExecEmptyText), .meaning = "the empty text"},
    {.id = kLength, .kind = Kind::Number, .shape = Shape::Positional, .fn = AsAny(ExecLength), .operands = kText, .meaning = "length of the text"},
    {.id = kToNumber, .kind = Kind::Number, .shape = Shape::Positional, .fn = AsAny(ExecToNumber), .operands = kText, .meaning = "the text read as a number"},
    {.id = kFind, .kind = Kind::Number, .shape = Shape::Positional, .fn = AsAny(ExecFind), .operands = kTwoTexts, .meaning = "position of the first text in the second, -1 if absent"},
    {.id = kCharCode, .kind = Kind::Number, .shape = Shape::Positional, .fn = AsAny(ExecCharCode), .operands = kText, .meaning = "code of the first character"},
    {.id = kLineCount, .kind = Kind::Number, .shape = Shape::Positional, .fn = AsAny(ExecLineCount), .operands = kText, .meaning = "number of lines"},
    {.id = kTextEqual, .kind = Kind::Logical, .shape = Shape::Nary, .fn = AsAny(ExecTextEqual), .operands = kText, .oneFn = AsAny(ExecTextEmpty), .meaning = "all texts equal the first; one: it is empty"},
    {.id = kTextAfter, .kind = Kind::Logical, .shape = Shape::Nary, .fn = AsAny(ExecTextAfter), .operands = kText, .oneFn = AsAny(ExecTextNotEmpty),
     .meaning = "each text sorts after the next; one: it is not empty"},
};

}  // namespace

// The concat row has to be findable for appends to be fused: FuseTextAppend looks it up and
// otherwise leaves the assignment as it is. The executor of the empty text also becomes the
// emptyFn of the text kind.
void RegisterTextElements() {
  RegisterElements(kTextElements);
  KindOpsOf(Kind::Text).emptyFn = AsAny(ExecEmptyText);
}

}  // namespace tobik
