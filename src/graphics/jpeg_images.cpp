#include "graphics/jpeg_images.h"

// jpeglib.h needs FILE and size_t declared before it.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>

#include "platform/common/lazy_library.h"

namespace tobik {

namespace {

// A Huffman-coded image spends at least one bit on every 8 x 8 block of
// its largest component (the code of the block's first coefficient), and a
// sequential one at least one more (an end of block, or the codes of its
// coefficients). So a byte of its scans stands for 512 pixels at most, 256
// in a sequential image; comments and other segments count for nothing. A
// larger claim is refused before the library allocates anything for it.
// (Arithmetic coding can pack a flat image tighter; such images beyond the
// progressive bound are refused too.)
constexpr int64_t kPixelsPerByte = 512;
constexpr int64_t kSequentialPixelsPerByte = 256;
constexpr size_t kChunk = 65536;
// What the library may hold besides its strips: the whole-image
// coefficients of a progressive image (128 bytes a block of each
// component). An image that needs more is refused.
constexpr long kWorkingMemory = 256L << 20;
// Each scan of a progressive image is a pass over all its blocks; real
// images have about ten.
constexpr int kMostScans = 500;

// The coded data of an image: the bytes of its scans, without markers,
// headers, comments or application segments, and how many scans it has.
struct CodedData {
  int64_t bytes = 0;
  int scans = 0;
};

// Walks the markers of the image at the start of the source up to its end
// marker (or the end of the source).
CodedData CountCodedData(ByteSource& source) {
  CodedData coded;
  int64_t size = source.Size(), at = 2, bufferAt = 0;
  std::vector<uint8_t> buffer;
  const uint8_t* whole = source.Contiguous();
  auto byteAt = [&](int64_t i, uint8_t& b) {
    if (whole) {
      if (i >= size) return false;
      b = whole[i];
      return true;
    }
    if (i < bufferAt || i >= bufferAt + int64_t(buffer.size())) {
      if (i >= size) return false;
      size_t n = size_t(std::min<int64_t>(int64_t(kChunk), size - i));
      buffer.resize(n);
      if (!source.ReadAt(i, buffer.data(), n)) return false;
      bufferAt = i;
    }
    b = buffer[size_t(i - bufferAt)];
    return true;
  };
  uint8_t b = 0, m = 0;
  bool inScan = false;
  while (byteAt(at, b)) {
    if (b != 0xFF) {
      // In memory, a run of data bytes up to the next marker at once.
      int64_t next = at + 1;
      if (whole) {
        const void* marker = std::memchr(whole + at, 0xFF, size_t(size - at));
        next = marker ? static_cast<const uint8_t*>(marker) - whole : size;
      }
      if (inScan) coded.bytes += next - at;
      at = next;
      continue;
    }
    if (!byteAt(at + 1, m)) break;
    if (m == 0x00 || (m >= 0xD0 && m <= 0xD7)) {  // a stuffed byte or a restart marker in a scan
      if (inScan) ++coded.bytes;
      at += 2;
      continue;
    }
    if (m == 0xFF) {  // fill
      ++at;
      continue;
    }
    inScan = false;
    if (m == 0xD9) break;
    if (m == 0xD8 || m == 0x01) {
      at += 2;
      continue;
    }
    uint8_t hi = 0, lo = 0;
    if (!byteAt(at + 2, hi) || !byteAt(at + 3, lo)) break;
    at += 2 + (int64_t(hi) << 8 | lo);
    if (m == 0xDA) {
      inScan = true;
      ++coded.scans;
    }
  }
  return coded;
}

// libjpeg is bound when a program first reads a JPEG image.
#define TOBIK_JPEG_FUNCTIONS(X) X(jpeg_CreateDecompress) X(jpeg_destroy_decompress) X(jpeg_finish_decompress) X(jpeg_read_header) X(jpeg_read_scanlines) X(jpeg_resync_to_restart) X(jpeg_start_decompress) X(jpeg_std_error)
struct JpegApi {
  TOBIK_JPEG_FUNCTIONS(TOBIK_LAZY_POINTER)
};

const JpegApi* Jpeg() {
  return BindLazily<JpegApi>({"libjpeg.so.62"}, [](JpegApi& api, LazyBinder& binder) {
    TOBIK_JPEG_FUNCTIONS(TOBIK_LAZY_BIND)
  });
}

// Everything the library's callbacks reach, kept out of the frame that
// calls setjmp: nothing with a destructor lives across the jump.
struct JpegJob {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr errors;
  jpeg_source_mgr source;
  std::jmp_buf jump;
  ByteSource* bytes;
  int64_t delivered;  // bytes handed to the library so far
  bool cutOff;        // the data ended before the image did
  BgrImage* image;
  std::unique_ptr<uint8_t[], BgrImage::Free> cmykRow;
  CodedData coded;
  int64_t end;
  uint8_t chunk[kChunk];
};

JpegJob* JobOf(j_common_ptr c) { return static_cast<JpegJob*>(c->client_data); }
JpegJob* JobOf(j_decompress_ptr c) { return static_cast<JpegJob*>(c->client_data); }

[[noreturn]] void OnError(j_common_ptr c) { std::longjmp(JobOf(c)->jump, 1); }
// Warnings and traces go nowhere: a damaged image that still decodes is
// taken as the library decodes it.
void OnMessage(j_common_ptr, int) {}
void OnOutput(j_common_ptr) {}

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr c) {
  JpegJob* job = JobOf(c);
  int64_t left = job->bytes->Size() - job->delivered;
  size_t n = size_t(std::min<int64_t>(left, int64_t(kChunk)));
  if (n > 0 && job->bytes->ReadAt(job->delivered, job->chunk, n)) {
    job->delivered += int64_t(n);
    job->source.next_input_byte = job->chunk;
    job->source.bytes_in_buffer = n;
    return TRUE;
  }
  // Out of data: an end marker lets the library finish, and the image
  // counts as cut off.
  static const JOCTET kEnd[2] = {0xFF, JPEG_EOI};
  job->cutOff = true;
  job->source.next_input_byte = kEnd;
  job->source.bytes_in_buffer = 2;
  return TRUE;
}

void SkipInput(j_decompress_ptr c, long count) {
  JpegJob* job = JobOf(c);
  if (count <= 0) return;
  if (size_t(count) <= job->source.bytes_in_buffer) {
    job->source.next_input_byte += count;
    job->source.bytes_in_buffer -= size_t(count);
    return;
  }
  int64_t beyond = int64_t(count) - int64_t(job->source.bytes_in_buffer);
  job->delivered = std::min(job->bytes->Size(), job->delivered + beyond);
  job->source.bytes_in_buffer = 0;
}

void AllocateImage(JpegJob* job) {
  jpeg_decompress_struct& c = job->cinfo;
  BgrImage& image = *job->image;
  image.width = int32_t(c.output_width);
  image.height = int32_t(c.output_height);
  image.bgr.reset(static_cast<uint8_t*>(MemAlloc(size_t(c.output_width) * c.output_height * 3)));
  if (c.out_color_space == JCS_CMYK) job->cmykRow.reset(static_cast<uint8_t*>(MemAlloc(size_t(c.output_width) * 4)));
}

// A row of ink amounts to colours: each channel is what its ink and the
// black leave of the light. Adobe's files store the inks inverted.
void CmykToBgr(const uint8_t* cmyk, JDIMENSION width, bool inverted, uint8_t* bgr) {
  for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
    uint32_t k = inverted ? cmyk[3] : 255u - cmyk[3];
    for (int ch = 0; ch < 3; ++ch) {
      uint32_t left = inverted ? cmyk[ch] : 255u - cmyk[ch];
      bgr[2 - ch] = uint8_t((left * k + 127) / 255);
    }
  }
}

