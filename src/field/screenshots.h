// Screenshots of the playing field: its image at scale 1 as the palette's
// colours, at the end of given ticks and when the program ends. The same
// in every backend, so that they are exact test fixtures.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tobik {

struct ScreenshotRequest {
  int64_t tick = -1;  // -1: when the program ends
  std::string path;
  bool window = false;  // the main window's client area with its controls
};

void SetScreenshots(std::vector<ScreenshotRequest> requests);
// Whatever is due when the program ends; a request for a tick that never
// came is reported on standard error.
void TakeFinalScreenshots();
// The tick step: the screenshots due at the end of the tick before.
void TakeDueScreenshots();
// What is shown over the field in true colour (the 3D view), drawn into
// the RGB image (field pixels, rows from the top) before it is written.
void SetScreenshotOverlay(void (*compose)(uint8_t* rgb, int32_t width, int32_t height));
// The field as an RGB PNG; false with the reason.
bool WriteFieldPng(const std::string& path, std::string& error);
// The main window's client area with its controls as an RGB PNG.
bool WriteWindowPng(const std::string& path, std::string& error);

}  // namespace tobik
