// The picture elements: pictures from icons and maps, their sizes,
// mirrored, masked, resized, brightened and rotated. The windows' pictures
// give the empty picture until windows exist; the field's picture belongs
// to the field's module.
#include "engine/element_ids.h"
#include "engine/element_registry.h"
#include "engine/operands.h"
#include "engine/value_kind_table.h"
#include "graphics/picture.h"
#include "graphics/picture_files.h"
#include "graphics/picture_transforms.h"

namespace tobik {

namespace {

// Runs the next operand into a fresh value of the wanted type. The Exec functions call this and
// the other readers in the order of their operand lists, so changing one means changing the other.
template <typename V>
V Read() {
  V v;
  RunValue(v);
  return v;
}


// Pixels to squares of 32, keeping fractions: a picture 48 pixels wide gives 1.5.
double ExecPictureWidth() { return Read<Picture>().Width() / 32.0; }
double ExecPictureHeight() { return Read<Picture>().Height() / 32.0; }

// The operand goes into the result first and is then mirrored there, so no second picture variable
// is needed.
void ExecMirror(Picture& out) {
  out = Read<Picture>();
  MirrorHorizontally(out);
}
void ExecFlip(Picture& out) {
  out = Read<Picture>();
  MirrorVertically(out);
}

void ExecResize(Picture& out) {
  Picture p = Read<Picture>();
  // Declarators are initialised from left to right, so width is read before height. As arguments
  // of the ResizePicture call the two reads could run in either order.
  int32_t w = ReadPixelsOperand(), h = ReadPixelsOperand();
  bool smooth = RunLogical(), dither = RunLogical();
  out = ResizePicture(p, w, h, smooth, dither);
}

void ExecBrighten(Picture& out) {
  Picture p = Read<Picture>();
  double f = RunNumber();
  // The flag can be read inside the call because it is the only read left; the picture and factor
  // were taken by earlier statements.
  out = BrightenPicture(p, f, RunLogical());
}

// Angle, smooth and dither are each read into a variable before the call, which fixes their order.
void ExecRotate(Picture& out) {
  Picture p = Read<Picture>();
  double angle = RunNumber();
  bool smooth = RunLogical(), dither = RunLogical();
  out = RotatePicture(p, angle, smooth, dither);
}

// When reading fails, the result is the empty picture that ReadPictureFile returns.
void ExecReadPicture(Picture& out) { out = ReadPictureFile(); }
void ExecWritePicture() { WritePictureFile(Read<Picture>()); }

void ExecMapPicture(Picture& out) { out = PictureFromMap(Read<Map>()); }
void ExecIconPicture(Picture& out) { out = PictureFromIcon(Read<Icon>()); }

// Both operands are pictures, so swapped reads would still compile but exchange picture and mask.
// Reading the first into a variable prevents that.
void ExecMask(Picture& out) {
  Picture p = Read<Picture>();
  out = MaskPicture(p, Read<Picture>());
}

// A size left out counts as missing: far beyond any picture.
constexpr double kMissingSize = 1e9;

// Shared by the rows that take a single picture: mirror, flip, width, height and the write
// command.
constexpr Operand kPictureOperand[] = {{Kind::Picture}};
// The order is that of the reads in ExecResize. Either size may be left out, and then the fallback
// stands in for it.
constexpr Operand kResize[] = {{Kind::Picture},
                               {.kind = Kind::Number, .fallback = kMissingSize},
                               {.kind = Kind::Number, .fallback = kMissingSize},
                               {Kind::Logical},
                               {Kind::Logical}};
constexpr Operand kBrighten[] = {{Kind::Picture}, {Kind::Number}, {Kind::Logical}};
constexpr Operand kRotate[] = {{Kind::Picture}, {Kind::Number}, {Kind::Logical}, {Kind::Logical}};
constexpr Operand kMapOperand[] = {{Kind::Map}};
constexpr Operand kIconOperand[] = {{Kind::Icon}};
constexpr Operand kTwoPictures[] = {{Kind::Picture}, {Kind::Picture}};

// For rows whose function fills a Picture passed by reference. The width and height functions
// return a double and the write command returns nothing, so those rows are written out in full.
#define PICTURE_OF(ID, FN, OPERANDS, MEANING) \
  ElementRow { .id = ID, .kind = Kind::Picture, .shape = Shape::Positional, .fn = AsAny(FN), .operands = OPERANDS, .meaning = MEANING }

// The id kPictureFile stands here twice: as a plain picture value it reads from the input file,
// and as a command with an operand it writes to the output file. Kind and shape tell the two rows
// apart.
const ElementRow kPictureElements[] = {
    PICTURE_OF(kMirrorPicture, ExecMirror, kPictureOperand, "the picture mirrored left to right"),
    PICTURE_OF(kFlipPicture, ExecFlip, kPictureOperand, "the picture mirrored top to bottom"),
    PICTURE_OF(kResizePicture, ExecResize, kResize, "the picture resized: width, height, smooth, dither"),
    PICTURE_OF(kBrightenPicture, ExecBrighten, kBrighten, "the picture's colours times a factor: factor, smooth"),
    PICTURE_OF(kRotatePicture, ExecRotate, kRotate, "the picture rotated: angle, smooth, dither"),
    PICTURE_OF(kMapPicture, ExecMapPicture, kMapOperand, "the picture of a map"),
    PICTURE_OF(kIconPicture, ExecIconPicture, kIconOperand, "the picture of an icon"),
    PICTURE_OF(kMaskPicture, ExecMask, kTwoPictures, "the picture cleared where the mask is transparent"),
    {.id = kPictureFile, .kind = Kind::Picture, .shape = Shape::Plain, .fn = AsAny(ExecReadPicture),
     .meaning = "a picture read from the input file: a bitmap, a video frame or a JPEG image"},
    {.id = kPictureFile, .kind = Kind::Command, .shape = Shape::Operand, .fn = AsAny(ExecWritePicture),
     .operands = kPictureOperand, .meaning = "write the picture to the output file as a bitmap"},
    {.id = kPictureWidth, .kind = Kind::Number, .shape = Shape::Positional, .fn = AsAny(ExecPictureWidth),
     .operands = kPictureOperand, .meaning = "width of a picture in squares"},
    {.id = kPictureHeight, .kind = Kind::Number, .shape = Shape::Positional, .fn = AsAny(ExecPictureHeight),
     .operands = kPictureOperand, .meaning = "height of a picture in squares"},
};

}  // namespace

void RegisterPictureElements() { RegisterElements(kPictureElements); }

}  // namespace tobik
