/*
 * Builds the meshes of the basic 3D shapes and makes each new one the current object. Flat shapes
 * are put together from quads and triangles, while round ones describe a profile of height and
 * radius points that MakeRevolution turns about the y axis. Both ways collect their vertices in a
 * MeshData and end in Finish, which creates the object; a profile that cannot be turned gives an
 * empty object instead. The scene's splits, upper and lower settings are read while a shape is
 * being made, so changing them later leaves existing meshes as they are.
 */
#include "d3/shapes.h"

#include <cmath>

#include "d3/objects.h"
#include "d3/surfaces.h"
#include "engine/number_text.h"

namespace tobik {

namespace {

// Parallel arrays with three position, three normal and two texture floats per vertex. Faces hold
// 16-bit vertex indexes, so the vertex count has to stay within what these can address; Finish
// compares it with kMaxMeshVertices before making a mesh.
struct MeshData {
  std::vector<float> positions, normals, coords;
  std::vector<uint16_t> faces;

  int32_t Count() const { return int32_t(positions.size() / 3); }
  void Vertex(double x, double y, double z, double nx, double ny, double nz, double u, double v) {
    positions.insert(positions.end(), {float(x), float(y), float(z)});
    normals.insert(normals.end(), {float(nx), float(ny), float(nz)});
    coords.insert(coords.end(), {float(u), float(v)});
  }
  void Face(int64_t a, int64_t b, int64_t c) {
    faces.insert(faces.end(), {uint16_t(a), uint16_t(b), uint16_t(c)});
  }
  // Corners top left, top right, bottom left, bottom right as seen from
  // the front; two triangles (0, 1, 2), (2, 1, 3).
  void Quad(const float corners[4][3], const float normal[3], double u0, double v0, double u1, double v1) {
    // The base is taken before the corners are added, so the faces point at this quad's own four
    // vertices. Quads share none, which keeps their normals flat.
    int32_t base = Count();
    const double uv[4][2] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}};
    for (int k = 0; k < 4; ++k)
      Vertex(corners[k][0], corners[k][1], corners[k][2], normal[0], normal[1], normal[2], uv[k][0], uv[k][1]);
    Face(base, base + 1, base + 2);
    Face(base + 2, base + 1, base + 3);
  }
};

// A new mesh from the data, current; empty (a group node) when too large.
int32_t Finish(const MeshData& m, bool wrapU = false, bool wrapV = false) {
  int32_t count = m.Count();
  int32_t id = count <= kMaxMeshVertices
                   ? CreateMesh(count, m.positions.data(), int32_t(m.faces.size() / 3), m.faces.data())
                   : CreateObject();
  SetNormals(id, m.normals.data());
  SetTextureCoords(id, m.coords.data());
  SetWrap(id, wrapU, wrapV);
  CurrentObject = id;
  return id;
}

constexpr float kWall[4][3] = {{-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}};

// The size of an angle without its sign or full turns, from 0 to pi: 3 pi / 2 gives pi / 2.
double Fold(double d) {
  d = std::fabs(std::remainder(d, 2 * M_PI));
  return d;
}
// The middle of two directions, going the short way round. For 3 and -3 a plain average would give
// 0, the opposite direction; this gives about 3.14.
double MeanAngle(double a, double b) { return a + std::remainder(b - a, 2 * M_PI) / 2; }

}  // namespace

int32_t MakeWall() {
  MeshData m;
  const float n[3] = {0, 0, -1};
  m.Quad(kWall, n, 0, 0, 1, 1);
  return Finish(m);
}

int32_t MakeTriangle() {
  MeshData m;
  // Bottom left, top, bottom right: clockwise as seen from -z, like the quads. Texture v runs
  // downwards, so the tip has v = 0.
  m.Vertex(-0.5, -0.5, 0, 0, 0, -1, 0, 1);
  m.Vertex(0, 0.5, 0, 0, 0, -1, 0.5, 0);
  m.Vertex(0.5, -0.5, 0, 0, 0, -1, 1, 1);
  m.Face(0, 1, 2);
  return Finish(m);
}

