// libjpeg reports fatal errors through error_exit, which must not return. Ours jumps back to the
// decoder with longjmp; everything the decoder owns lives in one heap object created before the
// jump point, so no C++ object is skipped, and the exception is raised after the jump.

#include <sys/mman.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/graphics/BmpReader.h"
#include "platform/graphics/GraphicsErrors.h"
#include "platform/graphics/JPEGImage.h"

namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

struct Decoder {
  jpeg_decompress_struct info;
  ErrorManager errors;
  jpeg_progress_mgr progress;
  std::string failure;
  DecodedJpeg result;
  std::vector<uint8_t> cmykRow;
  bool created = false;

  ~Decoder() {
    if (created) jpeg_destroy_decompress(&info);
  }
};

[[noreturn]] void fail(j_common_ptr info) {
  auto* errors = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, errors->message);
  std::longjmp(errors->jump, 1);
}

// libjpeg goes on past damaged data (padding it with grey) and calls that a warning; we refuse the
// file instead, so a damaged picture is never taken for the real one. Warnings about metadata
// alone leave the pixels intact and pass.
void onMessage(j_common_ptr info, int level) {
  static constexpr int kHarmless[] = {JWRN_JFIF_MAJOR, JWRN_ADOBE_XFORM, JWRN_BOGUS_ICC};
  if (level >= 0) return;
  for (int code : kHarmless)
    if (info->err->msg_code == code) return;
  fail(info);
}

void onProgress(j_common_ptr info) {
  auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (decompress->input_scan_number > kMaxJpegScans) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    std::snprintf(errors->message, sizeof errors->message, "more than %d scans", kMaxJpegScans);
    std::longjmp(errors->jump, 1);
  }
}

// A 12-megapixel picture is 48 MB that the decoder writes once. On 4 KB pages that is 12 000 page
// faults, which cost more than the decoding on a virtual machine; 2 MB pages cut them 512-fold.
QImage allocateImage(int width, int height) {
  constexpr size_t kLargePage = size_t{2} << 20;
  const size_t bytes = size_t(width) * size_t(height) * 4;
  if (bytes < kLargePage) return QImage(width, height, QImage::Format_RGB32);
  const size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
  void* memory = std::aligned_alloc(kLargePage, rounded);
  if (!memory) return QImage();
  madvise(memory, rounded, MADV_HUGEPAGE);
  return QImage(static_cast<uchar*>(memory), width, height, width * 4, QImage::Format_RGB32, std::free, memory);
}

bool isCmyk(const jpeg_decompress_struct& info) {
  return info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
}

// Adobe's files store the inks inverted (0 is full ink); others store them plain.
void cmykToRgb(const uint8_t* cmyk, QRgb* out, int width, bool inverted) {
  for (int x = 0; x < width; ++x, cmyk += 4) {
    int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
    if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    out[x] = qRgb((c * k + 127) / 255, (m * k + 127) / 255, (y * k + 127) / 255);
  }
}

void readPixels(Decoder& d) {
  jpeg_decompress_struct& info = d.info;
  QImage& image = d.result.image;
  const bool cmyk = isCmyk(info);
  while (info.output_scanline < info.output_height) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(info.output_scanline)));
    JSAMPROW row = cmyk ? d.cmykRow.data() : reinterpret_cast<JSAMPROW>(line);
    if (jpeg_read_scanlines(&info, &row, 1) != 1) break;
    if (cmyk) cmykToRgb(d.cmykRow.data(), line, static_cast<int>(info.output_width), info.saw_Adobe_marker);
  }
}

// Everything between setjmp and the end runs on `d` only.
bool decodeInto(Decoder& d, std::string_view bytes, int denominator) {
  jpeg_decompress_struct& info = d.info;
  info.err = jpeg_std_error(&d.errors.base);
  d.errors.base.error_exit = fail;
  d.errors.base.emit_message = onMessage;
  if (setjmp(d.errors.jump)) {
    d.failure = d.errors.message;
    return false;
  }
  jpeg_create_decompress(&info);
  d.created = true;
  d.progress.progress_monitor = onProgress;
  info.progress = &d.progress;
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  if (int64_t{info.image_width} * info.image_height > kMaxBitmapPixels) {
    d.failure = "the picture is too large";
    return false;
  }
  info.scale_num = 1;
  info.scale_denom = static_cast<unsigned>(denominator);
  info.out_color_space = isCmyk(info) ? JCS_CMYK : JCS_EXT_BGRX;
  d.result.grayscale = info.jpeg_color_space == JCS_GRAYSCALE;
  d.result.progressive = jpeg_has_multiple_scans(&info);
  jpeg_start_decompress(&info);
  d.result.image = allocateImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
  if (d.result.image.isNull()) {
    d.failure = "not enough memory for the picture";
    return false;
  }
  if (isCmyk(info)) d.cmykRow.resize(size_t{info.output_width} * 4);
  readPixels(d);
  jpeg_finish_decompress(&info);
  return true;
}

}  // namespace

DecodedJpeg DecodeJpeg(std::string_view bytes, int denominator) {
  if (denominator != 1 && denominator != 2 && denominator != 4 && denominator != 8)
    throw EInvalidGraphicOperation("A JPEG scale must be 1/1, 1/2, 1/4 or 1/8");
  if (bytes.size() < 2 || uint8_t(bytes[0]) != 0xFF || uint8_t(bytes[1]) != 0xD8)
    throw EInvalidGraphic("Invalid JPEG: the file does not start with a JPEG marker");
  auto decoder = std::make_unique<Decoder>();
  if (!decodeInto(*decoder, bytes, denominator)) throw EInvalidGraphic("Invalid JPEG: " + decoder->failure);
  return std::move(decoder->result);
}
