// Fuzz target: any bytes as X file content. The reader must stay within
// the bytes and keep its records consistent (every nested record inside
// its parent, mesh indices within their lists); the tree built from them
// must hold only faces within its vertices.
#include <cstdint>
#include <cstdlib>

#include "base/memory.h"
#include "d3/objects.h"
#include "d3/surfaces.h"
#include "d3/xfile.h"
#include "graphics/palette.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!tobik::MemInit()) return 1;
  tobik::BuildPaletteTables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tobik;
  XParse parse;
  ParseXFile(data, size, parse);
  const std::vector<XRecord>& r = parse.records;
  for (size_t i = 0; i < r.size(); ++i) {
    if (r[i].end <= int32_t(i) || r[i].end > int32_t(r.size())) std::abort();
    if (r[i].parent >= int32_t(i) || (r[i].parent >= 0 && r[size_t(r[i].parent)].end < r[i].end)) std::abort();
    if (r[i].kind == kXMesh || r[i].kind == kXMeshNormals) {
      if (r[i].indices.size() % 3 != 0 || r[i].floats.size() != size_t(r[i].count) * 3) std::abort();
      for (uint32_t k : r[i].indices)
        if (k != 0 && k >= r[i].count) std::abort();
    }
    if (r[i].kind == kXMesh && r[i].triangleFaces.size() * 3 != r[i].indices.size()) std::abort();
  }
  InitScene();
  int32_t top = LoadXModel(data, size, "");
  for (int32_t id = 0; id < Objects.capacity; ++id) {
    if (!IsObject(id) || !IsInSubtree(id, top)) continue;
    const Object3D& o = Objects.objects[id];
    if (o.vertexCount > kMaxMeshVertices) std::abort();
    for (int64_t k = 0; k < int64_t(o.faceCount) * 3; ++k)
      if (o.faces[k] >= o.vertexCount) std::abort();
  }
  FreeScene();
  return 0;
}
