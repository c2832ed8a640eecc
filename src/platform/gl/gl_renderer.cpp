// The drawing calls of the 3D view in fixed-function GL. Each is a no-op
// while no context is open, since failures while drawing are ignored.
#include <cstddef>

#include "platform/gl/gl_api.h"
#include "platform/platform_gl.h"

namespace tobik {

namespace {

// Sends the 3D view's state and meshes straight to the current context through gl. What is set
// stays in GL, so order matters: filters and wrapping apply to the texture bound last, and lights
// are placed with the modelview matrix loaded at that moment. The view is therefore loaded before
// the lights are set, and again before they are set after a draw, since PlatformGlDraw leaves its
// world matrix multiplied in.
void Switch(GLenum cap, bool on) { on ? gl->glEnable(cap) : gl->glDisable(cap); }

constexpr GLenum kBlendFactors[11] = {
    GL_ZERO,      GL_ONE,                 GL_SRC_COLOR,          GL_ONE_MINUS_SRC_COLOR,
    GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_COLOR,          GL_ONE_MINUS_DST_COLOR,
    GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE,
};
// An index outside the table gives GL_ONE: 4 is GL_SRC_ALPHA, 11 is GL_ONE.
GLenum BlendFactor(int32_t index) { return index >= 0 && index <= 10 ? kBlendFactors[index] : GL_ONE; }

}  // namespace

void PlatformGlViewport(int32_t width, int32_t height) {
  if (gl) gl->glViewport(0, 0, width, height);
}

// Takes 0xRRGGBB and ignores the top byte: 0xFF8000 gives 1, 128 / 255 and 0.
void PlatformGlClearColour(uint32_t rgb) {
  if (gl) gl->glClearColor(float(rgb >> 16 & 255) / 255, float(rgb >> 8 & 255) / 255, float(rgb & 255) / 255, 1);
}

// glClear obeys the depth mask, so depth is cleared only while depth writes are on, as
// PlatformGlInitStates leaves them.
void PlatformGlClear(bool colour) {
  if (gl) gl->glClear(GL_DEPTH_BUFFER_BIT | (colour ? GL_COLOR_BUFFER_BIT : 0));
}

void PlatformGlLoadProjection(const float m[16]) {
  if (!gl) return;
  gl->glMatrixMode(GL_PROJECTION);
  gl->glLoadMatrixf(m);
}

void PlatformGlLoadView(const float m[16]) {
  if (!gl) return;
  gl->glMatrixMode(GL_MODELVIEW);
  gl->glLoadMatrixf(m);
}

void PlatformGlDraw(const GlMesh& m) {
  if (!gl) return;
  gl->glMatrixMode(GL_MODELVIEW);
  gl->glLoadMatrixf(m.view);
  // Multiplied on the right, so a vertex goes through world first and view second.
  gl->glMultMatrixf(m.world);
  gl->glEnable(GL_COLOR_MATERIAL);
  // Without arrays the vertices go one at a time. glVertex3fv emits a vertex with the attributes
  // current at that moment, so it comes last.
  if (!m.arrays) {
    gl->glBegin(GL_TRIANGLES);
    for (int32_t i = 0; i < m.faceCount * 3; ++i) {
      int32_t v = m.faces[i];
      if (m.colours) gl->glColor3fv(&m.colours[v * 4]);
      gl->glNormal3fv(&m.normals[v * 3]);
      gl->glTexCoord2fv(&m.texCoords[v * 2]);
      gl->glVertex3fv(&m.positions[v * 3]);
    }
    gl->glEnd();
    return;
  }
  gl->glEnableClientState(GL_VERTEX_ARRAY);
  gl->glEnableClientState(GL_NORMAL_ARRAY);
  gl->glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  gl->glTexCoordPointer(2, GL_FLOAT, 8, m.texCoords);
  gl->glNormalPointer(GL_FLOAT, 12, m.normals);
  gl->glVertexPointer(3, GL_FLOAT, 12, m.positions);
  if (m.colours) {
    gl->glEnableClientState(GL_COLOR_ARRAY);
    // Colours lie four floats apart with three used, hence 16 bytes: vertex 2 starts at float 8.
    gl->glColorPointer(3, GL_FLOAT, 16, m.colours);
  } else {
    gl->glDisableClientState(GL_COLOR_ARRAY);
  }
  // GL reads the mesh's own memory during this call. Indices are 16 bits wide, so they reach
  // vertices 0 to 65535.
  gl->glDrawElements(GL_TRIANGLES, 3 * m.faceCount, GL_UNSIGNED_SHORT, m.faces);
  // The colour array would otherwise set the current colour of the next
  // object drawn without one.
  if (m.colours) gl->glDisableClientState(GL_COLOR_ARRAY);
}

void PlatformGlFill(bool solid) {
  if (gl) gl->glPolygonMode(GL_FRONT_AND_BACK, solid ? GL_FILL : GL_LINE);
}
void PlatformGlLighting(bool on) {
  if (gl) Switch(GL_LIGHTING, on);
}
void PlatformGlShading(bool smooth) {
  if (gl) gl->glShadeModel(smooth ? GL_SMOOTH : GL_FLAT);
}
void PlatformGlCulling(bool on, bool clockwiseFront) {
  if (!gl) return;
  Switch(GL_CULL_FACE, on);
  if (!on) return;
  gl->glCullFace(GL_BACK);
  gl->glFrontFace(clockwiseFront ? GL_CW : GL_CCW);
}
void PlatformGlMagFilter(bool linear) {
  if (gl) gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
}
void PlatformGlMinFilter(bool linear, bool mipmap) {
  if (!gl) return;
  // Without mipmap just the base level is sampled; with it, linear blends two levels and the other
  // takes the nearest one.
  GLint f = linear ? (mipmap ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR) : (mipmap ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
  gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
}
void PlatformGlWrap(bool repeatU, bool repeatV) {
  if (!gl) return;
  gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeatU ? GL_REPEAT : GL_CLAMP);
  gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeatV ? GL_REPEAT : GL_CLAMP);
}