// Only plain data and the job in this frame: the library's errors jump
// back here.
bool RunDecoder(JpegJob* job) {
  jpeg_decompress_struct* c = &job->cinfo;
  const JpegApi* j = Jpeg();
  if (setjmp(job->jump)) {
    j->jpeg_destroy_decompress(c);
    return false;
  }
  j->jpeg_CreateDecompress(c, JPEG_LIB_VERSION, sizeof(jpeg_decompress_struct));
  c->src = &job->source;
  c->mem->max_memory_to_use = kWorkingMemory;
  j->jpeg_read_header(c, TRUE);
  int64_t pixels = int64_t(c->image_width) * c->image_height;
  if (c->image_width > uint32_t(kMaxPictureSide) || c->image_height > uint32_t(kMaxPictureSide) ||
      pixels > INT32_MAX || job->coded.scans > kMostScans ||
      pixels > (c->progressive_mode || c->arith_code ? kPixelsPerByte : kSequentialPixelsPerByte) * job->coded.bytes) {
    j->jpeg_destroy_decompress(c);
    return false;
  }
  // CMYK comes as it is and is turned into colours here; the library
  // converts everything else.
  bool cmyk = c->jpeg_color_space == JCS_CMYK || c->jpeg_color_space == JCS_YCCK;
  c->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
  j->jpeg_start_decompress(c);
  if (c->output_components != (cmyk ? 4 : 3) || c->output_width != c->image_width ||
      c->output_height != c->image_height) {
    j->jpeg_destroy_decompress(c);
    return false;
  }
  AllocateImage(job);
  uint8_t* bgr = job->image->bgr.get();
  size_t stride = size_t(c->output_width) * 3;
  JSAMPROW rows[16];
  while (c->output_scanline < c->output_height) {
    // Scanlines come top first; the image keeps its rows bottom first.
    JDIMENSION first = c->output_scanline;
    JDIMENSION n = std::min<JDIMENSION>(cmyk ? 1 : 16, c->output_height - first);
    for (JDIMENSION k = 0; k < n; ++k) rows[k] = bgr + stride * (c->output_height - 1 - (first + k));
    if (cmyk) rows[0] = job->cmykRow.get();
    if (j->jpeg_read_scanlines(c, rows, n) == 0) break;
    if (cmyk) CmykToBgr(job->cmykRow.get(), c->output_width, c->saw_Adobe_marker,
                        bgr + stride * (c->output_height - 1 - first));
  }
  j->jpeg_finish_decompress(c);
  job->end = job->delivered - int64_t(job->source.bytes_in_buffer);
  j->jpeg_destroy_decompress(c);
  return !job->cutOff;
}

}  // namespace

