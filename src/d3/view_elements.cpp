// The elements of the 3D view: its rectangle, the driver and device a
// program asks for, the clock and the frame timing.
#include "d3/driver3d.h"
#include "d3/element_helpers.h"
#include "d3/pipeline.h"
#include "engine/element_ids.h"
#include "platform/platform.h"

namespace tobik {

namespace {

// Each declarator is finished before the next begins, so the operands are read as x, y, width,
// height. Written as arguments of one call, their order would be unspecified.
void ExecView() {
  double x = RunNumber(), y = RunNumber(), w = RunNumber(), h = RunNumber();
  SetViewRect(x, y, w, h);
}

// A number outside 0 to 7 counts as 0, automatic. The driver type asked for earlier is passed
// along, so the two commands can come in either order.
void ExecSetDevice() {
  int32_t d = ReadInt32Operand();
  if (d < 0 || d > 7) d = 0;
  ChooseDriver(Pipe.requestedType, d);
}
// Tells the device actually in use, which can differ from the one asked for.
double ExecDevice() { return Pipe.device; }

void ExecSetDriver() {
  int32_t t = ReadInt32Operand();
  if (t < 0 || t > 8) t = 0;
  ChooseDriver(t, Pipe.requestedDevice);
}
double ExecDriverType() { return Pipe.type; }

// Converted before the division to keep the fraction: 1500 ms give 1.5.
double ExecTime() { return double(PlatformNow_ms()) / 1000; }
// Turns a speed per second into a step per frame: a factor of 4 in a frame of 0.05 s gives 0.2.
double ExecFrameTime() { return RunNumber() * Pipe.frameTime; }
double ExecFps() { return Pipe.fps; }
double ExecFreeMemory() { return double(Driver.FreeTextureMemory()); }

// The order must match the order in which ExecView reads its numbers.
constexpr Operand kViewOperands[] = {
    {Kind::Number, kD3dViewX, -100},
    {Kind::Number, kD3dViewY, -100},
    {Kind::Number, kD3dViewW, 2000000},
    {Kind::Number, kD3dViewH, 2000000},
};
constexpr Operand kFactorOperand[] = {{Kind::Number, 0, 1}};

// The device and the driver have two rows under one id: the Command row sets what is asked for,
// the Number row reads what is open.
const ElementRow kViewElements[] = {
    {.id = kD3dView, .kind = Kind::Command, .shape = Shape::RolesOrPositional, .fn = AsAny(ExecView),
     .operands = kViewOperands,
     .meaning = "the 3D view's rectangle in field squares: x, y from the bottom, width, height (empty: 3D off)"},
    {.id = kD3dDevice, .kind = Kind::Command, .shape = Shape::Positional, .fn = AsAny(ExecSetDevice),
     .operands = kNumberOperand, .meaning = "the 3D device asked for, 0 to 7 (0: automatic)"},
    {.id = kD3dDevice, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecDevice),
     .meaning = "the device of the open 3D driver (0: none)"},
    {.id = kD3dDriver, .kind = Kind::Command, .shape = Shape::Positional, .fn = AsAny(ExecSetDriver),
     .operands = kNumberOperand, .meaning = "the 3D driver type asked for, 0 to 8 (0: automatic)"},
    {.id = kD3dDriver, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecDriverType),
     .meaning = "the type of the open 3D driver (0: none)"},
    {.id = kD3dTime, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecTime),
     .meaning = "seconds on the runtime's clock"},
    {.id = kD3dFrametime, .kind = Kind::Number, .shape = Shape::Positional, .fn = AsAny(ExecFrameTime),
     .operands = kFactorOperand, .meaning = "the last frame's time in seconds (at most 0.25), times a factor"},
    {.id = kD3dFps, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecFps),
     .meaning = "3D frames per second"},
    {.id = kD3dFreeMemory, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecFreeMemory),
     .meaning = "free texture memory of the 3D driver in bytes"},
};

}  // namespace

void RegisterViewElements() { RegisterElements(kViewElements); }

}  // namespace tobik
