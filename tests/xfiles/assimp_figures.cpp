// The figures of an X file as assimp's importer reads it: triangles, the
// bounds of every vertex in world space, and each material that a mesh
// uses (face colour, power, specular, emissive, texture), one a line,
// sorted. Printed the way the runtime's tests print their own.
//   assimp_figures FILE
#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <set>
#include <string>

namespace {

double lo[3] = {DBL_MAX, DBL_MAX, DBL_MAX}, hi[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
long triangles = 0;

void Walk(const aiScene* scene, const aiNode* node, const aiMatrix4x4& parent) {
  aiMatrix4x4 world = parent * node->mTransformation;
  for (unsigned i = 0; i < node->mNumMeshes; ++i) {
    const aiMesh* mesh = scene->mMeshes[node->mMeshes[i]];
    for (unsigned f = 0; f < mesh->mNumFaces; ++f)
      if (mesh->mFaces[f].mNumIndices >= 3) triangles += mesh->mFaces[f].mNumIndices - 2;
    for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
      aiVector3D p = world * mesh->mVertices[v];
      // The importer turns the file's left-handed coordinates right-handed
      // by negating z; mirrored back to compare with the file.
      double c[3] = {p.x, p.y, -p.z};
      for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], c[k]), hi[k] = std::max(hi[k], c[k]);
    }
  }
  for (unsigned i = 0; i < node->mNumChildren; ++i) Walk(scene, node->mChildren[i], world);
}

std::string Number(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.3f", v + 0.0);
  std::string s = b;
  return s == "-0.000" ? "0.000" : s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(argv[1], 0);
  if (!scene || !scene->mRootNode) {
    std::fprintf(stderr, "assimp: %s\n", importer.GetErrorString());
    return 1;
  }
  Walk(scene, scene->mRootNode, aiMatrix4x4());
  std::set<std::string> materials;
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
    const aiMaterial* mat = scene->mMaterials[scene->mMeshes[m]->mMaterialIndex];
    aiColor4D diffuse(0, 0, 0, 1);
    aiColor3D specular, emissive;
    float power = 0;
    mat->Get(AI_MATKEY_COLOR_DIFFUSE, diffuse);
    mat->Get(AI_MATKEY_COLOR_SPECULAR, specular);
    mat->Get(AI_MATKEY_COLOR_EMISSIVE, emissive);
    mat->Get(AI_MATKEY_SHININESS, power);
    aiString texture;
    std::string name = mat->GetTexture(aiTextureType_DIFFUSE, 0, &texture) == AI_SUCCESS ? texture.C_Str() : "-";
    double values[11] = {diffuse.r, diffuse.g, diffuse.b, diffuse.a, power, specular.r, specular.g, specular.b,
                         emissive.r, emissive.g, emissive.b};
    std::string line = "material";
    for (double v : values) line += " " + Number(v);
    materials.insert(line + " texture " + name);
  }
  std::printf("triangles %ld\nbounds", triangles);
  for (double v : lo) std::printf(" %s", Number(v).c_str());
  for (double v : hi) std::printf(" %s", Number(v).c_str());
  std::printf("\n");
  for (const std::string& line : materials) std::printf("%s\n", line.c_str());
  return 0;
}