// Two upright planes crossing at the y axis. Each is made of two quads with opposite winding and
// normals, so both of its sides can be seen and lit when one winding is culled.
int32_t MakeCross() {
  MeshData m;
  const float quads[4][4][3] = {
      {{-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}},
      {{0, 0.5f, -0.5f}, {0, 0.5f, 0.5f}, {0, -0.5f, -0.5f}, {0, -0.5f, 0.5f}},
      {{0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, -0.5f, 0}},
      {{0, 0.5f, 0.5f}, {0, 0.5f, -0.5f}, {0, -0.5f, 0.5f}, {0, -0.5f, -0.5f}},
  };
  const float normals[4][3] = {{0, 0, -1}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}};
  for (int q = 0; q < 4; ++q) m.Quad(quads[q], normals[q], 0, 0, 1, 1);
  return Finish(m);
}

int32_t MakeCube() {
  struct Side {
    float corners[4][3];
    float normal[3];
    double u0, v0;  // the corner of its part of the 3 x 2 sheet
  };
  constexpr float h = 0.5f;
  const Side sides[6] = {
      {{{-h, h, h}, {h, h, h}, {-h, h, -h}, {h, h, -h}}, {0, 1, 0}, 2.0 / 3, 0.5},         // top
      {{{-h, h, -h}, {h, h, -h}, {-h, -h, -h}, {h, -h, -h}}, {0, 0, -1}, 0, 0.5},          // front
      {{{h, h, h}, {-h, h, h}, {h, -h, h}, {-h, -h, h}}, {0, 0, 1}, 0, 0},                 // back
      {{{-h, h, h}, {-h, h, -h}, {-h, -h, h}, {-h, -h, -h}}, {-1, 0, 0}, 1.0 / 3, 0},      // left
      {{{h, h, -h}, {h, h, h}, {h, -h, -h}, {h, -h, h}}, {1, 0, 0}, 1.0 / 3, 0.5},         // right
      {{{-h, -h, -h}, {h, -h, -h}, {-h, -h, h}, {h, -h, h}}, {0, -1, 0}, 2.0 / 3, 0},      // bottom
  };
  MeshData m;
  for (int s = 0; s < 6; ++s) {
    // Relies on the order of the array above: the top must stay first and the bottom last.
    if ((s == 0 && !Scene.upper) || (s == 5 && !Scene.lower)) continue;
    const Side& side = sides[s];
    // A side covers one cell, a third of the sheet wide and half of it high. The right side, for
    // example, takes u from 1/3 to 2/3 and v from 0.5 to 1.
    m.Quad(side.corners, side.normal, side.u0, side.v0, side.u0 + 1.0 / 3, side.v0 + 0.5);
  }
  return Finish(m);
}