bool DecodeJpeg(ByteSource& source, BgrImage& image, int64_t& end) {
  uint8_t magic[2];
  if (!source.ReadAt(0, magic, 2) || magic[0] != 0xFF || magic[1] != 0xD8) return false;
  const JpegApi* j = Jpeg();
  if (!j) return false;
  auto job = std::make_unique<JpegJob>();
  job->cinfo.err = j->jpeg_std_error(&job->errors);
  job->errors.error_exit = OnError;
  job->errors.emit_message = OnMessage;
  job->errors.output_message = OnOutput;
  job->cinfo.client_data = job.get();
  job->bytes = &source;
  job->image = &image;
  job->coded = CountCodedData(source);
  job->source.init_source = InitSource;
  job->source.fill_input_buffer = FillInput;
  job->source.skip_input_data = SkipInput;
  job->source.resync_to_restart = j->jpeg_resync_to_restart;
  job->source.term_source = TermSource;
  // A source in memory is handed over whole.
  if (const uint8_t* whole = source.Contiguous()) {
    job->source.next_input_byte = whole;
    job->source.bytes_in_buffer = size_t(source.Size());
    job->delivered = source.Size();
  }
  if (!RunDecoder(job.get())) {
    image = BgrImage();
    return false;
  }
  end = job->end;
  return true;
}

bool DecodeJpeg(const uint8_t* data, size_t size, BgrImage& image, size_t& end) {
  MemorySource source(data, size);
  int64_t at = 0;
  if (!DecodeJpeg(source, image, at)) return false;
  end = size_t(at);
  return true;
}

}  // namespace tobik
