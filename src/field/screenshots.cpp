/*
 * Keeps a list of requested images and writes each as a PNG once its tick is over or the program
 * ends. SetScreenshots fills the list, TakeDueScreenshots removes the requests it serves while the
 * program runs, and TakeFinalScreenshots serves or reports the rest and empties the list. Both
 * reach the two writers through Take. Each writer builds packed RGB bytes, encodes them in memory
 * and only then hands the result over to replace the file.
 */
#include "field/screenshots.h"

#include <algorithm>
#include <cstdio>

#include "base/exit.h"
#include "engine/main_loop.h"
#include "field/field_render.h"
#include "field/field_state.h"
#include "field/main_window.h"
#include "graphics/image_files.h"
#include "graphics/palette.h"
#include "platform/platform_files.h"
#include "platform/window.h"

namespace tobik {

namespace {

std::vector<ScreenshotRequest> pending;
void (*overlay)(uint8_t* rgb, int32_t width, int32_t height) = nullptr;

// A failure does not stop the caller: it is printed and recorded with MarkOutputLost, and the next
// request is still tried.
void Take(const ScreenshotRequest& r) {
  std::string error;
  if (r.window ? WriteWindowPng(r.path, error) : WriteFieldPng(r.path, error)) return;
  std::fprintf(stderr, "tobik: screenshot %s: %s\n", r.path.c_str(), error.c_str());
  MarkOutputLost();
}

}  // namespace

// Ticks are counted when they begin: the one that just began ends the
// tick before it.
void TakeDueScreenshots() {
  // The index stays put after an erase, because the next request has moved into slot i; so several
  // requests for one tick are all served.
  for (size_t i = 0; i < pending.size();) {
    // With TickCount at 8, requests for tick 7 are due. Negative ticks wait for the end.
    if (pending[i].tick >= 0 && pending[i].tick == TickCount - 1) {
      Take(pending[i]);
      pending.erase(pending.begin() + long(i));
    } else {
      ++i;
    }
  }
}

void SetScreenshotOverlay(void (*compose)(uint8_t*, int32_t, int32_t)) { overlay = compose; }

void SetScreenshots(std::vector<ScreenshotRequest> requests) {
  pending = std::move(requests);
  // Requests for the same tick keep the order they were given in.
  std::stable_sort(pending.begin(), pending.end(),
                   [](const ScreenshotRequest& a, const ScreenshotRequest& b) { return a.tick < b.tick; });
}

void TakeFinalScreenshots() {
  // What the program drew after the last refresh belongs to its end too.
  if (Field.width > 0 && !pending.empty()) ComposeDirty();
  // The window shows it too, as the next refresh would have.
  bool window = std::any_of(pending.begin(), pending.end(), [](const ScreenshotRequest& r) { return r.window; });
  if (window && MainWindow.created && MainWindow.shown) RedrawField();
  // If the program ends at TickCount 8, requests for -1 and 8 are written and one for 12 is
  // reported.
  for (const ScreenshotRequest& r : pending) {
    // The tick that is running when the program ends has ended with it.
    if (r.tick < 0 || r.tick == TickCount) Take(r);
    else std::fprintf(stderr, "tobik: no screenshot at tick %lld: the program ended at tick %lld\n",
                      static_cast<long long>(r.tick), static_cast<long long>(TickCount));
  }
  pending.clear();
}

bool WriteFieldPng(const std::string& path, std::string& error) {
  // The composite as last drawn: what the window shows.
  const FieldState& f = Field;
  if (f.width <= 0 || f.height <= 0) {
    error = "the program has no field";
    return false;
  }
  std::vector<uint8_t> rgb(size_t(f.width) * size_t(f.height) * 3);
  uint8_t* out = rgb.data();
  // The composite's rows run bottom first and the image's from the top, so the highest y is copied
  // first.
  for (int32_t y = f.height - 1; y >= 0; --y) {
    const uint8_t* row = &FieldComposite()[size_t(y) * size_t(f.width)];
    for (int32_t x = 0; x < f.width; ++x) {
      const Rgb& c = StandardPalette[row[x]];
      *out++ = c.r, *out++ = c.g, *out++ = c.b;
    }
  }
  // The overlay draws into this RGB copy, so the composite itself stays as it was.
  if (overlay) overlay(rgb.data(), f.width, f.height);
  std::vector<uint8_t> png;
  if (!EncodeRgbPng(rgb.data(), f.width, f.height, png)) {
    error = "cannot encode the image";
    return false;
  }
  return PlatformReplaceFile(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), false,
                             error);
}

}  // namespace tobik

namespace tobik {

bool WriteWindowPng(const std::string& path, std::string& error) {
  std::vector<uint32_t> colours;
  int32_t width = 0, height = 0;
  if (!PlatformGrabClient(colours, width, height)) {
    error = "only a window on a display shows controls (the desktop backend)";
    return false;
  }
  std::vector<uint8_t> rgb(colours.size() * 3);
  for (size_t i = 0; i < colours.size(); ++i) {
    // Red sits in bits 16 to 23: 0x102030 becomes the bytes 0x10, 0x20, 0x30.
    rgb[3 * i] = uint8_t(colours[i] >> 16), rgb[3 * i + 1] = uint8_t(colours[i] >> 8), rgb[3 * i + 2] = uint8_t(colours[i]);
  }
  std::vector<uint8_t> png;
  if (!EncodeRgbPng(rgb.data(), width, height, png)) {
    error = "cannot encode the image";
    return false;
  }
  return PlatformReplaceFile(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), false,
                             error);
}

}  // namespace tobik
