// Texture coordinates, or colours sampled from the texture, from a planar,
// cylindrical or spherical projection of an object's faces. A vertex that
// two faces need with different values is split into a copy.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/memory.h"
#include "d3/driver3d.h"
#include "d3/objects.h"
#include "d3/surfaces.h"

namespace tobik {

namespace {

// The object's vertex arrays, growable while faces ask for copies.
struct Vertices {
  // The arrays run parallel, one entry per vertex. An empty one stands for an array the object
  // lacks: Copy leaves it empty and Store turns it back into null.
  std::vector<float> positions, normals, coords, colours;
  std::vector<uint32_t> packed;
  // 1 once a face corner has given the vertex its value. Only such a vertex can clash with a later
  // face.
  std::vector<uint8_t> written;
  int32_t count;

  template <class T>
  static void Load(std::vector<T>& to, const T* from, size_t n) {
    if (from) to.assign(from, from + n);
  }
  template <class T>
  static void CopyOne(std::vector<T>& v, int32_t i, int per) {
    if (v.empty()) return;
    // Indexed afresh on each pass, since push_back may move the storage.
    for (int k = 0; k < per; ++k) v.push_back(v[size_t(i) * per + k]);
  }
  // Appends vertex i to every array in use and returns the new index. The copy starts as not
  // written; MapTexture then gives it its value.
  int32_t Copy(int32_t i) {
    CopyOne(positions, i, 3), CopyOne(normals, i, 3), CopyOne(coords, i, 2), CopyOne(colours, i, 4);
    CopyOne(packed, i, 1);
    written.push_back(0);
    return count++;
  }
  // Frees the old array before it allocates the new one, so v must hold its own copy of the data
  // and never point into old.
  template <class T>
  static T* Store(const std::vector<T>& v, T* old) {
    MemFree(old);
    if (v.empty()) return nullptr;
    T* to = static_cast<T*>(MemAlloc(sizeof(T) * v.size()));
    std::memcpy(to, v.data(), sizeof(T) * v.size());
    return to;
  }
};

// The top level of the texture at (u, v), each wrapped into 0..1.
uint32_t Sample(const TextureImage& image, double u, double v) {
  // Drops the whole turns: with a size of 4, t = -0.25 becomes 0.75 and reads index 3. A tiny
  // negative t can round up to exactly 1, which the clamp brings back to the last texel; a t that
  // is not finite reads index 0.
  auto at = [](double t, int32_t size) {
    t -= std::floor(t);
    if (!std::isfinite(t)) t = 0;
    int32_t i = int32_t(size * t);
    return std::clamp(i, 0, size - 1);
  };
  return image.pixels[size_t(at(v, image.height)) * size_t(image.width) + size_t(at(u, image.width))];
}

}  // namespace

// Method 0 writes texture coordinates, 1 a sampled colour per corner and 2 one sampled colour per
// face. Type 0 projects on a plane, 1 on a cylinder and 2 on a sphere, both around the rotated y
// axis.
void MapTexture(Object3D& o, TextureMapping m) {
  if (m.method < 0 || m.method > 2) m.method = 0;
  if (m.type < 0 || m.type > 2) m.type = 0;
  // A scale near zero would draw all coordinates together into one point, so it counts as 1.
  if (std::fabs(m.scaleU) < 0.001) m.scaleU = 1;
  if (std::fabs(m.scaleV) < 0.001) m.scaleV = 1;
  if (!o.positions || !o.faces || o.vertexCount < 1) return;
  const TextureImage* image = nullptr;
  if (m.method != 0) {
    image = TextureImageOf(o.texture);
    if (!image || !image->pixels) return;
  }
  Driver.ReleaseMesh(o);
  Vertices v;
  size_t n = size_t(o.vertexCount);
  v.count = o.vertexCount;
  Vertices::Load(v.positions, o.positions, n * 3);
  Vertices::Load(v.normals, o.normals, n * 3);
  Vertices::Load(v.coords, o.texCoords, n * 2);
  Vertices::Load(v.colours, o.floatColours, n * 4);
  Vertices::Load(v.packed, o.packedColours, n);
  // The arrays to be written must exist at full length before the first Copy, or the copies would
  // not line up with them.
  if (m.method == 0 && v.coords.empty()) v.coords.assign(n * 2, 0);
  if (m.method != 0) {
    if (v.colours.empty()) v.colours.assign(n * 4, 0);
    if (v.packed.empty()) v.packed.assign(n, 0);
  }
  v.written.assign(n, 0);

  double sy = std::sin(m.rotationY), cy = std::cos(m.rotationY);
  double sx = std::sin(m.rotationX), cx = std::cos(m.rotationX);
  double sz = std::sin(m.rotationZ), cz = std::cos(m.rotationZ);
  auto clampAngle = [](double a) { return std::isnan(a) ? 0 : std::clamp(a, -0.499, 0.499); };

  for (int32_t f = 0; f < o.faceCount; ++f) {
    uint16_t* face = &o.faces[f * 3];
    double u[3], w[3];
    bool axis[3];
    for (int j = 0; j < 3; ++j) {
      const float* p = &v.positions[size_t(face[j]) * 3];
      double x = p[0] - m.origin[0], y = p[1] - m.origin[1], z = p[2] - m.origin[2];
      double x1 = x * cy - z * sy, z1 = x * sy + z * cy;  // Ry
      double y2 = y * cx + z1 * sx, z2 = -y * sx + z1 * cx;  // Rx
      double x3 = x1 * cz + y2 * sz, y3 = -x1 * sz + y2 * cz;  // Rz
      // On the axis the angle around it has no meaning; onAxis replaces it below.
      axis[j] = std::fabs(x3) + std::fabs(z2) < 0.001;
      if (m.type == 0) {
        u[j] = x3, w[j] = y3;
      } else {
        // Angles are counted in turns: x3 = 1 with z2 = 0 gives a quarter, 0.25. The height angle
        // of the sphere is divided by half a turn, so it too spans -0.5 to 0.5.
        u[j] = clampAngle(std::atan2(x3, -z2) / (2 * M_PI));
        w[j] = m.type == 1 ? y3 : clampAngle(std::atan2(y3, std::sqrt(x3 * x3 + z2 * z2)) / M_PI);
      }
    }
    if (m.type != 0) {
      auto onAxis = [&] {
        for (int j = 0; j < 3; ++j)
          if (axis[j]) u[j] = (u[(j + 1) % 3] + u[(j + 2) % 3]) / 2;
      };
      // Done first so that a meaningless angle cannot set off the seam step, and again afterwards
      // because that step may have moved the two corners it averages.
      onAxis();
      // Across the seam the smaller of a pair moves up by one turn.
      const int pairs[3][2] = {{1, 0}, {2, 0}, {2, 1}};
      // Corners at 0.45 and -0.45 lie 0.9 apart, so -0.45 becomes 0.55 and the face spans 0.1 of a
      // turn, not nearly all of it.
      for (const auto& pr : pairs)
        if (std::fabs(u[pr[0]] - u[pr[1]]) > 0.5) u[u[pr[0]] < u[pr[1]] ? pr[0] : pr[1]] += 1;
      onAxis();
    }
    double uu[3], vv[3];
    for (int j = 0; j < 3; ++j) uu[j] = u[j] * m.scaleU - m.offsetU, vv[j] = m.offsetV - w[j] * m.scaleV;
    uint32_t faceColour = 0;
    if (m.method == 2) faceColour = Sample(*image, (uu[0] + uu[1] + uu[2]) / 3, (vv[0] + vv[1] + vv[2]) / 3);
    for (int j = 0; j < 3; ++j) {
      int32_t i = face[j];
      float cu = float(uu[j]), cv = float(vv[j]);
      uint32_t colour = m.method == 1 ? Sample(*image, uu[j], vv[j]) : faceColour;
      auto same = [&](int32_t k) {
        return m.method == 0 ? v.coords[size_t(k) * 2] == cu && v.coords[size_t(k) * 2 + 1] == cv
                             : v.packed[size_t(k)] == colour;
      };
      // The first face to reach a vertex writes in place. A later one with a different value gets
      // a copy of its own; earlier copies are not searched for a match.
      if (v.written[size_t(i)] && !same(i)) {
        if (v.count > 65535) continue;  // no room for a copy: the face keeps the shared vertex
        i = v.Copy(i);
        face[j] = uint16_t(i);
      }
      v.written[size_t(i)] = 1;
      if (m.method == 0) {
        v.coords[size_t(i) * 2] = cu, v.coords[size_t(i) * 2 + 1] = cv;
      } else {
        v.packed[size_t(i)] = colour;
        float* c = &v.colours[size_t(i) * 4];
        c[0] = float((colour >> 16 & 0xFF) / 255.0), c[1] = float((colour >> 8 & 0xFF) / 255.0);
        c[2] = float((colour & 0xFF) / 255.0), c[3] = float((colour >> 24) / 255.0);
      }
    }
  }
  o.vertexCount = v.count;
  o.positions = Vertices::Store(v.positions, o.positions);
  o.normals = Vertices::Store(v.normals, o.normals);
  o.texCoords = Vertices::Store(v.coords, o.texCoords);
  o.floatColours = Vertices::Store(v.colours, o.floatColours);
  o.packedColours = Vertices::Store(v.packed, o.packedColours);
  if (m.method == 0) {
    o.wrapU = o.wrapV = 1;
  } else {
    // Only now may the texture go: image points into its data and was read for every face above.
    ReleaseTexture(o.texture);
    o.texture = -1;
    o.colourMode = 0;
    o.colourKey = -1;  // the sampled colours stay when drawn unlit
  }
  o.meshChanged = 1;
}

}  // namespace tobik
