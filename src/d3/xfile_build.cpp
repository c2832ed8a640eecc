// The object tree of an X file: frames become objects with the transform
// of their matrix, meshes their vertex arrays, the first material of a
// mesh its material and texture, and the face materials its vertex
// colours. A vertex that faces give different normals or colours is split
// into copies while the 16-bit index range lasts.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "base/byte_source.h"
#include "base/memory.h"
#include "d3/element_helpers.h"
#include "d3/objects.h"
#include "d3/surfaces.h"
#include "d3/xfile.h"
#include "graphics/picture_files.h"
#include "platform/platform_files.h"
#include "system/file_names.h"

namespace tobik {

namespace {

// Texture pictures larger than this are not read.
constexpr uint64_t kTextureFileLimit = 256u << 20;

// Holds a reference to the parsed records, so the XParse behind it must outlive the Build.
// Materials are kept as indices into those records.
struct Build {
  const std::vector<XRecord>& records;
  std::string folder;
  std::map<std::string, int32_t> materialsByName;
  std::map<std::string, Picture> pictures;  // by file name, for meshes that share one
};

// The nested records of r, without their own nested ones.
template <class Fn>
void EachChild(const std::vector<XRecord>& records, int32_t r, Fn fn) {
  int32_t end = std::min<int32_t>(records[size_t(r)].end, int32_t(records.size()));
  // Jumping to a record's end skips what is nested in it: with children at 6 (end 8) and 8, the
  // visits are 6 and 8. The max guarantees progress even if an end does not lie beyond its record.
  for (int32_t k = r + 1; k < end; k = std::max(records[size_t(k)].end, k + 1)) fn(k);
}

// Looks at direct children only and gives -1 when there is none of the kind. Later matches are
// passed over.
int32_t FirstChild(const std::vector<XRecord>& records, int32_t r, int32_t kind) {
  int32_t found = -1;
  EachChild(records, r, [&](int32_t k) {
    if (found < 0 && records[size_t(k)].kind == kind) found = k;
  });
  return found;
}

// Rounds to the nearest step and limits to 0..255; 0.5 gives 128. The negated test also sends NaN
// to 0.
uint32_t Channel(float v) {
  double c = std::nearbyint(double(v) * 255);
  return !(c > 0) ? 0 : c > 255 ? 255 : uint32_t(c);
}
// Red sits in the lowest byte here, but in bits 16 to 23 in Packed: red 1, green 0.5, blue 0 give
// 0x0080FF here and 0xFF8000 below the alpha there.
int32_t ColourNumber(const float* rgb) {
  return int32_t(Channel(rgb[0]) | Channel(rgb[1]) << 8 | Channel(rgb[2]) << 16);
}
uint32_t Packed(const float* rgba) {
  return Channel(rgba[3]) << 24 | Channel(rgba[0]) << 16 | Channel(rgba[1]) << 8 | Channel(rgba[2]);
}

// Angles that rebuild the matrix in rotation order 0 (x, then y, then z)
// after the scale.
void SetTransform(Object3D& o, const float* f) {
  double m[16];
  for (int i = 0; i < 16; ++i) m[i] = f[i];
  double s[3];
  // The length of each row of the upper 3 x 3 part is the scale along that axis.
  for (int r = 0; r < 3; ++r) s[r] = std::sqrt(m[r * 4] * m[r * 4] + m[r * 4 + 1] * m[r * 4 + 1] + m[r * 4 + 2] * m[r * 4 + 2]);
  double x, y, z;
  if (std::fabs(m[0]) > 1e-6 || std::fabs(m[1]) > 1e-6) {
    z = std::atan2(m[1], m[0]);
    // The two elements come from different rows, so each is divided by its own row's scale. The
    // other two angles use a single row, where the scale cancels out.
    x = std::atan2(m[6] / s[1], m[10] / s[2]);
    y = std::atan2(-m[2], std::sqrt(m[0] * m[0] + m[1] * m[1]));
  } else if (m[2] >= 0) {
    // y a quarter turn back: the third row is (-cos x, -sin x, 0) scaled.
    y = 3 * M_PI / 2, z = 0, x = std::atan2(-m[9], -m[8]);
  } else {
    // With y at a quarter turn, x and z turn about the same line, so z is fixed at 0 and x takes
    // the whole turn.
    y = M_PI / 2, z = 0, x = std::atan2(-m[9], m[8]);
  }
  for (int a = 0; a < 3; ++a) {
    // A value that is not finite falls back to a scale of 1 or a shift of 0. The shift stands in
    // elements 12 to 14.
    SetScale(o, a, std::isfinite(s[a]) ? s[a] : 1);
    SetTranslation(o, a, std::isfinite(m[12 + a]) ? m[12 + a] : 0);
  }
  SetRotationOrder(o, 0);
  double angles[3] = {x, y, z};
  for (int a = 0; a < 3; ++a) SetAngle(o, a, NormaliseAngle(angles[a]));
  o.localDirty = 1;
}

Picture TexturePictureOf(Build& b, const std::string& fileName) {
  std::string name = fileName;
  // A name that brings any folder of its own is used as it stands; the model's folder is put only
  // before bare names.
  bool hasFolder = name.find_first_of("\\/") != std::string::npos;
  if (!hasFolder && !b.folder.empty()) name = b.folder + "\\" + name;
  auto cached = b.pictures.find(name);
  if (cached != b.pictures.end()) return cached->second;
  Picture picture;
  std::vector<uint8_t> bytes;
  std::string error;
  int64_t end = 0;
  if (!name.empty() && PlatformReadWholeFile(ResolveFileName(Text(std::string_view(name))), bytes, error, kTextureFileLimit)) {
    MemorySource source(bytes.data(), bytes.size());
    if (!ReadPicture(source, picture, end)) picture = Picture();
  }
  // A failure is stored too, as an empty picture, so a missing file named by many meshes is tried
  // only once.
  b.pictures[name] = picture;
  return picture;
}

// The vertex arrays while a mesh is built.
struct Vertices {
  // Positions, normals and coordinates must all be filled before the first Copy, which reads the
  // same vertex from each. The colours take part only with hasColours set.
  std::vector<float> positions, normals, coords, colours;
  std::vector<uint32_t> packed;
  bool hasColours = false;
  size_t Count() const { return positions.size() / 3; }
  uint32_t Copy(uint32_t v) {
    auto append = [v](std::vector<float>& a, size_t n) {
      for (size_t i = 0; i < n; ++i) a.push_back(a[v * n + i]);
    };
    append(positions, 3), append(normals, 3), append(coords, 2);
    if (hasColours) {
      append(colours, 4);
      packed.push_back(packed[v]);
    }
    return uint32_t(Count() - 1);
  }
};

// Gives face corners a value; a vertex that already has another one is
// split into a copy (or one of its copies that has this value is used).
class Splitter {
 public:
  // Starts with no vertex given and no copies known, so a second Splitter over the same arrays
  // treats the copies made by the first as vertices in their own right.
  explicit Splitter(Vertices& v) : v_(v), given_(v.Count(), 0), nextCopy_(v.Count(), -1) {}
  template <class Same, class Give>
  void Place(uint32_t& corner, Same same, Give give) {
    uint32_t v = corner;
    // The first corner to arrive overwrites whatever default the vertex had, without a copy.
    if (!given_[v]) {
      give(v);
      given_[v] = 1;
      return;
    }
    if (same(v)) return;
    for (int64_t c = nextCopy_[v]; c >= 0; c = nextCopy_[size_t(c)])
      if (same(uint32_t(c))) {
        corner = uint32_t(c);
        return;
      }
    // When the limit is reached the corner keeps the shared vertex, with the value given to it
    // first.
    if (v_.Count() >= size_t(kMaxMeshVertices)) return;
    uint32_t c = v_.Copy(v);
    give(c);
    given_.push_back(1);
    // The new copy goes in directly behind its original: vertex 7 with copy 20 and then 21 is
    // chained 7, 21, 20. Both lists grow by one with each copy to stay in step with the vertices.
    nextCopy_.push_back(nextCopy_[v]);
    nextCopy_[v] = c;
    corner = c;
  }
  bool Given(uint32_t v) const { return given_[v]; }

