// The style bits of windows and controls, as data: what a kind is made
// with, and what restyling takes away and puts back.
#pragma once
#include <cstdint>

namespace tobik {

enum StyleBit : uint32_t {
  kStyleTabStop = 0x00010000,
  kStyleGroup = 0x00020000,
  kStyleMaximiseBox = 0x00010000,  // windows: the same bit as the tab stop
  kStyleMinimiseBox = 0x00020000,  // windows: the same bit as the group
  kStyleThickFrame = 0x00040000,
  kStyleSystemMenu = 0x00080000,
  kStyleHScroll = 0x00100000,
  kStyleVScroll = 0x00200000,
  kStyleDialogFrame = 0x00400000,
  kStyleBorder = 0x00800000,
  kStyleCaption = 0x00C00000,  // border and dialog frame
  kStyleClipChildren = 0x02000000,
  kStyleClipSiblings = 0x04000000,
  kStyleChild = 0x40000000,
};

enum ExStyleBit : uint32_t {
  kExModalFrame = 0x00000001,
  kExTransparent = 0x00000020,
  kExToolWindow = 0x00000080,
  kExWindowEdge = 0x00000100,
  kExClientEdge = 0x00000200,
  kExControlParent = 0x00010000,
  kExStaticEdge = 0x00020000,
};

}  // namespace tobik
