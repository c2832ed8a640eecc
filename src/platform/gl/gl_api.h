// The EGL and GL functions of the 3D view, bound from the libraries on
// first use: a machine without them only has no 3D.
#pragma once
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include "platform/common/lazy_library.h"

namespace tobik {

#define TOBIK_EGL_FUNCTIONS(X)                                                                               \
  X(eglGetProcAddress) X(eglGetDisplay) X(eglInitialize) X(eglTerminate) X(eglChooseConfig) X(eglBindAPI) \
  X(eglCreateContext) X(eglDestroyContext) X(eglCreatePbufferSurface) X(eglDestroySurface) X(eglMakeCurrent) \
  X(eglQueryString)

#define TOBIK_GL_FUNCTIONS(X)                                                                                   \
  X(glAlphaFunc) X(glBegin) X(glBlendFunc) X(glClear) X(glClearColor) X(glColor3fv) X(glColor3f)               \
  X(glCullFace) X(glDepthMask) X(glDepthRange) X(glDisable) X(glEnable) X(glEnd) X(glFogfv) X(glFogf)           \
  X(glFogi) X(glFrontFace) X(glGetIntegerv) X(glHint) X(glLightfv) X(glLightf) X(glLightModelfv)               \
  X(glLightModeli) X(glLoadMatrixf) X(glMaterialfv) X(glMaterialf) X(glMatrixMode) X(glMultMatrixf)            \
  X(glNormal3fv) X(glPixelStorei) X(glPolygonMode) X(glShadeModel) X(glTexCoord2fv) X(glTexEnvi)               \
  X(glTexImage2D) X(glTexParameteri) X(glVertex3fv) X(glViewport) X(glReadPixels) X(glFinish)                  \
  X(glGenTextures) X(glBindTexture) X(glDeleteTextures) X(glEnableClientState) X(glDisableClientState)       \
  X(glVertexPointer) X(glNormalPointer) X(glTexCoordPointer) X(glColorPointer) X(glDrawElements)             \
  X(glColorMaterial)

struct EglApi {
  TOBIK_EGL_FUNCTIONS(TOBIK_LAZY_POINTER)
};
struct GlApi {
  TOBIK_GL_FUNCTIONS(TOBIK_LAZY_POINTER)
};

// Null when the library or one of its functions is missing.
const EglApi* LoadEgl();
const GlApi* LoadGl();
// The GL table while a context is current (null otherwise).
extern const GlApi* gl;

}  // namespace tobik