// An enabled light sends its position and direction on each call, changed or not, because GL
// stores them transformed by the modelview matrix of that moment and they would go stale when the
// view moves. The rest is sent only on a change.
void PlatformGlSetLight(int32_t index, const GlLight& l, bool changed, bool enabled) {
  if (!gl || index < 0 || index >= 8) return;  // the lights GL guarantees
  GLenum light = GLenum(GL_LIGHT0 + index);
  if (enabled) {
    float position[4];
    // Type 3 has a direction and no place: w is 0 and the vector points towards the light, so
    // light shining down (0, -1, 0) becomes (0, 1, 0, 0).
    if (l.type == 3) position[0] = -l.direction[0], position[1] = -l.direction[1], position[2] = -l.direction[2],
                     position[3] = 0;
    else position[0] = l.position[0], position[1] = l.position[1], position[2] = l.position[2], position[3] = 1;
    gl->glLightfv(light, GL_POSITION, position);
    gl->glLightfv(light, GL_SPOT_DIRECTION, l.direction);
  }
  if (!changed) return;
  if (!enabled) {
    gl->glDisable(light);
    return;
  }
  gl->glLightfv(light, GL_AMBIENT, l.ambient);
  gl->glLightfv(light, GL_DIFFUSE, l.diffuse);
  gl->glLightfv(light, GL_SPECULAR, l.specular);
  gl->glLightf(light, GL_SPOT_EXPONENT, 0);
  // GL takes 0 to 90 degrees, or exactly 180 for light all round, and refuses other values.
  gl->glLightf(light, GL_SPOT_CUTOFF, l.cutoffDegrees);
  gl->glLightf(light, GL_CONSTANT_ATTENUATION, l.attenuation[0]);
  gl->glLightf(light, GL_LINEAR_ATTENUATION, l.attenuation[1]);
  gl->glLightf(light, GL_QUADRATIC_ATTENUATION, l.attenuation[2]);
  gl->glEnable(light);
}

void PlatformGlSetMaterial(const float diffuse[4], const float ambient[4], const float specular[4],
                           const float emissive[4], float power) {
  if (!gl) return;
  gl->glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
  gl->glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
  gl->glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  gl->glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emissive);
  // GL refuses a shininess outside 0 to 128, so 200 becomes 128 and -1 becomes 0.
  gl->glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, power < 0 ? 0 : power > 128 ? 128 : power);
  // PlatformGlDraw lets the current colour drive the material, so a mesh without vertex colours
  // would otherwise take an earlier colour.
  gl->glColor3f(diffuse[0], diffuse[1], diffuse[2]);
}