// Turns the profile in 2 * around steps. Its points should run from the top outwards and down,
// because a normal is the segment's direction plus a quarter turn: a side going straight down has
// direction -pi / 2 and normal angle 0, straight out from the axis. The splits value only affects
// which bends are smoothed.
int32_t MakeRevolution(const std::vector<ProfilePoint>& p, int32_t splits, int32_t around, bool smoothAll) {
  int32_t n = int32_t(p.size());
  std::vector<double> dir(size_t(n > 1 ? n - 1 : 1)), length(dir.size());
  double total = 0, previous = 0;
  for (int32_t i = 0; i + 1 < n; ++i) {
    double dy = p[size_t(i + 1)].y - p[size_t(i)].y, dr = p[size_t(i + 1)].r - p[size_t(i)].r;
    length[size_t(i)] = std::sqrt(dy * dy + dr * dr);
    // A segment of no length has no direction, so it takes over the previous one and causes no
    // false bend.
    dir[size_t(i)] = length[size_t(i)] == 0 ? previous : std::atan2(dy, dr);
    previous = dir[size_t(i)];
    total += length[size_t(i)];
  }
  // Nothing to turn (also for sizes that are not numbers).
  int64_t ringSize = 2 * int64_t(around) + 1;
  // The size test assumes two full rings for every point, the most the loop below can add, and
  // uses 64 bits so that the product cannot overflow.
  if (n < 2 || !(total > 0) || !std::isfinite(total) || int64_t(n) * 2 * ringSize > kMaxMeshVertices) {
    int32_t id = CreateObject();
    CurrentObject = id;
    return id;
  }
  bool closed = std::fabs(p[0].r - p[size_t(n - 1)].r) + std::fabs(p[0].y - p[size_t(n - 1)].y) < 0.0001;
  // Bends below this many radians are shaded smoothly. Coarse shapes bend more at each step and so
  // get a higher limit; a hemisphere of 4 splits bends by pi / 4, about 0.785, just under 0.8. A
  // cylinder's rim, at pi / 2, stays sharp under each limit.
  double threshold = splits == 3 ? 1.1 : splits == 2 ? 1.4 : 0.8;
  // Keeps the rim of a double cone sharp at 2 splits. The profile (1, 0), (0, 0.5), (-1, 0) bends
  // by about 0.93, which the limit of 1.4 would otherwise smooth.
  bool neverSmooth = splits == 2 && n == 3 && p[0].r == 0 && p[2].r == 0;
  double step = M_PI / around;

  MeshData m;
  int32_t lastRing = -1;  // first vertex of the previous point's outgoing ring
  bool lastOnAxis = false;
  double walked = 0;
  for (int32_t i = 0; i < n; ++i) {
    bool onAxis = p[size_t(i)].r == 0;
    bool first = i == 0, last = i == n - 1;
    double before = first ? 0 : dir[size_t(i - 1)], after = last ? 0 : dir[size_t(i)];
    double bend;
    if (first || last) {
      double d = first ? after : before;
      // On the axis the segment meets its own mirror image, so the bend is twice its slope: 0 for
      // a flat cap, which is smoothed, and about 2.21 for the standard cone's tip, which is not.
      bend = closed || !onAxis ? M_PI / 2 : Fold(2 * d);
    } else {
      bend = Fold(after - before);
    }
    bool smooth = smoothAll || closed || (bend < threshold && !neverSmooth);
    // The normal angles of the point's ring, or of its two rings.
    double normals[2];
    int rings = 1;
    if (first || last) {
      double own = (first ? after : before) + M_PI / 2;
      if (closed) normals[0] = MeanAngle(dir[size_t(n - 2)] + M_PI / 2, dir[0] + M_PI / 2);
      else if (onAxis && smooth) normals[0] = MeanAngle(own, M_PI - own);  // with the mirrored segment
      else normals[0] = own;
    } else if (smooth) {
      normals[0] = MeanAngle(before + M_PI / 2, after + M_PI / 2);
    } else {
      // A sharp bend gets two rings in the same place, the first with the normal of the segment
      // before it and the second with that of the segment after.
      normals[0] = before + M_PI / 2, normals[1] = after + M_PI / 2, rings = 2;
    }
    // Odd points are turned by half a step, so neighbouring rings interlock. Points on the axis
    // are placed so that each copy lies at the middle angle of its triangle, which gives it a
    // fitting normal and u.
    double start = i % 2 == 0 ? (onAxis ? step : 0) : step / 2;
    // An off-axis ring repeats its first position at the end with u greater by 1, so the texture
    // can close. On the axis there is one vertex for each triangle.
    int32_t count = onAxis ? 2 * around : 2 * around + 1;
    double y = p[size_t(i)].y, r = p[size_t(i)].r, v = walked / total;
    int32_t firstRing = m.Count();
    for (int k = 0; k < rings; ++k) {
      double nn = normals[k], cn = std::cos(nn), sn = std::sin(nn);
      for (int32_t j = 0; j < count; ++j) {
        double a = start + j * step, sa = std::sin(a), ca = std::cos(a);
        m.Vertex(-r * sa, y, r * ca, -cn * sa, sn, cn * ca, a / (2 * M_PI), v);
      }
    }
    // Join to the previous point's ring.
    if (lastRing >= 0) {
      int32_t A = lastRing, B = firstRing;
      for (int32_t k = 0; k < 2 * around; ++k) {
        // A segment that runs along the axis encloses no surface.
        if (lastOnAxis && onAxis) break;
        if (lastOnAxis) {
          m.Face(B + k, A + k, B + k + 1);
        } else if (onAxis) {
          m.Face(A + k, A + k + 1, B + k);
        } else if (i % 2 == 1) {  // B starts half a step after A
          m.Face(A + k, A + k + 1, B + k);
          m.Face(B + k, A + k + 1, B + k + 1);
        } else {  // A starts half a step after B
          m.Face(A + k, A + k + 1, B + k + 1);
          m.Face(B + k, A + k, B + k + 1);
        }
      }
    }
    // The next segment joins to the outgoing ring, the second of the two at a sharp bend.
    lastRing = firstRing + (rings - 1) * count;
    lastOnAxis = onAxis;
    if (!last) walked += length[size_t(i)];
  }
  // Wrapping in u is needed because odd rings run past 1: with around = 4 their u goes from 0.0625
  // to 1.0625.
  return Finish(m, true, false);
}

