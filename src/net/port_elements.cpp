// Elements of the serial ports: opening, choosing and closing slots, the
// line settings, the modem lines, and bytes and characters both ways. All
// work on the current slot.
#include "engine/compiler.h"
#include "engine/element_ids.h"
#include "engine/element_registry.h"
#include "engine/operands.h"
#include "net/serial_ports.h"

namespace tobik {

namespace {

// Binds the serial port elements to the slots and functions of net/serial_ports.h. A program opens
// a port by name, gets a slot number, and may make another open slot current; settings, lines and
// data then go to the current one. Executors that read settings or lines ask CurrentPort and
// answer with a default when it gives null, so they work without an open port. Setters hand their
// operand on to the SetPort functions. RegisterPortElements enters the table and names the toggle
// executors.
double ExecOpenPort() { return OpenPort(ReadTextOperand()); }
double ExecCurrentPort() { return Ports.current; }
void ExecSelectPort() { SelectPort(ReadInt32Operand()); }
void ExecClosePort() { ClosePort(ReadInt32Operand()); }

// The default of 1200 is also stated in the element's meaning text, so change both together.
double ExecBaudRate() {
  const PortSlot* p = CurrentPort();
  return p ? p->settings.baudRate : 1200;
}
void ExecSetBaudRate() { SetPortBaudRate(ReadInt32Operand()); }

double ExecDataBits() {
  const PortSlot* p = CurrentPort();
  return p ? p->settings.dataBits : 8;
}
void ExecSetDataBits() { SetPortDataBits(ReadInt32Operand()); }

// One and a half stop bits count as true as well, since anything but One does. A closed port gives
// false.
uint8_t ExecStopBits() {
  const PortSlot* p = CurrentPort();
  return p && p->settings.stopBits != SerialStopBits::One;
}
void ExecSetStopBits() { SetPortStopBits(RunLogical() != 0); }
// Works from what ExecStopBits reports, so a port with one and a half stop bits goes back to one.
void ExecToggleStopBits() { SetPortStopBits(!ExecStopBits()); }

double ExecParity() {
  const PortSlot* p = CurrentPort();
  // The stored parity counts only while checking is on; otherwise 0, none, is reported. The enum's
  // numbers reach the program directly, so their order must agree with the list in the element's
  // meaning.
  return p && p->settings.parityCheck ? double(p->settings.parity) : 0;
}
void ExecSetParity() { SetPortParity(ReadInt32Operand()); }

uint8_t ExecDataWaiting() {
  const PortSlot* p = CurrentPort();
  // The null test must come first, as the handle is taken from the slot. A result of 0 or below
  // counts as nothing waiting.
  return p && PlatformSerialWaiting(p->handle) > 0;
}

// Shared by the two input lines, CTS and DSR; with no current port a line reads as off.
uint8_t LineOn(SerialLine line) {
  const PortSlot* p = CurrentPort();
  return p && PlatformSerialLineOn(p->handle, line);
}
uint8_t ExecCts() { return LineOn(SerialLine::Cts); }
uint8_t ExecDsr() { return LineOn(SerialLine::Dsr); }
void ExecSetRts() { SetPortLine(SerialLine::Rts, RunLogical() != 0); }
void ExecSetDtr() { SetPortLine(SerialLine::Dtr, RunLogical() != 0); }
// Without an operand the output line changes to the other state.
void ExecToggleRts() {
  // The old state comes from the slot, p->rts, and not from the device. Without a current port
  // there is nothing to invert, and the call is skipped.
  const PortSlot* p = CurrentPort();
  if (p) SetPortLine(SerialLine::Rts, !p->rts);
}
void ExecToggleDtr() {
  const PortSlot* p = CurrentPort();
  if (p) SetPortLine(SerialLine::Dtr, !p->dtr);
}

double ExecReadByte() {
  uint8_t b;
  ReadPortByte(b);
  return b;
}
void ExecWriteByte() {
  // Keeps the low 8 bits: 300 is written as 44 and -1 as 255. This differs from the byte element
  // of network messages, which limits its value to 0 to 255. Going through unsigned types makes
  // the cut well defined.
  char b = char(uint8_t(uint32_t(ReadInt32Operand())));
  WritePortBytes(&b, 1);
}

// With five or six data bits the codes are moved up to the letters. Nothing
// received is the empty text, whatever the data bits.
void ExecReadChar(Text& out) {
  uint8_t b;
  // The test has to come before bit 64 is set below, or a read that brought nothing could appear
  // as a character.
  if (!ReadPortByte(b)) {
    out.Clear();
    return;
  }
  // Setting bit 64 moves codes 1 to 26 to 65 to 90, the letters A to Z; code 0 becomes 64, the at
  // sign. With seven or eight data bits the byte stays as it came.
  if (PortMaskBits() <= 6) b |= 64;
  out = Text(char(b));
}
void ExecWriteText() {
  Text t = ReadTextOperand();
  // Sends exactly the bytes of the text, without a terminating zero, so the other side must know
  // by itself where the text ends.
  WritePortBytes(t.Chars(), t.Length());
}

constexpr Operand kText[] = {{Kind::Text}};
constexpr Operand kNumber[] = {{Kind::Number}};

// Rows with the same id are told apart by kind, a value kind reading and Command setting. For the
// modem lines the two do not mirror each other: kPortCtsRts reads the input CTS but sets the
// output RTS, and kPortDsrDtr does the same with DSR and DTR. Rows of shape Custom name the setter
// as fn, and their compile function also knows the toggle used when no operand is given.
const ElementRow kPortElements[] = {
    {.id = kPortOpen, .kind = Kind::Number, .shape = Shape::Positional, .fn = AsAny(ExecOpenPort), .operands = kText,
     .meaning = "open the serial port of that name; its slot, or -1"},
    {.id = kPortCurrent, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecCurrentPort),
     .meaning = "the current port slot"},
    {.id = kPortCurrent, .kind = Kind::Command, .shape = Shape::Positional, .fn = AsAny(ExecSelectPort),
     .operands = kNumber, .meaning = "make an open port slot current"},
    {.id = kPortClose, .kind = Kind::Command, .shape = Shape::Positional, .fn = AsAny(ExecClosePort),
     .operands = kNumber, .meaning = "close the port of a slot"},
    {.id = kPortBaudRate, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecBaudRate),
     .meaning = "baud rate of the current port (1200 when closed)"},
    {.id = kPortBaudRate, .kind = Kind::Command, .shape = Shape::Positional, .fn = AsAny(ExecSetBaudRate),
     .operands = kNumber, .meaning = "set the baud rate of the current port"},
    {.id = kPortDataBits, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecDataBits),
     .meaning = "data bits of the current port (8 when closed)"},
    {.id = kPortDataBits, .kind = Kind::Command, .shape = Shape::Positional, .fn = AsAny(ExecSetDataBits),
     .operands = kNumber, .meaning = "set the data bits of the current port, 5 to 8"},
    {.id = kPortStopBits, .kind = Kind::Logical, .shape = Shape::Plain, .fn = AsAny(ExecStopBits),
     .meaning = "the current port sends more than one stop bit"},
    {.id = kPortStopBits, .kind = Kind::Command, .shape = Shape::Custom, .fn = AsAny(ExecSetStopBits),
     .compile = CompileLogicalSetting<ExecSetStopBits, ExecToggleStopBits>,
     .meaning = "two stop bits (one and a half with five data bits) or one; toggle without an operand"},
    {.id = kPortParity, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecParity),
     .meaning = "parity of the current port: 0 none, 1 odd, 2 even, 3 mark, 4 space"},
    {.id = kPortParity, .kind = Kind::Command, .shape = Shape::Positional, .fn = AsAny(ExecSetParity),
     .operands = kNumber, .meaning = "set the parity of the current port; other values are none"},
    {.id = kPortWaiting, .kind = Kind::Logical, .shape = Shape::Plain, .fn = AsAny(ExecDataWaiting),
     .meaning = "received bytes wait on the current port"},
    {.id = kPortCtsRts, .kind = Kind::Logical, .shape = Shape::Plain, .fn = AsAny(ExecCts),
     .meaning = "the CTS line of the current port is on"},
    {.id = kPortCtsRts, .kind = Kind::Command, .shape = Shape::Custom, .fn = AsAny(ExecSetRts),
     .compile = CompileLogicalSetting<ExecSetRts, ExecToggleRts>,
     .meaning = "set or clear the RTS line of the current port; toggle without an operand"},
    {.id = kPortDsrDtr, .kind = Kind::Logical, .shape = Shape::Plain, .fn = AsAny(ExecDsr),
     .meaning = "the DSR line of the current port is on"},
    {.id = kPortDsrDtr, .kind = Kind::Command, .shape = Shape::Custom, .fn = AsAny(ExecSetDtr),
     .compile = CompileLogicalSetting<ExecSetDtr, ExecToggleDtr>,
     .meaning = "set or clear the DTR line of the current port; toggle without an operand"},
    {.id = kPortByte, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecReadByte),
     .meaning = "read a byte from the current port (0 when none comes in time)"},
    {.id = kPortByte, .kind = Kind::Command, .shape = Shape::Positional, .fn = AsAny(ExecWriteByte),
     .operands = kNumber, .meaning = "write a byte to the current port"},
    {.id = kPortChar, .kind = Kind::Text, .shape = Shape::Plain, .fn = AsAny(ExecReadChar),
     .meaning = "read a character from the current port (empty when none comes in time)"},
    {.id = kPortChar, .kind = Kind::Command, .shape = Shape::Positional, .fn = AsAny(ExecWriteText),
     .operands = kText, .meaning = "write the bytes of a text to the current port"},
};

}  // namespace

void RegisterPortElements() {
  RegisterElements(kPortElements);
  // The toggles are not the fn of any row, they appear there just as template arguments, so they
  // get their names here. A new toggle needs such a line too.
  NameExecutor(AsAny(ExecToggleStopBits), "toggle stop bits");
  NameExecutor(AsAny(ExecToggleRts), "toggle RTS");
  NameExecutor(AsAny(ExecToggleDtr), "toggle DTR");
}

}  // namespace tobik
