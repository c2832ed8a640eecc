// The elements that load X files: from the content of a text, and from a
// file whose textures are looked for in its folder.
#include "d3/element_helpers.h"
#include "d3/objects.h"
#include "d3/xfile.h"
#include "engine/element_ids.h"
#include "platform/platform_files.h"
#include "system/file_names.h"
#include "system/files.h"

namespace tobik {

namespace {

// Shorter content holds no data object.
constexpr size_t kShortestModel = 11;
// Model files larger than this are not read.
constexpr uint64_t kModelFileLimit = 1u << 30;

double Empty() {
  CurrentObject = CreateObject();
  return CurrentObject;
}

double ExecMeshText() {
  Text content = ReadTextOperand();
  std::string_view bytes = content.View();
  if (bytes.size() < kShortestModel) return Empty();
  return LoadXModel(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "");
}

double ExecMeshFile() {
  Text name = ReadTextOperand();
  std::vector<uint8_t> bytes;
  std::string error;
  if (!PlatformReadWholeFile(ResolveFileName(name), bytes, error, kModelFileLimit) ||
      bytes.size() < kShortestModel) {
    Files.fileError = true;
    return Empty();
  }
  std::string_view path = name.View();
  size_t slash = path.find_last_of("\\/");
  std::string_view folder = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
  return LoadXModel(bytes.data(), bytes.size(), folder);
}

const ElementRow kXFileElements[] = {
    {.id = kD3dMeshText, .kind = Kind::Number, .shape = Shape::Positional, .fn = AsAny(ExecMeshText),
     .operands = kTextOperand3d, .meaning = "a new object tree from X file content held in a text; its id"},
    {.id = kD3dMeshFile, .kind = Kind::Number, .shape = Shape::Positional, .fn = AsAny(ExecMeshFile),
     .operands = kTextOperand3d,
     .meaning = "a new object tree from an X file, textures from its folder; its id (an empty object when "
                "the file cannot be read)"},
};

}  // namespace

void RegisterXFileElements() { RegisterElements(kXFileElements); }

}  // namespace tobik
