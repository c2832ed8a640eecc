// A tree of 10,000 objects (eight children each) built and updated once
// per frame: the scene's own table, transforms and world update against
// the same matrix work written plainly with GLM (a vector of nodes, local =
// T * Rz * Ry * Rx * S, world = parent world * local). Prints the best
// microseconds of each and the ratios. Usage: bench_scene3d [FRAMES]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "d3/objects.h"
#include "host/startup.h"

using namespace tobik;

namespace {

constexpr int kObjects = 10000;

double Us(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

// The transform values of object i in frame f.
struct Values {
  double scale[3], angle[3], trans[3];
};
Values ValuesOf(int i, int f) {
  double a = i * 0.001 + f * 0.01;
  return {{1 + (i % 3) * 0.5, 1, 1 + (i % 5) * 0.25}, {a, a * 2, a * 0.5}, {double(i % 7), double(i % 11), -double(i % 13)}};
}
int ParentOf(int i) { return i == 0 ? -1 : (i - 1) / 8; }

// The scene: objects in the table, linked below their parents.
std::vector<int32_t> ids(kObjects);

void SceneBuild(int frame) {
  for (int i = 0; i < kObjects; ++i) {
    int32_t id = CreateObject();
    ids[size_t(i)] = id;
    Object3D& o = Objects.objects[id];
    Values v = ValuesOf(i, frame);
    for (int a = 0; a < 3; ++a) {
      SetScale(o, a, v.scale[a]);
      SetAngle(o, a, v.angle[a]);
      SetTranslation(o, a, v.trans[a]);
    }
    if (i > 0) Link(ids[size_t(ParentOf(i))], id);
  }
  UpdateWorld();
}
void SceneUpdate(int frame) {
  for (int i = 0; i < kObjects; ++i) {
    Values v = ValuesOf(i, frame);
    Object3D& o = Objects.objects[ids[size_t(i)]];
    for (int a = 0; a < 3; ++a) SetAngle(o, a, v.angle[a]);
  }
  UpdateWorld();
}
void SceneDelete() { DeleteObject(ids[0]); }

// The peer.
struct Node {
  glm::vec3 scale, angle, trans;
  int parent;
  glm::mat4 local, world;
};
std::vector<Node> nodes;

glm::mat4 Local(const Node& n) {
  glm::mat4 m = glm::translate(glm::mat4(1), n.trans);
  m = glm::rotate(m, n.angle.z, glm::vec3(0, 0, 1));
  m = glm::rotate(m, n.angle.y, glm::vec3(0, 1, 0));
  m = glm::rotate(m, n.angle.x, glm::vec3(1, 0, 0));
  return glm::scale(m, n.scale);
}
void PeerWorld() {
  for (Node& n : nodes) {
    n.local = Local(n);
    n.world = n.parent < 0 ? n.local : nodes[size_t(n.parent)].world * n.local;
  }
}
void PeerBuild(int frame) {
  for (int i = 0; i < kObjects; ++i) {
    Values v = ValuesOf(i, frame);
    Node n;
    n.scale = glm::vec3(v.scale[0], v.scale[1], v.scale[2]);
    n.angle = glm::vec3(v.angle[0], v.angle[1], v.angle[2]);
    n.trans = glm::vec3(v.trans[0], v.trans[1], v.trans[2]);
    n.parent = ParentOf(i);
    nodes.push_back(n);
  }
  PeerWorld();
}
void PeerUpdate(int frame) {
  for (int i = 0; i < kObjects; ++i) {
    Values v = ValuesOf(i, frame);
    nodes[size_t(i)].angle = glm::vec3(v.angle[0], v.angle[1], v.angle[2]);
  }
  PeerWorld();
}

}  // namespace

int main(int argc, char** argv) {
  int frames = argc > 1 ? std::atoi(argv[1]) : 50;
  StartHeadlessRuntimeOnce();
  double best[4] = {1e18, 1e18, 1e18, 1e18};
  float check = 0, peerCheck = 0;
  for (int f = 0; f < frames; ++f) {
    // Interleaved, so that the machine's load falls on both alike.
    auto t0 = std::chrono::steady_clock::now();
    SceneBuild(f);
    best[0] = std::min(best[0], Us(t0));
    t0 = std::chrono::steady_clock::now();
    SceneUpdate(f + 1);
    best[1] = std::min(best[1], Us(t0));
    check += Objects.objects[ids[kObjects - 1]].world[12];
    SceneDelete();
    t0 = std::chrono::steady_clock::now();
    PeerBuild(f);
    best[2] = std::min(best[2], Us(t0));
    t0 = std::chrono::steady_clock::now();
    PeerUpdate(f + 1);
    best[3] = std::min(best[3], Us(t0));
    peerCheck += nodes.back().world[3][0];
    nodes.clear();
    nodes.shrink_to_fit();
  }
  // The same world positions, or the comparison means nothing.
  if (std::fabs(check - peerCheck) > 1e-2f * (1 + std::fabs(peerCheck))) {
    std::fprintf(stderr, "positions differ: %g against %g\n", check, peerCheck);
    return 1;
  }
  std::printf("%.0f %.0f %.0f %.0f\n", best[0], best[1], best[2], best[3]);
  return 0;
}