namespace {

int32_t Splits() { return Scene.splits; }

// Points from a to b in `steps` steps, the first left out when the profile
// already ends there.
void Line(std::vector<ProfilePoint>& p, ProfilePoint a, ProfilePoint b, int32_t steps) {
  for (int32_t k = 0; k <= steps; ++k) {
    // The last point is b itself, not a computed value, so a following line that starts there
    // compares equal and drops its duplicate.
    ProfilePoint q = k == steps ? b : ProfilePoint{a.y + (b.y - a.y) * k / steps, a.r + (b.r - a.r) * k / steps};
    if (!p.empty() && p.back().y == q.y && p.back().r == q.r) continue;
    p.push_back(q);
  }
}

}  // namespace

int32_t MakeSphere() {
  int32_t s = Splits();
  std::vector<ProfilePoint> p;
  for (int32_t k = 0; k <= s; ++k) {
    double t = k * M_PI / s;
    // The poles are written out because sin(pi) is not exactly 0 in floating point, and
    // MakeRevolution tests the radius for exactly 0.
    p.push_back(k == 0 ? ProfilePoint{0.5, 0} : k == s ? ProfilePoint{-0.5, 0} : ProfilePoint{0.5 * std::cos(t), 0.5 * std::sin(t)});
  }
  return MakeRevolution(p, s, s, true);
}

int32_t MakeHemisphere() {
  // Half the splits, rounded up, cover the quarter circle: 5 splits give 3 steps.
  int32_t s = Splits(), steps = (s + 1) / 2;
  std::vector<ProfilePoint> p;
  for (int32_t k = 0; k <= steps; ++k) {
    double t = k * M_PI / 2 / steps;
    p.push_back(k == 0 ? ProfilePoint{0.5, 0} : k == steps ? ProfilePoint{0, 0.5} : ProfilePoint{0.5 * std::cos(t), 0.5 * std::sin(t)});
  }
  if (Scene.lower) p.push_back({0, 0});
  return MakeRevolution(p, s, s, false);
}

int32_t MakeCylinder() {
  int32_t s = Splits(), cap = s / 20 + 1, side = s / 8 + 1;
  std::vector<ProfilePoint> p;
  // The parts run from the top centre to the bottom centre; a part switched off leaves that end
  // open.
  if (Scene.upper) Line(p, {0.5, 0}, {0.5, 0.5}, cap);
  Line(p, {0.5, 0.5}, {-0.5, 0.5}, side);
  if (Scene.lower) Line(p, {-0.5, 0.5}, {-0.5, 0}, cap);
  return MakeRevolution(p, s, s, false);
}