 private:
  Vertices& v_;
  std::vector<uint8_t> given_;
  std::vector<int64_t> nextCopy_;
};

// Gives record indices in the order of the list, whether a material is nested there or named by a
// reference.
std::vector<int32_t> MaterialsOf(Build& b, int32_t list) {
  std::vector<int32_t> out;
  EachChild(b.records, list, [&](int32_t k) {
    const XRecord& r = b.records[size_t(k)];
    if (r.kind == kXMaterial) {
      out.push_back(k);
    } else if (r.kind == kXReference) {
      auto found = b.materialsByName.find(r.name);
      if (found != b.materialsByName.end()) out.push_back(found->second);
    }
  });
  return out;
}

// The block comes from MemAlloc because the object owns it afterwards and cannot take over a
// vector's storage.
template <class T>
T* Stored(const std::vector<T>& from) {
  T* to = static_cast<T*>(MemAlloc(sizeof(T) * from.size()));
  std::memcpy(to, from.data(), sizeof(T) * from.size());
  return to;
}

// Works on local arrays and hands them to the object at the end. Normals are split first, so that
// the copies made for face colours carry their normals along.
void BuildMesh(Build& b, int32_t id, int32_t meshIndex) {
  const std::vector<XRecord>& records = b.records;
  const XRecord& mesh = records[size_t(meshIndex)];
  size_t count = mesh.floats.size() / 3;
  // A copy, since the splitting redirects corners to new vertices while the records stay as
  // parsed.
  std::vector<uint32_t> faces = mesh.indices;
  size_t triangles = faces.size() / 3;
  // The object then simply stays without a mesh.
  if (count <= 2 || triangles == 0 || count > size_t(kMaxMeshVertices)) return;

  Vertices v;
  v.positions = mesh.floats;
  v.coords.resize(count * 2);
  // Default coordinates lay the texture flat over x and y: a unit square around the origin covers
  // it exactly, with x = -0.5 at 0 and y = 0.5 at 0.
  for (size_t i = 0; i < count; ++i) v.coords[i * 2] = v.positions[i * 3] + 0.5f, v.coords[i * 2 + 1] = 0.5f - v.positions[i * 3 + 1];
  int32_t coords = FirstChild(records, meshIndex, kXMeshTextureCoords);
  if (coords >= 0) {
    const std::vector<float>& given = records[size_t(coords)].floats;
    // A list that is too short leaves the defaults on the remaining vertices.
    std::copy_n(given.begin(), std::min(given.size(), v.coords.size()), v.coords.begin());
  }
  int32_t colours = FirstChild(records, meshIndex, kXMeshVertexColors);
  int32_t list = FirstChild(records, meshIndex, kXMeshMaterialList);
  std::vector<int32_t> materials = list >= 0 ? MaterialsOf(b, list) : std::vector<int32_t>();
  // The index list must not be empty, because the last index is looked up below as size - 1.
  bool faceColours = !materials.empty() && !records[size_t(list)].indices.empty();
  if (colours >= 0 || faceColours) {
    v.hasColours = true;
    v.colours.assign(count * 4, 1.0f);
    v.packed.assign(count, 0xFFFFFFFFu);
  }
  if (colours >= 0) {
    const std::vector<float>& given = records[size_t(colours)].floats;
    // Five numbers an entry, the vertex index first; an incomplete last entry is ignored. The test
    // on the index also rejects NaN, which must not be converted to an integer.
    for (size_t e = 0; e + 5 <= given.size(); e += 5) {
      double index = given[e];
      if (!(index >= 0 && index < double(count))) continue;
      size_t i = size_t(index);
      std::copy_n(&given[e + 1], 4, &v.colours[i * 4]);
      v.packed[i] = Packed(&given[e + 1]);
    }
  }

  v.normals = v.positions;  // the drivers normalise them
  int32_t normals = FirstChild(records, meshIndex, kXMeshNormals);
  if (normals >= 0 && !records[size_t(normals)].floats.empty()) {
    const XRecord& n = records[size_t(normals)];
    Splitter split(v);
    // Corner k of the normals belongs to corner k of the mesh, so only triangles present in both
    // lists are matched. The others keep their positions as normals.
    size_t given = std::min(triangles, n.indices.size() / 3);
    for (size_t k = 0; k < given * 3; ++k) {
      const float* normal = &n.floats[size_t(n.indices[k]) * 3];
      split.Place(
          faces[k], [&](uint32_t x) { return std::memcmp(&v.normals[x * 3], normal, sizeof(float) * 3) == 0; },
          [&](uint32_t x) { std::copy_n(normal, 3, &v.normals[x * 3]); });
    }
  }

  Object3D& o = Objects.objects[id];
  // May be changed below: a material sets mode 2, and face colours set it back to 0.
  if (colours >= 0) o.colourMode = 0;
  if (!materials.empty()) {
    const XRecord& first = records[size_t(materials[0])];
    const float* f = first.values;
    Material m{};
    // The face colour serves as both diffuse and ambient. Power is value 4, specular starts at 5
    // and emissive at 8; their fourth components stay 0 from the initialisation.
    std::copy_n(f, 4, m.diffuse);
    std::copy_n(f, 4, m.ambient);
    std::copy_n(f + 5, 3, m.specular);
    std::copy_n(f + 8, 3, m.emissive);
    m.power = f[4];
    o.material = AddMaterial(m);
    o.diffuse = ColourNumber(f);
    o.specular = ColourNumber(f + 5);
    o.emissive = ColourNumber(f + 8);
    o.power = f[4];
    o.alpha = f[3];
    o.colourMode = 2;
    int32_t file = FirstChild(records, materials[0], kXTextureFilename);
    if (file >= 0) {
      Picture picture = TexturePictureOf(b, records[size_t(file)].name);
      if (picture.Width() > 0 && picture.Height() > 0) o.texture = AddTexture(picture);
    }
  }
  if (faceColours) {
    const std::vector<uint32_t>& index = records[size_t(list)].indices;
    static const float kWhite[4] = {1, 1, 1, 1};
    // A fresh Splitter, so the first face at each vertex replaces the colour that the file gave
    // that vertex.
    Splitter split(v);
    for (size_t t = 0; t < triangles; ++t) {
      // Faces past the list take its last index.
      uint32_t face = mesh.triangleFaces[t];
      // Triangles cut from one polygon share its face number and so its material. With the list
      // {0, 1}, a triangle of face 5 takes entry 1.
      uint32_t which = index[std::min<size_t>(face, index.size() - 1)];
      const float* colour = which < materials.size() ? records[size_t(materials[which])].values : kWhite;
      uint32_t packed = Packed(colour);
      for (int c = 0; c < 3; ++c)
        split.Place(
            faces[t * 3 + c],
            [&](uint32_t x) {
              return v.packed[x] == packed && std::memcmp(&v.colours[x * 4], colour, sizeof(float) * 4) == 0;
            },
            [&](uint32_t x) {
              std::copy_n(colour, 4, &v.colours[x * 4]);
              v.packed[x] = packed;
            });
    }
    o.colourMode = 0;
  }

  // The narrowing relies on kMaxMeshVertices staying within the 16-bit range; the check at the top
  // and Splitter both keep the count within it.
  std::vector<uint16_t> narrow(faces.begin(), faces.end());
  o.vertexCount = int32_t(v.Count());
  o.positions = Stored(v.positions);
  o.normals = Stored(v.normals);
  o.texCoords = Stored(v.coords);
  if (v.hasColours) o.packedColours = Stored(v.packed), o.floatColours = Stored(v.colours);
  o.faceCount = int32_t(triangles);
  o.faces = Stored(narrow);
  o.kind = kObjectMesh;
}

// Builds the frame's matrix and first mesh into object id, then a linked child for each frame
// directly inside. Deeper frames are reached by recursion, whose depth follows the nesting of the
// records.
void BuildFrame(Build& b, int32_t id, int32_t frame) {
  const std::vector<XRecord>& records = b.records;
  int32_t matrix = FirstChild(records, frame, kXFrameTransformMatrix);
  if (matrix >= 0) SetTransform(Objects.objects[id], records[size_t(matrix)].values);
  int32_t mesh = FirstChild(records, frame, kXMesh);
  if (mesh >= 0) BuildMesh(b, id, mesh);
  Objects.objects[id].meshChanged = 1;
  EachChild(records, frame, [&](int32_t k) {
    if (records[size_t(k)].kind != kXFrame) return;
    int32_t child = CreateObject();
    Link(id, child);
    BuildFrame(b, child, k);
  });
}

}  // namespace

// Builds from whatever was parsed, even if reading stopped at a fault; content without frames or
// meshes still gives an empty top object.
int32_t LoadXModel(const uint8_t* data, size_t size, std::string_view folder) {
  XParse parse;
  ParseXFile(data, size, parse);
  Build b{parse.records, std::string(folder), {}, {}};
  // Collects named materials at any depth before building, so a reference may come ahead of its
  // material. Of equal names the first counts.
  for (size_t i = 0; i < parse.records.size(); ++i)
    if (parse.records[i].kind == kXMaterial && !parse.records[i].name.empty())
      b.materialsByName.emplace(parse.records[i].name, int32_t(i));
  int32_t top = CreateObject();
  Objects.objects[top].meshChanged = 1;
  const std::vector<XRecord>& records = parse.records;
  bool hasFrames = false;
  for (const XRecord& r : records) hasFrames = hasFrames || (r.parent < 0 && r.kind == kXFrame);
  // If there is any frame at the top level, meshes outside frames are left out.
  int32_t kind = hasFrames ? kXFrame : kXMesh;
  bool first = true;
  for (int32_t k = 0; k < int32_t(records.size()); k = std::max(records[size_t(k)].end, k + 1)) {
    if (records[size_t(k)].kind != kind) continue;
    // The first mesh, or a first frame without a matrix, goes into the top object itself. A frame
    // with a matrix gets a child, so that its transform does not land on the top object;
    // everything after the first becomes a child too.
    bool intoTop = first && (kind == kXMesh || FirstChild(records, k, kXFrameTransformMatrix) < 0);
    first = false;
    int32_t id = top;
    if (!intoTop) {
      id = CreateObject();
      Link(top, id);
    }
    if (kind == kXFrame) {
      BuildFrame(b, id, k);
    } else {
      BuildMesh(b, id, k);
      Objects.objects[id].meshChanged = 1;
    }
  }
  CurrentObject = top;
  return top;
}

}  // namespace tobik
