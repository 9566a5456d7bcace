#include "components/picture/JPEG_TIFF.h"

// clang-format off
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <new>

namespace tiffconv {
namespace {

// Decoding that meets damage leaves the library's call by a long jump back to the Guarded call
// that made it; nothing between the two owns resources.
struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

[[noreturn]] void OnError(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }

// Warnings (level -1) mean damaged data that the library would paper over: refused like errors.
void OnMessage(j_common_ptr info, int level) {
  if (level < 0) OnError(info);
}

// The library's working memory beyond which a datastream (a progressive one of a huge frame)
// is refused rather than decoded.
constexpr long kMaxWorkingMemory = 64L << 20;

struct ColourSpaces {
  J_COLOR_SPACE stored, decoded;
  int components;
};

ColourSpaces SpacesOf(JpegColours colours) {
  switch (colours) {
    case JpegColours::kGrey: return {JCS_GRAYSCALE, JCS_GRAYSCALE, 1};
    case JpegColours::kYCbCr: return {JCS_YCbCr, JCS_RGB, 3};
    case JpegColours::kRgb: return {JCS_RGB, JCS_RGB, 3};
    case JpegColours::kCmyk: break;
  }
  return {JCS_CMYK, JCS_CMYK, 4};
}

class JpegDecoder : public BlockDecoder {
public:
  JpegDecoder(std::vector<uint8_t> tables, JpegColours colours) : tables_(std::move(tables)), spaces_(SpacesOf(colours)) {
    info_.err = jpeg_std_error(&errors_.base);
    errors_.base.error_exit = OnError;
    errors_.base.emit_message = OnMessage;
    if (!Guarded([this] {
          jpeg_create_decompress(&info_);
          info_.mem->max_memory_to_use = kMaxWorkingMemory;
          return true;
        }))
      throw std::bad_alloc();
    created_ = true;
  }
  ~JpegDecoder() override {
    if (created_) jpeg_destroy_decompress(&info_);
  }
  JpegDecoder(const JpegDecoder&) = delete;
  JpegDecoder& operator=(const JpegDecoder&) = delete;

  bool Start(const uint8_t* data, size_t size, uint32_t rowBytes, uint32_t rows) override {
    return Guarded([&] {
      jpeg_abort_decompress(&info_);
      if (!tables_.empty()) {  // the tables stay with the decompressor for the datastream to come
        jpeg_mem_src(&info_, tables_.data(), tables_.size());
        jpeg_read_header(&info_, FALSE);
        jpeg_abort_decompress(&info_);
      }
      jpeg_mem_src(&info_, data, size);
      if (jpeg_read_header(&info_, TRUE) != JPEG_HEADER_OK) return false;
      if (info_.num_components != spaces_.components || info_.data_precision != 8) return false;
      if (uint64_t{info_.image_width} * spaces_.components != rowBytes || info_.image_height < rows) return false;
      info_.jpeg_color_space = spaces_.stored;
      info_.out_color_space = spaces_.decoded;
      return jpeg_start_decompress(&info_) == TRUE;
    });
  }

  bool NextRow(uint8_t* row) override {
    return Guarded([&] {
      JSAMPROW rows[] = {row};
      return jpeg_read_scanlines(&info_, rows, 1) == 1;
    });
  }

private:
  // Runs `step`; false when it returns false or the library reports damage on the way.
  template <typename Step>
  bool Guarded(Step&& step) {
    if (setjmp(errors_.jump) != 0) return false;
    return step();
  }

  ErrorManager errors_{};
  jpeg_decompress_struct info_{};
  bool created_ = false;
  std::vector<uint8_t> tables_;
  ColourSpaces spaces_;
};

}  // namespace

std::unique_ptr<BlockDecoder> MakeJpegDecoder(std::vector<uint8_t> tables, JpegColours colours) {
  return std::make_unique<JpegDecoder>(std::move(tables), colours);
}

}  // namespace tiffconv
