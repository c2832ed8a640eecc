// The 3D view's renderer: one fixed-function GL context drawing offscreen
// (EGL), whose finished image is read back and shown over the field. The
// calls are in the scene's own terms; nothing here names a GL type.
//
// Matrices are 16 floats, row vectors (v' = v * M), translation in the
// fourth row: GL's column-major loading takes them as they are.
#pragma once
#include <cstdint>

namespace tobik {

// A context with an image of width x height; false when GL cannot be had
// (no library, no display, no config). Opening again resizes.
bool PlatformGlOpen(int32_t width, int32_t height);
void PlatformGlClose();
bool PlatformGlIsOpen();
// A missing entry point of the vertex-array and texture-object set.
bool PlatformGlHasArrays();
int32_t PlatformGlMaxTextureSize();

void PlatformGlViewport(int32_t width, int32_t height);
void PlatformGlClearColour(uint32_t rgb);  // 0xRRGGBB
void PlatformGlClear(bool colour);         // depth always
void PlatformGlLoadProjection(const float m[16]);
void PlatformGlLoadView(const float m[16]);
// Depth after projection from 0 to 1 (clipped there) instead of -1 to 1;
// false when GL cannot.
bool PlatformGlDepthZeroToOne(bool on);
// Finishes the frame drawn so far and keeps its image (rows from the top,
// 0xFFRRGGBB) until the next swap.
void PlatformGlFinishFrame();
// The image finished last becomes the one shown.
void PlatformGlSwap();
// The image shown, null before the first swap of a finished frame.
const uint32_t* PlatformGlImage(int32_t& width, int32_t& height);

struct GlMesh {
  const float* view;   // loaded first, then multiplied by world
  const float* world;
  int32_t vertexCount;
  const float* positions;  // 3 per vertex
  const float* normals;    // 3 per vertex
  const float* texCoords;  // 2 per vertex
  const float* colours;    // 4 per vertex (red, green, blue, unused) or null
  int32_t faceCount;
  const uint16_t* faces;
  bool arrays;  // vertex arrays; else one call per vertex
};
void PlatformGlDraw(const GlMesh& mesh);

void PlatformGlFill(bool solid);
void PlatformGlLighting(bool on);
void PlatformGlShading(bool smooth);
// 0 none; else cull back faces with clockwise (true) or counter-clockwise
// front faces.
void PlatformGlCulling(bool on, bool clockwiseFront);
void PlatformGlMagFilter(bool linear);
void PlatformGlMinFilter(bool linear, bool mipmap);
void PlatformGlWrap(bool repeatU, bool repeatV);

struct GlLight {
  int32_t type;  // 1 point, 2 spot, 3 directional
  float diffuse[4], specular[4], ambient[4];
  float position[3], direction[3];
  float cutoffDegrees;
  float attenuation[3];
};
void PlatformGlSetLight(int32_t index, const GlLight& light, bool changed, bool enabled);
void PlatformGlSetMaterial(const float diffuse[4], const float ambient[4], const float specular[4],
                           const float emissive[4], float power);
void PlatformGlAmbient(const float colour[4]);

// Texture names: 0 is none. Uploads every level (each half the size of the
// one before, not below 1) of 0xAARRGGBB texels, rows as given.
uint32_t PlatformGlNewTexture(const uint32_t* texels, int32_t width, int32_t height, int32_t levels);
void PlatformGlBindTexture(uint32_t name);
void PlatformGlDeleteTexture(uint32_t name);
void PlatformGlTexturing(bool on);

struct GlFog {
  bool on;
  bool vertex;
  int32_t mode;  // 0 linear, 1 exponential, 2 squared
  float colour[4];
  float start, end, density;
};
void PlatformGlFog(const GlFog& fog);
// The fixed states of a frame (pack alignment, hints, depth, normalising,
// lights' model, no smoothing or stipples, no dithering).
void PlatformGlInitStates(bool linearMinification);
// Blend factors by the scene's factor numbers 0..10; on or off.
void PlatformGlBlend(int32_t source, int32_t dest, bool on);
// Alpha test against reference 0..1: greater, or greater-or-equal.
void PlatformGlAlphaTest(bool on, float reference, bool orEqual);

}  // namespace tobik
