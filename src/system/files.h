// The program's two files: one input file, only read, and one output file,
// only written; both opened on first use, buffered, and closed after 10
// idle ticks. Every failure sets FileError.
#pragma once
#include <cstdint>

#include "engine/text.h"

namespace tobik {

constexpr int32_t kFileBufferSize = 61440;
constexpr int32_t kReadBehind = 15360;
constexpr int32_t kIdleCloseTicks = 10;
// Positions are signed 32-bit: the last byte a file can have is at
// kPositionLimit - 1, and a position never passes the limit.
constexpr int32_t kPositionLimit = INT32_MAX;

struct FileState {
  Text inputName, outputName;
  int32_t inputPos = 0, outputPos = 0;
  bool fileError = false;
  bool unicodeMode = false;
  int32_t fixedTextLength = 10;
  int32_t closeCountdown = 0;
};
extern FileState Files;

void SetInputName(const Text& name);
void SetOutputName(const Text& name);

uint8_t ReadByte();
uint16_t ReadUnit();
void ReadBlock(void* buffer, int32_t count);
// For readers that scan: the input bytes buffered from InputPos on (none at
// the end of the file or after a failure, which the next ReadByte reports),
// and moving InputPos past n of them.
int32_t PeekInput(const uint8_t*& bytes);
void SkipInput(int32_t n);
void WriteByte(uint8_t b);
void WriteUnit(uint16_t u);
void WriteWord(uint32_t w);
void WriteBlock(const void* buffer, int32_t count);

// Both files closed, the output's buffer written first; false when that
// write failed (the file error flag is set too).
bool CloseFiles();
// For every way the process ends, also from a signal handler: writes what
// the output buffer holds and closes both files, without allocating; a
// failed write is the run's lost output.
void CloseFilesAtExit();
// False when the write failed (and the file error flag is set).
bool FlushOutput();
bool InputIsRealFile();
// Size of the input file (0 and FileError on failure); output flushed first.
int64_t InputFileSize();
void SetOutputFileSize(int64_t size);

// Once per tick: closes both files 10 ticks after the last access.
void FilesTick();

}  // namespace tobik
