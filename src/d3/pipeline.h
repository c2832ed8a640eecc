// The 3D view's pipeline: choosing and opening a driver, the frame in its
// order, the projection, the view rectangle and the frame timing. Runs on
// the program thread; the driver table does the drawing.
#pragma once
#include <cstdint>

namespace tobik {

// The view rectangle as asked for (playing-field squares) and as it lands.
struct ViewRect {
  double x = -100, y = -100, width = 2000000, height = 2000000;  // squares
  // Field pixels, y from the field's bottom, cut to the field.
  int32_t fieldX = 0, fieldY = 0, fieldWidth = 0, fieldHeight = 0;
  bool wholeField = false;
  // Client-area pixels, y from the top.
  int32_t left = 0, top = 0, outWidth = 0, outHeight = 0;
};

struct Pipeline {
  int32_t requestedType = 0, requestedDevice = 0;
  int32_t type = 0, device = 0;  // of the open driver; 0 while closed
  bool open = false;
  ViewRect view;
  float projection[16] = {};
  // Frame timing.
  int64_t lastFrame_ms = 0;
  double frameTime = 0;  // limited to 0.25 s
  double average = 0;
  int32_t fps = 0;
  double lastRate = 0;
  int32_t warmUp = 0;
  bool verticalBlank = true;
  // Re-send schedule.
  int32_t resendCountdown = 0, resendInterval = 1;
  bool initStates = true;
  int64_t frames = 0;
};
extern Pipeline Pipe;

// The render-state caches: the last value sent, and whether the next one
// is sent whatever it is.
struct StateCache {
  int32_t fill = -1, lighting = -1, shading = -1, culling = -1, mag = -1, min = -1, mipmap = -1;
  bool forceFill = true, forceLighting = true, forceShading = true, forceCulling = true, forceMag = true,
       forceMin = true, forceMipmap = true;
  int32_t blend = -1, alphaReference = -1, wrap = -1;
};
extern StateCache States;
void ForceRenderStates();

bool Open3D();
void Close3D();
void RenderFrame();
// The rectangle of d3d_view: opens, resizes or closes.
void SetViewRect(double x, double y, double width, double height);
// Where the view lands for the field and the window now.
void ComputeViewRect(ViewRect& v);
// A driver type or device chosen by the program: reopens when it matters.
void ChooseDriver(int32_t type, int32_t device);
// The main window changed size or place.
void ViewWindowChanged(bool resized);

// The driver family's projection near term: OpenGL types near / 2, the
// others near / 4.
void BuildProjection(float out[16], double front, double back, double aspect, bool openGl);

// The OpenGL renderer behind every driver type; false when it cannot
// serve the type and device.
bool OpenGlDriver(int32_t type, int32_t device);

// The 3D view over the field's RGB image (field pixels, rows from the top).
void ComposeViewOverField(uint8_t* rgb, int32_t width, int32_t height);

}  // namespace tobik