int32_t MakeCone() {
  int32_t s = Splits(), cap = s / 20 + 1, side = s / 8 + 1;
  std::vector<ProfilePoint> p;
  Line(p, {0.5, 0}, {-0.5, 0.5}, side);
  if (Scene.lower) Line(p, {-0.5, 0.5}, {-0.5, 0}, cap);
  return MakeRevolution(p, s, s, false);
}

int32_t MakeTorus(double thickness) {
  int32_t s = Splits();
  double half = thickness / 2;
  // Written so that a NaN fails as well; such a thickness gives an empty object.
  if (!(half >= 0.0001) || !std::isfinite(half)) {
    int32_t id = CreateObject();
    CurrentObject = id;
    return id;
  }
  double extra = std::nearbyint(s / half * 0.1);
  // Thinner rings get more segments, up to 3 * s. With 20 splits and thickness 0.5, extra is 8 and
  // around is 28. The limit is applied before the cast, so a huge value cannot overflow.
  int32_t around = s + int32_t(extra < 2.0 * s ? extra : 2.0 * s);
  std::vector<ProfilePoint> p;
  for (int32_t k = 0; k <= 2 * s; ++k) {
    double t = k * M_PI / s;
    // The last point copies the first, so the profile counts as closed and the seam is smoothed.
    p.push_back(k == 2 * s ? p[0] : ProfilePoint{half * std::sin(t), 0.5 - half * std::cos(t)});
  }
  return MakeRevolution(p, s, around, true);
}

int32_t MakeDisc() {
  int32_t s = Splits();
  std::vector<ProfilePoint> p;
  Line(p, {0, 0}, {0, 0.5}, s / 16 + 1);
  int32_t id = MakeRevolution(p, s, s, false);
  Object3D* o = ObjectAt(id);
  // The revolution may have returned an empty object, which has no arrays to edit.
  if (!o || !o->positions) return id;
  for (int32_t i = 0; i < o->vertexCount; ++i) {
    float* v = &o->positions[i * 3];
    float x = v[0], z = v[2];
    // Lays the disc from the xz plane into the xy plane. Swapping two axes mirrors the mesh, so
    // its front turns to -z without any change to the faces.
    v[0] = x, v[1] = z, v[2] = 0;
    o->texCoords[i * 2] = x + 0.5f;
    o->texCoords[i * 2 + 1] = 0.5f - z;
    float* nv = &o->normals[i * 3];
    nv[0] = 0, nv[1] = 0, nv[2] = -1;
  }
  // The new coordinates lie between 0 and 1, so the wrapping set by the revolution is dropped.
  o->wrapU = 0;
  return id;
}

int32_t MakeRotary(std::string_view text) {
  std::vector<ProfilePoint> p;
  size_t at = 0;
  // At most 300 points are taken; later lines are ignored. A CR LF pair yields an empty line
  // between the two characters, which is skipped.
  while (at < text.size() && p.size() < 300) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    size_t first = line.find_first_not_of(" \t;");
    if (first == std::string_view::npos) continue;
    line.remove_prefix(first);
    // For the line "0.5; 0.25" the height is 0.5 and the radius 0.25. A line with one number has
    // radius 0 and so lies on the axis.
    size_t gap = line.find_first_of(" ;\t");
    double y = ParseNumber(line.substr(0, gap));
    double r = 0;
    if (gap != std::string_view::npos) {
      std::string_view rest = line.substr(gap);
      size_t next = rest.find_first_not_of(" \t;");
      if (next != std::string_view::npos) r = ParseNumber(rest.substr(next));
    }
    p.push_back({y, r});
  }
  return MakeRevolution(p, Splits(), Splits(), false);
}

}  // namespace tobik
