// Pictures read from data files (bitmaps of every depth, video frames, JPEG
// images) and written as 8-bit run-length-encoded bitmaps. The files and
// the indices they must read to are made by data/pictures/make_pictures.py
// from the rules, not by the runtime.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/bitmap_files.h"
#include "graphics/jpeg_images.h"
#include "graphics/palette.h"
#include "graphics/picture_files.h"
#include "graphics/true_colour.h"
#include "graphics/video_frames.h"
#include "system/file_names.h"
#include "system/files.h"
#include "test_support.h"

namespace tobik {
namespace {

const std::string kData = std::string(TOBIK_TEST_DIR) + "/unit/data/pictures/";

std::vector<uint8_t> Load(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  EXPECT_TRUE(f.good()) << path;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

uint32_t U32(const uint8_t* p) { return uint32_t(p[0] | p[1] << 8 | p[2] << 16) | uint32_t(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Drive P stands for the fixtures, drive W for a folder of written files.
class PictureFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildPaletteTables(); }
  void SetUp() override {
    SetDriveDirectory('P', kData);
    written_ = test::TempPath("pictures");
    std::string command = "mkdir -p " + written_, output;
    ASSERT_EQ(test::RunCommand(command, output), 0);
    SetDriveDirectory('W', written_);
    Files.fileError = false;
  }
  void TearDown() override {
    CloseFiles();
    SetInputName(Text());
    SetOutputName(Text());
    SetDriveDirectory('P', "");
    SetDriveDirectory('W', "");
    std::string output;
    test::RunCommand("rm -rf " + written_, output);
  }
  std::string written_;
};

void OpenInput(const std::string& name, int32_t at) {
  SetInputName(Text(name));
  Files.inputPos = at;
}

struct Read {
  std::string file;
  int32_t start;
  std::string indices;  // "-": the read fails
  int32_t width, height, end;
};

std::vector<Read> Reads() {
  std::ifstream f(kData + "reads.txt");
  std::vector<Read> reads;
  std::string line;
  while (std::getline(f, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    Read r;
    in >> r.file >> r.start >> r.indices >> r.width >> r.height >> r.end;
    reads.push_back(r);
  }
  return reads;
}

// The first pixel (storage order) that differs, or -1.
int64_t FirstDifference(const Picture& p, const std::vector<uint8_t>& expected) {
  if (size_t(p.PixelCount()) != expected.size()) return 0;
  for (size_t i = 0; i < expected.size(); ++i)
    if (p.Pixels()[i] != expected[i]) return int64_t(i);
  return -1;
}

TEST_F(PictureFiles, EveryFileOfTheCorpusReadsAsItsRulesSay) {
  std::vector<Read> reads = Reads();
  ASSERT_GT(reads.size(), 40u);
  CurrentFrameSize = FrameSize();
  std::string open;
  for (const Read& r : reads) {
    SCOPED_TRACE(r.file + " at " + std::to_string(r.start));
    if (r.file != open) OpenInput("P:\\" + r.file, r.start);
    open = r.file;
    Files.inputPos = r.start;
    Files.fileError = false;
    Picture p = ReadPictureFile();
    if (r.indices == "-") {
      EXPECT_TRUE(p.IsEmpty());
      EXPECT_TRUE(Files.fileError);
      EXPECT_EQ(Files.inputPos, r.start);
      continue;
    }
    EXPECT_FALSE(Files.fileError);
    EXPECT_EQ(Files.inputPos, r.end);
    ASSERT_EQ(p.Width(), r.width);
    ASSERT_EQ(p.Height(), r.height);
    int64_t at = FirstDifference(p, Load(kData + r.indices));
    EXPECT_EQ(at, -1) << "pixel " << at % r.width << ", storage row " << at / r.width << ": "
                      << int(p.Pixels()[at]) << " instead of " << int(Load(kData + r.indices)[size_t(at)]);
  }
}

TEST_F(PictureFiles, ASuccessfulReadLeavesTheErrorFlagAsItWas) {
  OpenInput("P:\\pair.bin", 0);
  Files.fileError = true;
  Picture p = ReadPictureFile();
  EXPECT_EQ(p.Width(), 7);
  EXPECT_TRUE(Files.fileError);
  EXPECT_EQ(Files.inputPos, 174);
}

TEST_F(PictureFiles, NoInputFileGivesTheEmptyPictureAndTheErrorFlag) {
  for (const char* name : {"", "P:\\no such file.bmp"}) {
    OpenInput(name, 12);
    Picture p = ReadPictureFile();
    EXPECT_TRUE(p.IsEmpty()) << name;
    EXPECT_TRUE(Files.fileError) << name;
    EXPECT_EQ(Files.inputPos, 12) << name;
    Files.fileError = false;
  }
}

// Every bitmap of the corpus cut short at every length is refused; each
// cut is a buffer of its own size, so a read past it is seen by the
// sanitizers.
TEST_F(PictureFiles, EveryCutOfEveryBitmapIsRefused) {
  for (const Read& r : Reads()) {
    if (r.indices == "-" || r.start != 0 || r.file.size() < 4 || r.file.substr(r.file.size() - 4) != ".bmp") continue;
    std::vector<uint8_t> whole = Load(kData + r.file);
    for (size_t n = 0; n < whole.size(); ++n) {
      std::vector<uint8_t> cut(whole.begin(), whole.begin() + ptrdiff_t(n));
      Picture p;
      ASSERT_FALSE(PictureOfBitmap(cut.data(), cut.size(), p)) << r.file << " cut to " << n;
    }
    Picture p;
    EXPECT_TRUE(PictureOfBitmap(whole.data(), whole.size(), p)) << r.file;
  }
}

TEST_F(PictureFiles, VideoFramesFollowTheCurrentFrameSize) {
  // Away from a RIFF header the frame size of the last video file holds.
  std::vector<uint8_t> movie = Load(kData + "movie.avi");
  std::vector<uint8_t> frame(movie.begin() + 354, movie.begin() + 454);  // junk, then the second frame
  CurrentFrameSize = FrameSize();
  MemorySource away(frame.data(), frame.size());
  Picture p;
  int64_t end = 0;
  // 384 x 288 frames: larger than these bytes, so not believed.
  EXPECT_FALSE(ReadVideoFrame(away, p, end));
  MemorySource whole(movie.data(), movie.size());
  ASSERT_TRUE(ReadVideoFrame(whole, p, end));
  EXPECT_EQ(CurrentFrameSize.width, 7);
  EXPECT_EQ(CurrentFrameSize.height, 5);
  ASSERT_TRUE(ReadVideoFrame(away, p, end));
  EXPECT_EQ(end, 100);
  EXPECT_EQ(FirstDifference(p, Load(kData + "movie_frame2.indices")), -1);
}

// ---------------------------------------------------------------- JPEG

struct Source {
  int32_t width = 0, height = 0, channels = 0;
  std::vector<uint8_t> pixels;  // top row first
};

Source ReadNetpbm(const std::string& path) {
  std::vector<uint8_t> bytes = Load(path);
  Source s;
  std::string head(bytes.begin(), bytes.begin() + std::min<ptrdiff_t>(64, ptrdiff_t(bytes.size())));
  std::istringstream in(head);
  std::string magic;
  int maxValue = 0;
  in >> magic >> s.width >> s.height >> maxValue;
  s.channels = magic == "P5" ? 1 : 3;
  size_t data = size_t(in.tellg()) + 1;
  s.pixels.assign(bytes.begin() + ptrdiff_t(data), bytes.end());
  EXPECT_EQ(s.pixels.size(), size_t(s.width) * size_t(s.height) * size_t(s.channels)) << path;
  return s;
}

// Smooth sources at quality 100: every channel of every pixel decodes
// within this of its source, in every subsampling (at most 6 seen, with 2
// to spare for other versions of the library); swapped channels, flipped
// rows or chroma put in the wrong place are off by far more.
constexpr int kJpegChannelError = 8;

std::vector<std::pair<std::string, std::string>> Jpegs() {
  std::ifstream f(kData + "jpegs.txt");
  std::vector<std::pair<std::string, std::string>> list;
  std::string line;
  while (std::getline(f, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::string jpeg, source;
    in >> jpeg >> source;
    list.emplace_back(jpeg, source);
  }
  return list;
}

TEST_F(PictureFiles, JpegImagesDecodeCloseToTheirSources) {
  auto list = Jpegs();
  ASSERT_GE(list.size(), 16u);
  for (const auto& [name, sourceName] : list) {
    SCOPED_TRACE(name);
    std::vector<uint8_t> bytes = Load(kData + name);
    Source s = ReadNetpbm(kData + sourceName);
    BgrImage image;
    size_t end = 0;
    ASSERT_TRUE(DecodeJpeg(bytes.data(), bytes.size(), image, end));
    EXPECT_EQ(end, bytes.size());
    ASSERT_EQ(image.width, s.width);
    ASSERT_EQ(image.height, s.height);
    int worst = 0;
    for (int32_t y = 0; y < s.height; ++y)
      for (int32_t x = 0; x < s.width; ++x) {
        // The image keeps rows bottom first, blue first.
        const uint8_t* got = &image.bgr[(size_t(s.height - 1 - y) * size_t(s.width) + size_t(x)) * 3];
        const uint8_t* want = &s.pixels[(size_t(y) * size_t(s.width) + size_t(x)) * size_t(s.channels)];
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(got[2 - c] - want[s.channels == 1 ? 0 : c]));
      }
    EXPECT_LE(worst, kJpegChannelError);

    // Through the data file: the same image diffused to the palette, and
    // the position after its end marker.
    OpenInput("P:\\" + name, 0);
    Picture p = ReadPictureFile();
    EXPECT_FALSE(Files.fileError);
    EXPECT_EQ(Files.inputPos, int32_t(bytes.size()));
    Picture expected = PictureOfBgr(image);
    ASSERT_EQ(p.Width(), s.width);
    ASSERT_EQ(p.Height(), s.height);
    EXPECT_EQ(std::memcmp(p.Pixels(), expected.Pixels(), size_t(p.PixelCount())), 0);
  }
}

TEST_F(PictureFiles, AJpegImageEndsAtItsEndMarker) {
  std::vector<uint8_t> jpeg = Load(kData + "jpeg_420_33x17.jpg"), bitmap = Load(kData + "plain24_7x5.bmp");
  std::vector<uint8_t> both = jpeg;
  both.insert(both.end(), bitmap.begin(), bitmap.end());
  test::WriteBytes(written_ + "/both.bin", both);
  OpenInput("W:\\both.bin", 0);
  Picture first = ReadPictureFile();
  EXPECT_EQ(first.Width(), 33);
  EXPECT_EQ(Files.inputPos, int32_t(jpeg.size()));
  Picture second = ReadPictureFile();
  EXPECT_EQ(FirstDifference(second, Load(kData + "plain24_7x5.indices")), -1);
  EXPECT_EQ(Files.inputPos, int32_t(both.size()));
  EXPECT_FALSE(Files.fileError);
}

// Offsets of the frame header's height and width in a baseline JPEG.
size_t FrameHeader(const std::vector<uint8_t>& jpeg) {
  for (size_t i = 2; i + 9 < jpeg.size();) {
    if (jpeg[i] != 0xFF) return 0;
    uint8_t marker = jpeg[i + 1];
    if (marker == 0xC0 || marker == 0xC2) return i + 5;
    i += 2 + size_t(jpeg[i + 2] << 8 | jpeg[i + 3]);
  }
  return 0;
}

TEST_F(PictureFiles, DamagedJpegImagesAreRefusedWithoutHarm) {
  std::vector<uint8_t> good = Load(kData + "jpeg_444_101x67.jpg");
  size_t frame = FrameHeader(good);
  ASSERT_GT(frame, 0u);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  for (size_t n : {size_t(2), size_t(20), frame + 2, good.size() / 2, good.size() - 2})
    cases.push_back({"cut off", std::vector<uint8_t>(good.begin(), good.begin() + ptrdiff_t(n))});
  // 30000 x 30000 pixels claimed by a few kilobytes: refused before the
  // library allocates for them.
  std::vector<uint8_t> huge = good;
  huge[frame] = huge[frame + 2] = 30000 >> 8;
  huge[frame + 1] = huge[frame + 3] = 30000 & 0xFF;
  cases.push_back({"huge", huge});
  std::vector<uint8_t> zero = good;
  zero[frame + 2] = zero[frame + 3] = 0;
  cases.push_back({"no width", zero});
  std::vector<uint8_t> precision = good;
  precision[frame - 1] = 12;
  cases.push_back({"12-bit samples", precision});
  std::vector<uint8_t> components = good;
  components[frame + 4] = 0;
  cases.push_back({"no components", components});
  cases.push_back({"no image", {0xFF, 0xD8, 0xFF, 0xD9}});
  for (const Case& c : cases) {
    BgrImage image;
    size_t end = 0;
    EXPECT_FALSE(DecodeJpeg(c.bytes.data(), c.bytes.size(), image, end)) << c.what;
    EXPECT_EQ(image.bgr, nullptr) << c.what;
    test::WriteBytes(written_ + "/damaged.jpg", c.bytes);
    OpenInput("W:\\damaged.jpg", 0);
    EXPECT_TRUE(ReadPictureFile().IsEmpty()) << c.what;
    EXPECT_TRUE(Files.fileError) << c.what;
    EXPECT_EQ(Files.inputPos, 0) << c.what;
    Files.fileError = false;
  }
  // Scrambled coded data decodes to something or is refused, never worse.
  for (size_t at = good.size() / 3; at < good.size() - 2; at += 97) {
    std::vector<uint8_t> scrambled = good;
    scrambled[at] ^= 0x5A;
    BgrImage image;
    size_t end = 0;
    DecodeJpeg(scrambled.data(), scrambled.size(), image, end);
  }
}

// ---------------------------------------------------------------- writing

// A plain decoder of what the writer must produce: each row's codes
// (encoded runs, absolute runs of 3 or more padded to a word) make exactly
// `width` pixels and end with end-of-line; end-of-bitmap ends the data.
bool DecodeWritten(const uint8_t* p, size_t n, int32_t width, int32_t height, std::vector<uint8_t>& out,
                   std::string& why) {
  out.clear();
  size_t i = 0;
  for (int32_t y = 0; y < height; ++y) {
    size_t rowStart = out.size();
    for (;;) {
      if (i + 2 > n) return why = "data ends in row " + std::to_string(y), false;
      uint8_t a = p[i], b = p[i + 1];
      i += 2;
      if (a > 0) {
        out.insert(out.end(), a, b);
      } else if (b == 0) {
        break;
      } else if (b < 3) {
        return why = "escape " + std::to_string(b) + " in row " + std::to_string(y), false;
      } else {
        if (i + b > n) return why = "absolute run cut off", false;
        out.insert(out.end(), p + i, p + i + b);
        i += b + (b & 1);
      }
    }
    if (out.size() - rowStart != size_t(width))
      return why = "row " + std::to_string(y) + " has " + std::to_string(out.size() - rowStart) + " pixels", false;
  }
  if (i + 2 != n || p[i] != 0 || p[i + 1] != 1) return why = "no end-of-bitmap at the end", false;
  return true;
}

struct WriteCase {
  const char* what;
  int32_t width, height;
  uint8_t (*pixel)(int32_t x, int32_t y);
};

const WriteCase kWriteCases[] = {
    {"one pixel", 1, 1, [](int32_t, int32_t) -> uint8_t { return 57; }},
    {"two pixels", 2, 3, [](int32_t x, int32_t y) -> uint8_t { return uint8_t(x + y); }},
    {"odd width", 7, 5, [](int32_t x, int32_t y) -> uint8_t { return uint8_t((x * 31 + y * 7) % 224); }},
    {"long runs", 600, 3, [](int32_t x, int32_t y) -> uint8_t { return uint8_t(x < 530 ? 100 + y : 2); }},
    {"every index", 224, 2, [](int32_t x, int32_t y) -> uint8_t { return uint8_t(y ? 223 - x : x); }},
    {"pairs", 33, 4, [](int32_t x, int32_t y) -> uint8_t { return uint8_t(x / 2 % 3 + y); }},
    {"runs of two and three", 41, 2, [](int32_t x, int32_t) -> uint8_t { return uint8_t(x % 5 < 2 ? 9 : x / 5); }},
    {"transparent and shadow", 9, 9, [](int32_t x, int32_t y) -> uint8_t { return uint8_t((x * y) % 3); }},
};

Picture PictureOf(const WriteCase& c) {
  Picture p = Picture::New(c.width, c.height);
  uint8_t* px = p.MutablePixels();
  for (int32_t y = 0; y < c.height; ++y)
    for (int32_t x = 0; x < c.width; ++x) px[y * c.width + x] = c.pixel(x, y);
  return p;
}

TEST_F(PictureFiles, WrittenBitmapsHaveTheirHeadersPaletteAndValidRuns) {
  for (const WriteCase& c : kWriteCases) {
    SCOPED_TRACE(c.what);
    Picture p = PictureOf(c);
    std::vector<uint8_t> f = BitmapFileOf(p);
    ASSERT_GT(f.size(), 950u);
    const uint8_t* h = f.data();
    EXPECT_EQ(h[0], 'B');
    EXPECT_EQ(h[1], 'M');
    EXPECT_EQ(U32(h + 2), f.size());
    EXPECT_EQ(U32(h + 6), 0u);
    EXPECT_EQ(U32(h + 10), 950u);
    const uint8_t* info = h + 14;
    EXPECT_EQ(U32(info), 40u);
    EXPECT_EQ(U32(info + 4), uint32_t(c.width));
    EXPECT_EQ(U32(info + 8), uint32_t(c.height));
    EXPECT_EQ(U16(info + 12), 1);
    EXPECT_EQ(U16(info + 14), 8);
    EXPECT_EQ(U32(info + 16), 1u);
    EXPECT_EQ(U32(info + 20), f.size() - 950);
    EXPECT_EQ(U32(info + 24), 5906u);
    EXPECT_EQ(U32(info + 28), 5906u);
    EXPECT_EQ(U32(info + 32), 224u);
    EXPECT_EQ(U32(info + 36), 224u);
    for (int i = 0; i < 224; ++i) {
      const uint8_t* q = info + 40 + 4 * i;
      EXPECT_EQ(q[0], StandardPalette[i].b);
      EXPECT_EQ(q[1], StandardPalette[i].g);
      EXPECT_EQ(q[2], StandardPalette[i].r);
      EXPECT_EQ(q[3], 0);
    }
    std::vector<uint8_t> decoded;
    std::string why;
    ASSERT_TRUE(DecodeWritten(f.data() + 950, f.size() - 950, c.width, c.height, decoded, why)) << why;
    EXPECT_EQ(std::memcmp(decoded.data(), p.Pixels(), decoded.size()), 0);
  }
}

TEST_F(PictureFiles, RunsAreCompact) {
  // 530 repeats take three encoded runs; 70 more one; each row its end.
  Picture longRuns = PictureOf(kWriteCases[3]);
  EXPECT_EQ(BitmapFileOf(longRuns).size(), 950u + 3 * (4 * 2 + 2) + 2);
  // 224 different indices: one absolute run of 224 per row.
  Picture every = PictureOf(kWriteCases[4]);
  EXPECT_EQ(BitmapFileOf(every).size(), 950u + 2 * (2 + 224 + 2) + 2);
}

TEST_F(PictureFiles, WrittenPicturesReadBackTheSame) {
  std::vector<int32_t> ends;
  SetOutputName(Text("W:\\written.bmp"));
  for (const WriteCase& c : kWriteCases) {
    WritePictureFile(PictureOf(c));
    ends.push_back(Files.outputPos);
  }
  EXPECT_FALSE(Files.fileError);
  CloseFiles();
  OpenInput("W:\\written.bmp", 0);
  for (size_t k = 0; k < std::size(kWriteCases); ++k) {
    SCOPED_TRACE(kWriteCases[k].what);
    Picture expected = PictureOf(kWriteCases[k]);
    Picture p = ReadPictureFile();
    ASSERT_EQ(p.Width(), expected.Width());
    ASSERT_EQ(p.Height(), expected.Height());
    EXPECT_EQ(std::memcmp(p.Pixels(), expected.Pixels(), size_t(p.PixelCount())), 0);
    EXPECT_EQ(Files.inputPos, ends[k]);
  }
  EXPECT_FALSE(Files.fileError);
}

}  // namespace
}  // namespace tobik

namespace tobik {
namespace {

// The tools' import and the runtime's reader are one decoder: every
// bitmap of the corpus is taken or refused by both, at the same size. A
// file of its own is all its bytes, whatever its size field says, so the
// reader is given the file with that field set right.
TEST(BitmapImport, TakesAndRefusesWhatTheReaderDoes) {
  BuildPaletteTables();
  int taken = 0, refused = 0;
  for (const Read& r : Reads()) {
    if (r.file.size() < 4 || r.file.compare(r.file.size() - 4, 4, ".bmp") != 0 || r.start != 0) continue;
    SCOPED_TRACE(r.file);
    std::vector<uint8_t> bytes = Load(kData + r.file);
    Picture picture;
    RgbaImage image;
    std::string error;
    bool imported = RgbaOfBitmap(bytes.data(), bytes.size(), image, error);
    if (bytes.size() >= 6)
      for (int i = 0; i < 4; ++i) bytes[size_t(2 + i)] = uint8_t(bytes.size() >> (8 * i));
    bool read = PictureOfBitmap(bytes.data(), bytes.size(), picture);
    EXPECT_EQ(read, imported) << error;
    if (read && imported) {
      EXPECT_EQ(image.width, picture.Width());
      EXPECT_EQ(image.height, picture.Height());
    }
    (read ? taken : refused)++;
  }
  EXPECT_GT(taken, 5);
  EXPECT_GT(refused, 3);
}

// Bitmaps written here byte by byte; colours from the rules: table
// entries as they are, 5- and 6-bit fields widened by repeating their
// bits, what runs skip left clear.
std::vector<uint8_t> BitmapBytes(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                                 const std::vector<uint32_t>& table, const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> f(54);
  uint32_t offset = uint32_t(54 + 4 * table.size());
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  f[0] = 'B', f[1] = 'M';
  put32(2, 0);  // writers often leave the size 0
  put32(10, offset);
  put32(14, 40);
  put32(18, uint32_t(width));
  put32(22, uint32_t(height));
  f[26] = 1;
  f[28] = uint8_t(bits);
  put32(30, compression);
  put32(46, uint32_t(compression == 3 ? 0 : table.size()));
  for (uint32_t t : table) {
    f.resize(f.size() + 4);
    put32(f.size() - 4, t);
  }
  f.insert(f.end(), pixels.begin(), pixels.end());
  return f;
}

TEST(BitmapImport, ColoursByTheRules) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    std::string rgba;  // rows top first, "RRGGBBAA" per pixel
  } cases[] = {
      {"1 bit, bottom row first",
       BitmapBytes(2, 2, 1, 0, {0x000000, 0x00FF8000}, {0x40, 0, 0, 0, 0x80, 0, 0, 0}),
       "ff8000ff000000ff 000000ffff8000ff"},
      {"4-bit runs with a skip",
       BitmapBytes(3, 2, 4, 2, {0x102030, 0x405060}, {2, 0x01, 0, 0, 0, 2, 1, 0, 1, 0x10, 0, 1}),
       "00000000405060ff00000000 102030ff405060ff00000000"},
      {"16 bits 5-6-5 in masks, top row first",
       BitmapBytes(1, -1, 16, 3, {0xF800, 0x07E0, 0x001F}, {0x23, 0x80, 0, 0}), "840418ff"},
      {"24 bits", BitmapBytes(1, 1, 24, 0, {}, {0x01, 0x02, 0x03, 0}), "030201ff"},
  };
  for (const Case& c : cases) {
    RgbaImage image;
    std::string error;
    ASSERT_TRUE(RgbaOfBitmap(c.file.data(), c.file.size(), image, error)) << c.what << ": " << error;
    std::string got;
    char hex[3];
    for (size_t i = 0; i < image.rgba.size(); ++i) {
      if (i > 0 && i % (size_t(image.width) * 4) == 0) got += ' ';
      std::snprintf(hex, sizeof hex, "%02x", image.rgba[i]);
      got += hex;
    }
    EXPECT_EQ(got, c.rgba) << c.what;
  }
}

}  // namespace
}  // namespace tobik