void PlatformGlAmbient(const float colour[4]) {
  if (gl) gl->glLightModelfv(GL_LIGHT_MODEL_AMBIENT, colour);
}

// The levels lie end to end in texels, each side halved but not below 1: 4 x 2 with three levels
// is 8 + 2 + 1 = 11 texels. Returns 0 on bad input or while closed, and leaves the new texture
// bound.
uint32_t PlatformGlNewTexture(const uint32_t* texels, int32_t width, int32_t height, int32_t levels) {
  if (!gl || !texels || width <= 0 || height <= 0) return 0;
  GLuint name = 0;
  gl->glGenTextures(1, &name);
  gl->glBindTexture(GL_TEXTURE_2D, name);
  for (int32_t level = 0; level < levels; ++level) {
    gl->glTexImage2D(GL_TEXTURE_2D, level, 4, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels);
    texels += size_t(width) * size_t(height);
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
  }
  // Mip levels end where the image's do.
  gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels > 0 ? levels - 1 : 0);
  return name;
}

void PlatformGlBindTexture(uint32_t name) {
  if (!gl) return;
  gl->glEnable(GL_TEXTURE_2D);
  gl->glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  gl->glBindTexture(GL_TEXTURE_2D, name);
}

void PlatformGlDeleteTexture(uint32_t name) {
  if (gl && name) gl->glDeleteTextures(1, &name);
}

void PlatformGlTexturing(bool on) {
  if (!gl) return;
  if (on) gl->glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  Switch(GL_TEXTURE_2D, on);
}

void PlatformGlFog(const GlFog& f) {
  if (!gl) return;
  if (!f.on) {
    gl->glDisable(GL_FOG);
    return;
  }
  gl->glEnable(GL_FOG);
  gl->glHint(GL_FOG_HINT, f.vertex ? GL_FASTEST : GL_NICEST);
  // Linear fog uses start and end, the two exponential modes use density; GL ignores the values
  // its mode does not need.
  gl->glFogi(GL_FOG_MODE, f.mode == 0 ? GL_LINEAR : f.mode == 2 ? GL_EXP2 : GL_EXP);
  gl->glFogf(GL_FOG_DENSITY, f.density);
  gl->glFogf(GL_FOG_START, f.start);
  gl->glFogf(GL_FOG_END, f.end);
  gl->glFogfv(GL_FOG_COLOR, f.colour);
}

void PlatformGlInitStates(bool linearMinification) {
  if (!gl) return;
  gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
  gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl->glHint(GL_LINE_SMOOTH_HINT, GL_FASTEST);
  gl->glHint(GL_POINT_SMOOTH_HINT, GL_FASTEST);
  gl->glHint(GL_POLYGON_SMOOTH_HINT, linearMinification ? GL_NICEST : GL_FASTEST);
  gl->glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  gl->glDepthMask(GL_TRUE);
  gl->glDepthRange(0, 1);
  gl->glEnable(GL_AUTO_NORMAL);
  gl->glEnable(GL_DEPTH_TEST);
  // Scaling in the world matrix would otherwise change the length of the normals and with it the
  // lighting.
  gl->glEnable(GL_NORMALIZE);
  gl->glDisable(GL_COLOR_MATERIAL);
  gl->glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
  gl->glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
  gl->glDisable(GL_LINE_SMOOTH);
  gl->glDisable(GL_LINE_STIPPLE);
  gl->glDisable(GL_POLYGON_SMOOTH);
  gl->glDisable(GL_POLYGON_STIPPLE);
  // True colour: no dithering, and images the same on every run.
  gl->glDisable(GL_DITHER);
}

void PlatformGlBlend(int32_t source, int32_t dest, bool on) {
  if (!gl) return;
  gl->glBlendFunc(BlendFactor(source), BlendFactor(dest));
  Switch(GL_BLEND, on);
}

// With reference 0.5, an alpha of exactly 0.5 passes only with orEqual.
void PlatformGlAlphaTest(bool on, float reference, bool orEqual) {
  if (!gl) return;
  if (on) gl->glAlphaFunc(orEqual ? GL_GEQUAL : GL_GREATER, reference);
  Switch(GL_ALPHA_TEST, on);
}

}  // namespace tobik
