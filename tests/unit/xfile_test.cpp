// X files: one scene written by tests/programs/xfiles/make_files.py in the
// text, binary (32- and 64-bit floats) and compressed forms gives the
// figures that script computes, and that assimp's importer reads from the
// text form; the details of the tree; and hostile content that must stop
// cleanly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "d3/objects.h"
#include "d3/surfaces.h"
#include "d3/xfile.h"
#include "system/file_names.h"
#include "test_support.h"

namespace tobik {
namespace {

const std::string kMedia = std::string(TOBIK_TEST_DIR) + "/programs/xfiles/media/";

// A file that cannot be opened gives an empty string, not an error, so a caller that depends on
// the content has to check it.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Figures are compared as text, so zero needs one spelling: adding 0.0 turns a negative zero
// positive, and a small negative such as -0.0001, which prints as "-0.000", is replaced.
std::string Number(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.3f", v + 0.0);
  std::string s = b;
  return s == "-0.000" ? "0.000" : s;
}

// The pointer is into the string itself and holds only while the string lives unchanged.
const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Triangles and world bounds of the tree below `top`, and the materials of
// the meshes' lists with their texture names.
std::string FiguresOf(const std::string& content, int32_t top) {
  // Geometry is taken from the objects already loaded below `top`, materials from a fresh parse of
  // the records. Both describe the same scene only if `top` was loaded from this very content.
  XParse parse;
  ParseXFile(Bytes(content), content.size(), parse);
  // The bounds below use the world matrices, which have to be brought up to date after a load.
  UpdateWorld();
  int64_t triangles = 0;
  // The bounds start inside out, so the first vertex sets both ends; a tree without vertices would
  // print these start values.
  double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
  for (int32_t id = 0; id < Objects.capacity; ++id) {
    if (!IsObject(id) || !IsInSubtree(id, top)) continue;
    const Object3D& o = Objects.objects[id];
    triangles += o.faceCount;
    for (int32_t v = 0; v < o.vertexCount; ++v)
      for (int c = 0; c < 3; ++c) {
        // Points are row vectors: the translation sits in elements 12 to 14, and axis c sums
        // position k times element k * 4 + c.
        double w = o.world[12 + c];
        for (int k = 0; k < 3; ++k) w += double(o.positions[v * 3 + k]) * o.world[k * 4 + c];
        lo[c] = std::min(lo[c], w), hi[c] = std::max(hi[c], w);
      }
  }
  const std::vector<XRecord>& r = parse.records;
  // A set sorts the lines and drops repeats, so a material used by two meshes counts once and the
  // order of the records does not matter.
  std::set<std::string> materials;
  for (size_t i = 0; i < r.size(); ++i) {
    // Only direct children of a material list count; a record without a parent has a negative
    // index there.
    if (r[i].parent < 0 || r[size_t(r[i].parent)].kind != kXMeshMaterialList) continue;
    size_t m = i;
    // A list may name a material defined elsewhere. The first material record of that name stands
    // in for the reference, and a name that matches none is left out.
    if (r[i].kind == kXReference) {
      for (m = 0; m < r.size() && !(r[m].kind == kXMaterial && r[m].name == r[i].name); ++m) {
      }
      if (m == r.size()) continue;
    }
    std::string line = "material";
    for (int k = 0; k < 11; ++k) line += " " + Number(r[m].values[k]);
    std::string texture = "-";
    // Records of a subtree lie together, from the one after m up to but not including its end.
    // With several texture names the last one counts.
    for (size_t t = m + 1; t < size_t(r[m].end); ++t)
      if (r[t].kind == kXTextureFilename) texture = r[t].name;
    materials.insert(line + " texture " + texture);
  }
  std::string out = "triangles " + std::to_string(triangles) + "\nbounds";
  for (double v : lo) out += " " + Number(v);
  for (double v : hi) out += " " + Number(v);
  out += "\n";
  for (const std::string& line : materials) out += line + "\n";
  return out;
}

// Points drive X at the media directory for the length of a test, so that texture names in the
// files resolve against the "X:" that Load passes. TearDown clears the drive before the modules
// are reset.
class XFiles : public test::ModuleTest {
 protected:
  void SetUp() override {
    test::ModuleTest::SetUp();
    SetDriveDirectory('X', kMedia);
  }
  void TearDown() override {
    SetDriveDirectory('X', "");
    test::ModuleTest::TearDown();
  }
  int32_t Load(const std::string& content) { return LoadXModel(Bytes(content), content.size(), "X:"); }
};

TEST_F(XFiles, EveryFormGivesTheFiguresOfTheScene) {
  // The expected figures are compared whole, so this file has to be written by the same script run
  // as the scenes.
  std::string want = ReadAll(kMedia + "figures.txt");
  ASSERT_FALSE(want.empty()) << "run tests/programs/xfiles/make_files.py";
  struct Form {
    const char* file;
    bool binary, compressed;
    int32_t bits;
  } forms[] = {{"scene.x", false, false, 32}, {"scene_bin.x", true, false, 32}, {"scene_bin64.x", true, false, 64},
               {"scene_tzip.x", false, true, 32}, {"scene_bzip.x", true, true, 32}};
  for (const Form& f : forms) {
    SCOPED_TRACE(f.file);
    std::string content = ReadAll(kMedia + f.file);
    XParse parse;
    ParseXFile(Bytes(content), content.size(), parse);
    EXPECT_TRUE(parse.complete);
    EXPECT_EQ(parse.binary, f.binary);
    EXPECT_EQ(parse.compressed, f.compressed);
    EXPECT_EQ(parse.floatBits, f.bits);
    int32_t top = Load(content);
    // Loading a model also makes its top object the current one.
    EXPECT_EQ(CurrentObject, top);
    EXPECT_EQ(FiguresOf(content, top), want);
  }
}

TEST_F(XFiles, AssimpReadsTheSameFiguresFromTheText) {
#ifndef TOBIK_ASSIMP_FIGURES
  GTEST_SKIP() << "assimp was not found when the build was configured";
#else
  std::string command = std::string(TOBIK_ASSIMP_FIGURES) + " " + kMedia + "scene.x";
  FILE* p = popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string got;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) got.append(buffer, n);
  // The exit code is checked first, so a failed tool shows as such and not as a difference in the
  // figures.
  ASSERT_EQ(pclose(p), 0);
  std::string content = ReadAll(kMedia + "scene.x");
  // Load is an argument, so the tree is built before FiguresOf starts to walk it.
  EXPECT_EQ(got, FiguresOf(content, Load(content)));
#endif
}

// Picks by position, not by name: nth counts from 0 in the order the children were built, and -1
// means there are fewer.
int32_t ChildNamedBy(int32_t parent, int32_t nth) {
  // Children are linked first, so the last one built comes first.
  std::vector<int32_t> children;
  for (int32_t c = Objects.objects[parent].firstChild; c >= 0; c = Objects.objects[c].nextSibling)
    children.insert(children.begin(), c);
  return nth < int32_t(children.size()) ? children[size_t(nth)] : -1;
}

TEST_F(XFiles, TheTreeOfTheScene) {
  int32_t top = Load(ReadAll(kMedia + "scene.x"));
  const Object3D& t = Objects.objects[top];
  EXPECT_EQ(t.kind, kObjectGroup);  // the first frame has a matrix: a child of its own
  int32_t body = ChildNamedBy(top, 0);
  ASSERT_GE(body, 0);
  EXPECT_EQ(ChildNamedBy(top, 1), -1);
  const Object3D& b = Objects.objects[body];
  EXPECT_EQ(b.kind, kObjectMesh);
  for (int a = 0; a < 3; ++a) EXPECT_DOUBLE_EQ(b.scale[a], 2);
  EXPECT_DOUBLE_EQ(b.angle[0], 0);
  EXPECT_DOUBLE_EQ(b.angle[1], 0);
  EXPECT_NEAR(b.angle[2], M_PI / 2, 1e-12);
  EXPECT_DOUBLE_EQ(b.translation[0], 1);
  EXPECT_DOUBLE_EQ(b.translation[2], 3);
  // The wall's four corners as two triangles of one fan, the roof a third;
  // the two corners the roof shares get copies for its own normal.
  ASSERT_EQ(b.faceCount, 3);
  // The wall uses vertices 0 to 3 and the roof adds vertex 4; the copies of 3 and 2 for the roof
  // make seven.
  EXPECT_EQ(b.vertexCount, 7);
  const uint16_t wall[6] = {0, 3, 2, 0, 2, 1};
  // The wall's corners run 0, 3, 2, 1, and each triangle of the fan starts at the first: 0 3 2,
  // then 0 2 1.
  EXPECT_EQ(std::memcmp(b.faces, wall, sizeof wall), 0);
  EXPECT_NE(b.faces[6], 3);
  EXPECT_EQ(b.faces[7], 4);
  EXPECT_NE(b.faces[8], 2);
  for (int k = 6; k < 9; ++k) {
    const float* n = &b.normals[b.faces[k] * 3];
    EXPECT_FLOAT_EQ(n[1], 0.6f);
    EXPECT_FLOAT_EQ(n[2], -0.8f);
    // Packed colours hold alpha on top, then red, green and blue: 0.5 * 255 rounds to 128, which
    // is 0x80.
    EXPECT_EQ(b.packedColours[b.faces[k]], 0x800040FFu);  // the blue face colour with alpha 0.5
  }
  for (int k = 0; k < 6; ++k) {
    EXPECT_FLOAT_EQ(b.normals[b.faces[k] * 3 + 2], -1);
    EXPECT_EQ(b.packedColours[b.faces[k]], 0xFFFF0000u);
  }
  EXPECT_FLOAT_EQ(b.texCoords[4 * 2 + 1], -0.5f);
  // The first material: red with its texture.
  EXPECT_EQ(b.diffuse, 0x0000FF);
  EXPECT_EQ(b.specular, 0x808080);
  EXPECT_DOUBLE_EQ(b.power, 12);
  EXPECT_DOUBLE_EQ(b.alpha, 1);
  EXPECT_EQ(b.colourMode, 0);
  EXPECT_EQ(b.colourKey, -1);
  ASSERT_GE(b.texture, 0);
  EXPECT_EQ(TexturePicture(b.texture).Width(), 4);
  EXPECT_EQ(TexturePicture(b.texture).Height(), 2);
  const Material& m = Materials.items[b.material];
  EXPECT_FLOAT_EQ(m.diffuse[0], 1);
  EXPECT_FLOAT_EQ(m.ambient[0], 1);
  EXPECT_FLOAT_EQ(m.specular[0], 0.5f);
  EXPECT_FLOAT_EQ(m.specular[3], 0);
  EXPECT_FLOAT_EQ(m.power, 12);
  // The arm and the ground below the body.
  int32_t arm = ChildNamedBy(body, 0), ground = ChildNamedBy(body, 1);
  ASSERT_GE(arm, 0);
  ASSERT_GE(ground, 0);
  const Object3D& a = Objects.objects[arm];
  EXPECT_EQ(a.faceCount, 6);
  EXPECT_NEAR(a.angle[0], M_PI / 6, 1e-6);
  EXPECT_NEAR(a.scale[1], 0.5, 1e-6);
  // The colours are a separate array that may be absent, so the pointer is checked before element
  // 0 is read.
  ASSERT_NE(a.packedColours, nullptr);
  // Face colours (green) replace the vertex colours.
  EXPECT_EQ(a.packedColours[0], 0xFF00FF00u);
  // A grid of 40 by 40 vertices has 39 by 39 squares of two triangles each: 3042 faces. The 4800
  // floats compared below are 1600 vertices of three.
  EXPECT_EQ(Objects.objects[ground].faceCount, 39 * 39 * 2);
  EXPECT_EQ(Objects.objects[ground].vertexCount, 1600);
  // Without normals in the file a normal is its vertex's position.
  EXPECT_EQ(std::memcmp(Objects.objects[ground].normals, Objects.objects[ground].positions, sizeof(float) * 4800), 0);
  // Without texture coordinates: (x + 0.5, 0.5 - y).
  EXPECT_FLOAT_EQ(a.texCoords[4 * 2], 0.5f);
  EXPECT_FLOAT_EQ(a.texCoords[4 * 2 + 1], -1.0f);
}

// Loading splits a frame's matrix into scale, angles and translation, and RebuildLocal puts it
// together again. The angles themselves may differ from the ones a matrix was made with; the test
// asks only for the same matrix.
TEST_F(XFiles, MatricesRebuildTheSame) {
  const float cases[][16] = {
      {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1},
      {0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1},
      // y a quarter turn either way: m00 and m01 vanish.
      {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1},
      {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1},
      {0, 0, 3, 0, 0.5f, 0.866025f, 0, 0, -0.866025f, 0.5f, 0, 0, 0, 0, 0, 1},
      // x 30, y 45, z 60 degrees, scale 1, 2, 3.
      {0.353553f, 0.612372f, -0.707107f, 0, -1.146447f, 1.478398f, 0.707107f, 0, 2.217597f, 0.840990f, 1.837117f, 0,
       4, 5, 6, 1},
  };
  for (const auto& m : cases) {
    std::string text = "xof 0302txt 0032\nFrame A { FrameTransformMatrix {";
    // std::to_string writes six decimals, which together with the single precision input is why
    // the comparison allows 2e-4.
    for (int i = 0; i < 16; ++i) text += (i ? "," : "") + std::to_string(m[i]);
    text += ";; } }\nFrame B { }\n";
    int32_t top = Load(text);
    int32_t a = ChildNamedBy(top, 0);
    ASSERT_GE(a, 0);
    Object3D& o = Objects.objects[a];
    RebuildLocal(o);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(o.local[i], m[i], 2e-4) << "element " << i << " of " << text;
  }
}

TEST_F(XFiles, EdgeCases) {
  // A single mesh without a frame is the top object itself; a face of four
  // indices is a fan; an index beyond the vertices becomes 0.
  int32_t top = Load("xof 0302txt 0032 Mesh { 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;; 2; 4;0,1,2,3;, 3;0,9,1;; }");
  const Object3D& o = Objects.objects[top];
  ASSERT_EQ(o.kind, kObjectMesh);
  EXPECT_EQ(o.firstChild, -1);
  ASSERT_EQ(o.faceCount, 3);
  // The four-index face gives the first two triangles; in the second face, 0 9 1, the index 9 is
  // past the four vertices, leaving 0 0 1.
  const uint16_t want[9] = {0, 1, 2, 0, 2, 3, 0, 0, 1};
  EXPECT_EQ(std::memcmp(o.faces, want, sizeof want), 0);
  // 64-bit floats in binary; the material's face alpha; an animation set
  // before the frame is skipped.
  std::string bin = "xof 0302bin 0064";
  // Tokens take two bytes and counts or integers four, copied as they lie in memory, so the test
  // counts on a little-endian machine like the format.
  auto token = [&](uint16_t t) { bin.append(reinterpret_cast<const char*>(&t), 2); };
  auto word = [&](uint32_t w) { bin.append(reinterpret_cast<const char*>(&w), 4); };
  // A name is token 1, its length and its characters, without a closing zero.
  auto name = [&](const std::string& s) { token(1), word(uint32_t(s.size())), bin += s; };
  // Tokens 10 and 11 open and close an object, so this is an animation set holding one empty
  // animation, both closed before the mesh begins.
  name("AnimationSet"), token(10), name("Animation"), token(10), token(11), token(11);
  // Token 6 starts a list of integers and token 7 one of floats, each followed by its count: one
  // integer, 3 vertices, then the 9 coordinates, as 8-byte doubles because the header says 0064.
  name("Mesh"), token(10), token(6), word(1), word(3), token(7), word(9);
  for (double d : {0.0, 0.0, 0.0, 1.5, 0.0, 0.0, 0.0, 2.5, 0.0}) bin.append(reinterpret_cast<const char*>(&d), 8);
  // Five integers: one face, of three indices, 0 1 2.
  token(6), word(5), word(1), word(3), word(0), word(1), word(2);
  // Three integers: one material, one face entry, and material 0 for that face.
  name("MeshMaterialList"), token(10), token(6), word(3), word(1), word(1), word(0);
  name("Material"), token(10), token(7), word(11);
  for (double d : {0.25, 0.5, 0.75, 0.5, 3.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}) bin.append(reinterpret_cast<const char*>(&d), 8);
  // Closes the material, the material list and the mesh, in that order.
  token(11), token(11), token(11);
  top = Load(bin);
  const Object3D& m = Objects.objects[top];
  ASSERT_EQ(m.vertexCount, 3);
  EXPECT_FLOAT_EQ(m.positions[3], 1.5f);
  EXPECT_FLOAT_EQ(m.positions[7], 2.5f);
  EXPECT_FLOAT_EQ(Materials.items[m.material].diffuse[3], 0.5f);
  EXPECT_DOUBLE_EQ(m.alpha, 0.5);
  // Red is the lowest byte: 0.25, 0.5 and 0.75 times 255 round to 0x40, 0x80 and 0xBF.
  EXPECT_EQ(m.diffuse, 0xBF8040);
}

// Content that is cut off, claims more than it holds, nests without end or
// holds broken compressed blocks: the reading stops, what was read before
// is built, and nothing is read outside the bytes.
TEST_F(XFiles, HostileContentStopsCleanly) {
  std::string text = ReadAll(kMedia + "scene.x"), bin = ReadAll(kMedia + "scene_bin.x");
  std::string bzip = ReadAll(kMedia + "scene_bzip.x");
  for (const std::string* whole : {&text, &bin, &bzip}) {
    // At most 97 cuts per file, the first leaving nothing at all; the added 1 keeps the step above
    // zero for a file shorter than 97 bytes.
    for (size_t cut = 0; cut < whole->size(); cut += whole->size() / 97 + 1) {
      std::string part = whole->substr(0, cut);
      EXPECT_TRUE(IsObject(Load(part))) << cut;
    }
  }
  // Builds one compressed block: the unpacked size it claims and the real packed size, each two
  // bytes with the low one first, then the packed bytes. The claimed size is free, so a case can
  // lie about it.
  auto block = [](uint16_t size, const std::string& packed) {
    std::string b(4, '\0');
    b[0] = char(size & 0xFF), b[1] = char(size >> 8);
    b[2] = char(packed.size() & 0xFF), b[3] = char(packed.size() >> 8);
    return b + packed;
  };
  // A claimed total of 65535 bytes, larger than the size any single block below states, so that it
  // is the block's own fault that stops the reading.
  std::string total("\xFF\xFF\x00\x00", 4);
  struct Case {
    const char* what;
    std::string content;
  } cases[] = {
      {"a vertex count beyond the bytes", "xof 0302txt 0032 Mesh { 4000000000; 1;2;3;; }"},
      {"a face count beyond the bytes", "xof 0302txt 0032 Mesh { 3; 0;0;0;,1;0;0;,0;1;0;; 4294967295; 3;0,1,2;; }"},
      {"a face of more indices than bytes", "xof 0302txt 0032 Mesh { 3; 0;0;0;,1;0;0;,0;1;0;; 1; 99999999;0,1,2;; }"},
      {"a material list claiming more faces", "xof 0302txt 0032 Mesh { 3; 0;0;0;,1;0;0;,0;1;0;; 1; 3;0,1,2;; "
                                              "MeshMaterialList { 1; 3000000000; 0; } }"},
      {"frames nested without end", "xof 0302txt 0032 " + [] {
         std::string s;
         // The 100000 open frames make 600000 bytes without one closing brace, so depth is limited
         // only by the reader or the content's end.
         for (int i = 0; i < 100000; ++i) s += "Frame{";
         return s;
       }()},
      {"braces of unknown objects without end", "xof 0302txt 0032 Thing {" + std::string(200000, '{')},
      {"an unclosed string", "xof 0302txt 0032 Material { 1;1;1;1;; 1; 0;0;0;; 0;0;0;; TextureFilename { \"abc"},
      {"a binary list longer than the file", "xof 0302bin 0032" + std::string("\x01\x00\x04\x00\x00\x00Mesh\x0a\x00"
                                                                             "\x07\x00\xff\xff\xff\x7f", 18)},
      {"a binary name longer than the file", "xof 0302bin 0032" + std::string("\x01\x00\xff\xff\xff\xff", 6)},
      {"an unknown binary token", "xof 0302bin 0032" + std::string("\x63\x00\x01\x00", 4)},
      {"a compressed block without its mark", "xof 0302bzip0032" + total + block(4, "XK\x03\x00")},
      {"a compressed block larger than 32 KiB", "xof 0302tzip0032" + total + block(40000, "CK\x03\x00")},
      {"a compressed size beyond the end", "xof 0302tzip0032" + total + std::string("\x10\x00\xff\x7f" "CK", 6)},
      {"a broken deflate stream", "xof 0302tzip0032" + total + block(100, "CK\xff\xff\xff\xff")},
      {"a block that makes less than it says", "xof 0302tzip0032" + total + block(100, "CK\x03\x00")},
      {"blocks beyond the claimed size", "xof 0302tzip0032" + std::string("\x11\x00\x00\x00", 4) +
                                             block(2, std::string("CK\x4b\x04\x00", 5))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XParse parse;
    ParseXFile(Bytes(c.content), c.content.size(), parse);
    // Stopped, or the object whose members were bad left out.
    bool broken = false;
    for (const XRecord& r : parse.records) broken = broken || r.kind == kXBroken;
    EXPECT_TRUE(!parse.complete || broken);
    // Bad content still has to give a usable top object, made current as after a good load,
    // whatever part of the tree could be built.
    int32_t top = Load(c.content);
    EXPECT_TRUE(IsObject(top));
    EXPECT_EQ(CurrentObject, top);
  }
}

}  // namespace
}  // namespace tobik
