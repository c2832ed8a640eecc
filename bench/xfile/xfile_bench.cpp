// Loading a text X file of 100,000 triangles (a grid of 251 x 201
// vertices with normals, texture coordinates and a material list of two
// materials): the runtime's reader and tree against assimp's importer, on
// the same file, read from disk by each. Prints the best milliseconds of
// each and their ratio. Usage: bench_xfile [RUNS] [FOLDER]
#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/memory.h"
#include "d3/objects.h"
#include "d3/surfaces.h"
#include "d3/xfile.h"
#include "platform/platform_files.h"

using namespace tobik;

namespace {

// 250 x 200 makes 50,000 quads, each counted as two triangles further down. The vertices number
// one more each way, 251 x 201 = 50,451.
constexpr int kColumns = 250, kRows = 200;  // quads

// The grid's quads, for the mesh and again for its normals.
void AddFaces(std::string& s, const char* indent) {
  char b[160];
  s += indent + std::to_string(kColumns * kRows) + ";\n";
  for (int z = 0; z < kRows; ++z)
    for (int x = 0; x < kColumns; ++x) {
      // A row holds kColumns + 1 vertices, so that is the step to the next row. Quad x = 0, z = 0
      // gets corners 0,251,252,1; the last one in that row starts at 249, and the next row at 251,
      // since vertex 250 is only a right edge.
      int a = z * (kColumns + 1) + x;
      // Each face closes with its own semicolon, then a comma if another follows or a second
      // semicolon to end the list.
      std::snprintf(b, sizeof b, "%s4;%d,%d,%d,%d;%c\n", indent, a, a + kColumns + 1, a + kColumns + 2, a + 1,
                    z == kRows - 1 && x == kColumns - 1 ? ';' : ',');
      s += b;
    }
}

std::string GridFile() {
  std::string s = "xof 0302txt 0032\nMaterial Grey { 0.5;0.5;0.5;1.0;; 8.0; 1.0;1.0;1.0;; 0.0;0.0;0.0;; }\n";
  s += "Frame Grid {\n FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,-1.0,0.0,1.0;; }\n Mesh Ground {\n";
  int vertices = (kColumns + 1) * (kRows + 1), quads = kColumns * kRows;
  char b[160];
  s += "  " + std::to_string(vertices) + ";\n";
  for (int z = 0; z <= kRows; ++z)
    for (int x = 0; x <= kColumns; ++x) {
      // Heights repeat in eleven steps from 0 to 0.25 x 10 / 11, about 0.227, so the grid is not
      // flat: x = 1, z = 1 gives 10 % 11 and the highest step.
      double h = 0.25 * ((x * 7 + z * 3) % 11) / 11.0;
      std::snprintf(b, sizeof b, "  %.6f;%.6f;%.6f;%c\n", x * 0.1, h, z * 0.1,
                    z == kRows && x == kColumns ? ';' : ',');
      s += b;
    }
  AddFaces(s, "  ");
  s += "  MeshNormals {\n   " + std::to_string(vertices) + ";\n";
  for (int i = 0; i < vertices; ++i) {
    std::snprintf(b, sizeof b, "   0.000000;1.000000;0.000000;%c\n", i + 1 == vertices ? ';' : ',');
    s += b;
  }
  // Normals are listed one per vertex in vertex order, so the mesh's own indices serve again.
  AddFaces(s, "   ");
  s += "  }\n  MeshTextureCoords {\n   " + std::to_string(vertices) + ";\n";
  for (int z = 0; z <= kRows; ++z)
    for (int x = 0; x <= kColumns; ++x) {
      std::snprintf(b, sizeof b, "   %.6f;%.6f;%c\n", x / double(kColumns), z / double(kRows),
                    z == kRows && x == kColumns ? ';' : ',');
      s += b;
    }
  s += "  }\n  MeshMaterialList {\n   2;\n   " + std::to_string(quads) + ";\n";
  // q / kColumns is the quad's row, so the materials alternate by row: quads 0 to 249 use 0
  // (Grey), 250 to 499 use 1 (the inline one).
  for (int q = 0; q < quads; ++q) s += "   " + std::to_string((q / kColumns) % 2) + (q + 1 == quads ? ";\n" : ",\n");
  s += "   { Grey }\n   Material { 0.2;0.6;0.2;1.0;; 4.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; TextureFilename { \"grass.bmp\"; } }\n";
  s += "  }\n }\n}\n";
  return s;
}

double Ms(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 10;
  std::string folder = argc > 2 ? argv[2] : ".";
  if (runs < 1 || !MemInit()) return 2;
  std::string path = folder + "/xfile_bench_grid.x";
  std::string file = GridFile();
  std::string error;
  if (!PlatformReplaceFile(path, file, false, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  double best = 1e300, bestPeer = 1e300;
  int64_t triangles = 0, peerTriangles = 0;
  for (int run = 0; run < runs; ++run) {
    // Each run starts with a fresh scene; setting it up, counting and freeing stay outside the
    // timed part.
    InitScene();
    auto t0 = std::chrono::steady_clock::now();
    std::vector<uint8_t> bytes;
    if (!PlatformReadWholeFile(path, bytes, error)) return std::fprintf(stderr, "%s\n", error.c_str()), 1;
    int32_t top = LoadXModel(bytes.data(), bytes.size(), "");
    best = std::min(best, Ms(t0));
    triangles = 0;
    // Loaded objects are found by going through the whole table and keeping those at or below top.
    for (int32_t id = 0; id < Objects.capacity; ++id)
      if (IsObject(id) && IsInSubtree(id, top)) triangles += Objects.objects[id].faceCount;
    FreeScene();

    t0 = std::chrono::steady_clock::now();
    // The importer owns the scene it returns, so the faces must be counted before it goes out of
    // scope at the end of the run.
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, 0);
    bestPeer = std::min(bestPeer, Ms(t0));
    if (!scene) return std::fprintf(stderr, "assimp: %s\n", importer.GetErrorString()), 1;
    peerTriangles = 0;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m)
      for (unsigned f = 0; f < scene->mMeshes[m]->mNumFaces; ++f)
        peerTriangles += scene->mMeshes[m]->mFaces[f].mNumIndices - 2;
  }
  // Setting BENCH_KEEP to any value, even an empty one, keeps the generated file.
  if (!std::getenv("BENCH_KEEP")) std::remove(path.c_str());
  if (triangles != peerTriangles) {
    std::fprintf(stderr, "triangles differ: %lld and assimp's %lld\n", (long long)triangles,
                 (long long)peerTriangles);
    return 1;
  }
  std::printf("%.2f %.2f %lld %zu\n", best, bestPeer, (long long)triangles, file.size());
  return 0;
}
