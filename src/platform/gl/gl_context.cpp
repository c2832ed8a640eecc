// The offscreen GL context of the 3D view: an EGL pbuffer of the view's
// size with a compatibility-profile context, read back after each frame.
// Headless runs draw with Mesa's software rasteriser so that images are
// the same on every machine.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gl/gl_api.h"
#include "platform/platform.h"
#include "platform/platform_gl.h"

namespace tobik {

// Opens an EGL display, makes one context current on a pbuffer and hands finished images to the
// CPU. The state sits in C, and gl is non-null just while the context is open, which is what the
// drawing calls test. A frame takes two steps: PlatformGlFinishFrame reads the pixels back and
// PlatformGlSwap puts them on show for PlatformGlImage. Opening again while open only changes the
// size, and both images are then dropped.
const GlApi* gl = nullptr;

const EglApi* LoadEgl() {
  return BindLazily<EglApi>({"libEGL.so.1", "libEGL.so"},
                            [](EglApi& api, LazyBinder& binder) { TOBIK_EGL_FUNCTIONS(TOBIK_LAZY_BIND) });
}

const GlApi* LoadGl() {
  return BindLazily<GlApi>({"libGL.so.1", "libGL.so"},
                           [](GlApi& api, LazyBinder& binder) { TOBIK_GL_FUNCTIONS(TOBIK_LAZY_BIND) });
}

namespace {

struct Context {
  const EglApi* egl = nullptr;
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLConfig config = nullptr;
  EGLContext context = EGL_NO_CONTEXT;
  EGLSurface surface = EGL_NO_SURFACE;
  int32_t width = 0, height = 0;
  std::vector<uint32_t> finished, shown;  // rows from the top
  std::vector<uint32_t> readBack;          // GL's rows, from the bottom
  // These flags, not the vectors' sizes, say whether an image counts: MakeSurface clears them and
  // leaves the old pixels in place.
  bool hasFinished = false, hasShown = false;
  void (*clipControl)(GLenum origin, GLenum depth) = nullptr;
  int32_t maxTexture = 0;
};
Context C;

EGLDisplay OpenDisplay(const EglApi& egl) {
  // Without a window system first (Mesa's surfaceless platform), then
  // whatever the default display is.
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(egl.eglGetProcAddress("eglGetPlatformDisplayEXT"));
  const char* clientExtensions = egl.eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (getPlatformDisplay && clientExtensions && std::strstr(clientExtensions, "EGL_MESA_platform_surfaceless")) {
    EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major, minor;
    if (d != EGL_NO_DISPLAY && egl.eglInitialize(d, &major, &minor)) return d;
  }
  EGLDisplay d = egl.eglGetDisplay(EGL_DEFAULT_DISPLAY);
  EGLint major, minor;
  if (d != EGL_NO_DISPLAY && egl.eglInitialize(d, &major, &minor)) return d;
  return EGL_NO_DISPLAY;
}

bool MakeSurface(int32_t width, int32_t height) {
  const EglApi& egl = *C.egl;
  if (C.surface != EGL_NO_SURFACE) {
    // EGL puts off destroying a surface while it is current, so it is released first; the context
    // lives on, and its textures with it.
    egl.eglMakeCurrent(C.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    egl.eglDestroySurface(C.display, C.surface);
    C.surface = EGL_NO_SURFACE;
  }
  const EGLint attributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
  C.surface = egl.eglCreatePbufferSurface(C.display, C.config, attributes);
  if (C.surface == EGL_NO_SURFACE) return false;
  if (!egl.eglMakeCurrent(C.display, C.surface, C.surface, C.context)) return false;
  C.width = width, C.height = height;
  C.hasFinished = C.hasShown = false;
  return true;
}

}  // namespace

bool PlatformGlIsOpen() { return C.context != EGL_NO_CONTEXT; }

bool PlatformGlOpen(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return false;
  // When the new size fails, the comma expression closes everything, so no context is left half
  // open.
  if (PlatformGlIsOpen()) return MakeSurface(width, height) || (PlatformGlClose(), false);
  // Headless images are fixtures: the software rasteriser, whatever GPU
  // the machine has (a user's setting wins).
  if (std::strcmp(PlatformCapsInUse().backend, "headless") == 0) setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  // Mesa reads the variable above while it sets up a display, so it has to be set before
  // OpenDisplay runs.
  const EglApi* egl = LoadEgl();
  const GlApi* api = LoadGl();
  if (!egl || !api) return false;
  C.egl = egl;
  // The display stays initialised after closing and is reused (drivers
  // do not give all of theirs back on terminating).
  static EGLDisplay display = OpenDisplay(*egl);
  C.display = display;
  if (C.display == EGL_NO_DISPLAY) return false;
  const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
                           EGL_ALPHA_SIZE, 8, EGL_DEPTH_SIZE, 24, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
  EGLint found = 0;
  // EGL starts out bound to OpenGL ES, so desktop GL is bound before the context is made. No match
  // is a success with found 0.
  if (!egl->eglChooseConfig(C.display, wanted, &C.config, 1, &found) || found < 1 ||
      !egl->eglBindAPI(EGL_OPENGL_API)) {
    PlatformGlClose();
    return false;
  }
  C.context = egl->eglCreateContext(C.display, C.config, EGL_NO_CONTEXT, nullptr);
  if (C.context == EGL_NO_CONTEXT || !MakeSurface(width, height)) {
    PlatformGlClose();
    return false;
  }
  gl = api;
  GLint size = 0;
  gl->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
  C.maxTexture = size > 0 ? size : 256;
  C.clipControl = reinterpret_cast<void (*)(GLenum, GLenum)>(egl->eglGetProcAddress("glClipControl"));
  return true;
}

// Each handle is checked, so this also clears up after an opening that failed halfway. A second
// call returns at once, because resetting C clears egl.
void PlatformGlClose() {
  if (!C.egl) return;
  const EglApi& egl = *C.egl;
  if (C.display != EGL_NO_DISPLAY) {
    egl.eglMakeCurrent(C.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (C.surface != EGL_NO_SURFACE) egl.eglDestroySurface(C.display, C.surface);
    if (C.context != EGL_NO_CONTEXT) egl.eglDestroyContext(C.display, C.context);
  }
  gl = nullptr;
  C = Context();
}

bool PlatformGlHasArrays() { return gl != nullptr; }
int32_t PlatformGlMaxTextureSize() { return C.maxTexture; }

// Returns whether depth has the range asked for. Without glClipControl GL keeps its own -1 to 1,
// so on fails while off is already met.
bool PlatformGlDepthZeroToOne(bool on) {
  if (!gl || !C.clipControl) return !on;
  C.clipControl(GL_LOWER_LEFT, on ? GL_ZERO_TO_ONE : GL_NEGATIVE_ONE_TO_ONE);
  return true;
}

void PlatformGlFinishFrame() {
  if (!gl) return;
  size_t n = size_t(C.width) * size_t(C.height);
  std::vector<uint32_t>& rows = C.readBack;
  rows.resize(n);
  gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // BGRA bytes read as little-endian words give 0xAARRGGBB. With height 3, GL's row 0 then lands
  // in row 2 and row 2 in row 0.
  gl->glReadPixels(0, 0, C.width, C.height, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
  C.finished.resize(n);
  // GL counts rows from the bottom.
  for (int32_t y = 0; y < C.height; ++y)
    std::memcpy(&C.finished[size_t(C.height - 1 - y) * size_t(C.width)], &rows[size_t(y) * size_t(C.width)],
                size_t(C.width) * 4);
  // Drawing can leave other alpha values behind; the image is made opaque, so 0x00123456 becomes
  // 0xFF123456.
  for (uint32_t& p : C.finished) p |= 0xFF000000u;
  C.hasFinished = true;
}

// Without a newly finished frame the image on show stays, so a second swap in a row does not bring
// back the older one.
void PlatformGlSwap() {
  if (!C.hasFinished) return;
  std::swap(C.finished, C.shown);
  C.hasShown = true;
  C.hasFinished = false;
}

// Null until a frame has been finished and swapped at the present size. After the next swap the
// buffer goes back to PlatformGlFinishFrame, which overwrites it.
const uint32_t* PlatformGlImage(int32_t& width, int32_t& height) {
  width = C.width, height = C.height;
  return C.hasShown ? C.shown.data() : nullptr;
}

}  // namespace tobik
