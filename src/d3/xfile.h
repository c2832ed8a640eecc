// DirectX X files (text, binary, and both compressed with MSZIP): the
// content read into a flat list of records, and the object tree built
// from the frames and meshes of that list.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tobik {

// Template numbers, in this order; names compare without regard to case.
enum XTemplate : int32_t {
  kXHeader, kXVector, kXCoords2d, kXQuaternion, kXMatrix4x4, kXColorRGBA, kXColorRGB, kXIndexedColor,
  kXBoolean, kXBoolean2d, kXMaterial, kXTextureFilename, kXMeshFace, kXMeshFaceWraps, kXMeshTextureCoords,
  kXMeshNormals, kXMeshVertexColors, kXMeshMaterialList, kXMesh, kXFrameTransformMatrix, kXFrame,
  kXFloatKeys, kXTimedFloatKeys, kXAnimationKey, kXAnimationOptions, kXAnimation, kXAnimationSet, kXPatch,
  kXPatchMesh, kXVertexDuplicationIndices, kXSkinMeshHeader, kXSkinWeights, kXTemplateDeclaration,
  kXTemplateCount,
  kXReference = 100,  // "{ name }": a data object given by its name
  kXBroken = -1,      // members that could not be read
};

struct XRecord {
  int32_t kind;
  int32_t parent;  // the enclosing record, -1 at the top level
  int32_t end;     // the index after its last nested record
  std::string name;  // the object's name; the file name or referenced name
  // Header (3), vector, coordinates, quaternion, matrix (16), colours,
  // material (face RGBA, power, specular RGB, emissive RGB).
  float values[16];
  // Mesh: positions; normals; texture coordinates (2 per vertex); vertex
  // colours (index, red, green, blue, alpha).
  std::vector<float> floats;
  // Mesh and normals: triangles, 3 indices each (at or beyond the list's
  // count replaced by 0); material list: the face indices. Face list
  // records keep the raw numbers.
  std::vector<uint32_t> indices;
  // Mesh: the face each triangle comes from.
  std::vector<uint32_t> triangleFaces;
  uint32_t count;  // material list: the material count; mesh and normals: vertices
};

struct XParse {
  std::vector<XRecord> records;
  bool binary = false;
  int32_t floatBits = 32;
  int32_t major = 3, minor = 2;
  bool compressed = false;
  bool complete = false;  // the whole content was read without a fault
};

// Nested data objects deeper than this stop the reading.
constexpr int32_t kXMaxDepth = 128;
// Decompressed content larger than this is cut off.
constexpr uint64_t kXMaxContent = 1u << 30;

// Reads everything it can; what follows a fault is left unread.
void ParseXFile(const uint8_t* data, size_t size, XParse& out);
// The content of compressed blocks after the 16 header bytes; false and
// what was decoded before a bad block.
bool InflateMsZip(const uint8_t* data, size_t size, std::vector<uint8_t>& out);

// The new top object (which becomes the current object) built from the
// content; `folder` is where texture files without a folder are looked
// for (a Windows name without the trailing backslash; empty for the
// current folder).
int32_t LoadXModel(const uint8_t* data, size_t size, std::string_view folder);

}  // namespace tobik
