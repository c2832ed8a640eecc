// Elements of the current drive: its size, free space, serial number, type
// and label.
#include "base/codepage.h"
#include "base/languages.h"
#include "engine/compiler.h"
#include "engine/element_ids.h"
#include "engine/element_registry.h"
#include "platform/platform_disks.h"
#include "system/drives.h"
#include "system/files.h"

namespace tobik {

namespace {

// The disk of the current directory; false with FileError.
bool CurrentDisk(DiskFacts& facts) {
  // The path "." lets the system find the disk, so the answer follows the process's current
  // directory and not the drive letter kept for names.
  if (PlatformDiskFacts(".", facts)) return true;
  Files.fileError = true;
  return false;
}

// A double holds byte counts exactly up to 2^53. A failed query gives 0, which the flag tells
// apart from a real zero.
double ExecTotalBytes() {
  DiskFacts d;
  return CurrentDisk(d) ? double(d.totalBytes) : 0;
}

double ExecFreeBytes() {
  DiskFacts d;
  return CurrentDisk(d) ? double(d.freeBytes) : 0;
}

double ExecSerialNumber() {
  DiskFacts d;
  // Keeps the low 32 bits, unsigned so that the number cannot be negative: an id of 0x123456789
  // would read as 0x23456789.
  return CurrentDisk(d) ? double(uint32_t(d.fileSystemId)) : 0;
}

double ExecDriveType() {
  DiskFacts d;
  // The 0 of a failed query equals kDriveUnknown, so it still reads as a valid type code.
  return CurrentDisk(d) ? DriveTypeOf(d.fileSystemType, d.removable) : 0;
}

void ExecVolumeLabel(Text& out) {
  DiskFacts d;
  std::string bytes;
  // When the query fails, bytes stays empty and out is still assigned, so no earlier text remains
  // in it.
  if (CurrentDisk(d)) FromUtf8Lossy(d.label, Language.currentCodePage, bytes);
  out = Text(bytes);
}

// Labels belong to the machine's owner.
void ExecSetVolumeLabel() {
  // The operand is still evaluated and its value dropped; the flag then goes up on every run.
  Text t;
  RunText(t);
  Files.fileError = true;
}

constexpr Operand kText[] = {{Kind::Text}};

const ElementRow kDiskElements[] = {
    {.id = kDiskTotalBytes, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecTotalBytes), .meaning = "bytes of the current drive"},
    {.id = kDiskFreeBytes, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecFreeBytes), .meaning = "free bytes of the current drive"},
    {.id = kVolumeSerial, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecSerialNumber), .meaning = "serial number of the current drive"},
    {.id = kDriveType, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecDriveType), .meaning = "type of the current drive"},
    {.id = kVolumeLabel, .kind = Kind::Text, .shape = Shape::Plain, .fn = AsAny(ExecVolumeLabel), .meaning = "label of the current drive"},
    {.id = kVolumeLabel, .kind = Kind::Command, .shape = Shape::Operand, .fn = AsAny(ExecSetVolumeLabel), .operands = kText, .meaning = "set the label of the current drive (refused)"},
};

}  // namespace

void RegisterDiskElements() { RegisterElements(kDiskElements); }

}  // namespace tobik
