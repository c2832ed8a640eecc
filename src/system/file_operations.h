// Creating, deleting, finding, copying and moving files and directories by
// the names programs give. Each gives false on failure; the elements set
// FileError.
#pragma once
#include "engine/text.h"

namespace tobik {

// Created or emptied; the folders of the name are made when missing. A
// file that is there and cannot be emptied counts as created.
bool CreateFileNamed(const Text& name);
// Made with every missing folder above it; true when it is a directory
// afterwards.
bool CreateDirectoryNamed(const Text& name);
// A file (not a read-only one) or an empty directory.
bool DeleteNamed(const Text& name);
// A drive ("X:", "X:\" when its names can be read too), or a file or
// directory found by the file search.
bool ExistsNamed(const Text& name);
// The names that the masks (split at semicolons) find, each followed by
// CR LF; false when a mask's folder cannot be read.
bool ListFiles(const Text& masks, Text& list);

// The input file to the output file's name, where nothing is yet.
bool CopyInputToOutput();
// The input file renamed to the output file's name, where nothing is yet.
bool MoveInputToOutput();

}  // namespace tobik
