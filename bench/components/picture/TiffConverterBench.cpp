// The TIFF converter on a large RGB picture (8000 x 6000, written here with libtiff, uncompressed,
// LZW and Deflate, both compressions with the horizontal predictor), to display size (177 x 177)
// and to full size, beside libtiff decoding the same file in the same run: its full decode to
// RGBA pixels (TIFFReadRGBAImage) and its scanline reading.

#include <benchmark/benchmark.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "components/picture/TIFtoBMP.h"

namespace {

// At three bytes a pixel the picture data comes to 144,000,000 bytes.
constexpr uint32_t kWidth = 8000;
constexpr uint32_t kHeight = 6000;

// The folder of the pictures and the temporary folder the converter writes into, made once per run.
class Folder {
public:
  static const std::string& Get() {
    static Folder folder;
    return folder.root_;
  }

private:
  Folder() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/zeda_tiff_bench_XXXXXX";
    root_ = std::string(::mkdtemp(pattern.data())) + "/";
    std::filesystem::create_directory(root_ + "tmp");
    ::setenv("TMPDIR", (root_ + "tmp").c_str(), 1);
  }
  ~Folder() { std::filesystem::remove_all(root_); }

  std::string root_;
};

// The picture in one compression, made once per run.
class Picture {
public:
  static const std::string& Path(uint16_t compression) {
    static std::map<uint16_t, Picture> pictures;
    return pictures.try_emplace(compression, compression).first->second.path_;
  }
  explicit Picture(uint16_t compression) {
    path_ = Folder::Get() + "big" + std::to_string(compression) + ".tif";
    TIFF* tif = TIFFOpen(path_.c_str(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    if (compression != COMPRESSION_NONE) TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 64);
    std::vector<uint8_t> row(3 * kWidth);
    for (uint32_t y = 0; y < kHeight; ++y) {
      for (uint32_t x = 0; x < kWidth; ++x) {
        row[3 * x] = static_cast<uint8_t>(x);
        row[3 * x + 1] = static_cast<uint8_t>(y);
        row[3 * x + 2] = static_cast<uint8_t>(x ^ y);
      }
      TIFFWriteScanline(tif, row.data(), y, 0);
    }
    TIFFClose(tif);
  }

private:
  std::string path_;
};

void Convert(benchmark::State& state, uint16_t compression, int32_t bound) {
  const std::string& path = Picture::Path(compression);
  for (auto _ : state) {
    char buffer[kTiffPathBufferSize];
    std::strcpy(buffer, path.c_str());
    if (!ConvertTiffFile(buffer, bound, bound)) {
      state.SkipWithError("conversion failed");
      break;
    }
    std::filesystem::remove(buffer);
  }
}

void BM_ConvertTo177(benchmark::State& state, uint16_t compression) { Convert(state, compression, 177); }
void BM_ConvertFullSize(benchmark::State& state, uint16_t compression) { Convert(state, compression, 100000); }

void BM_LibtiffRgbaDecode(benchmark::State& state, uint16_t compression) {
  const std::string& path = Picture::Path(compression);
  std::vector<uint32_t> raster(size_t{kWidth} * kHeight);
  for (auto _ : state) {
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!TIFFReadRGBAImageOriented(tif, kWidth, kHeight, raster.data(), ORIENTATION_TOPLEFT, 0)) {
      state.SkipWithError("libtiff failed");
      TIFFClose(tif);
      break;
    }
    TIFFClose(tif);
    benchmark::DoNotOptimize(raster.data());
  }
}

void BM_LibtiffScanlines(benchmark::State& state, uint16_t compression) {
  const std::string& path = Picture::Path(compression);
  for (auto _ : state) {
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    std::vector<uint8_t> line(TIFFScanlineSize(tif));
    for (uint32_t y = 0; y < kHeight; ++y) TIFFReadScanline(tif, line.data(), y);
    TIFFClose(tif);
    benchmark::DoNotOptimize(line.data());
  }
}

// One picture after the other, so that each run of four compares the same file.
#define ZEDA_TIFF_BENCHMARKS(name, compression)                                                         \
  BENCHMARK_CAPTURE(BM_ConvertTo177, name, compression)->Unit(benchmark::kMillisecond)->UseRealTime();      \
  BENCHMARK_CAPTURE(BM_ConvertFullSize, name, compression)->Unit(benchmark::kMillisecond)->UseRealTime();   \
  BENCHMARK_CAPTURE(BM_LibtiffRgbaDecode, name, compression)->Unit(benchmark::kMillisecond)->UseRealTime(); \
  BENCHMARK_CAPTURE(BM_LibtiffScanlines, name, compression)->Unit(benchmark::kMillisecond)->UseRealTime()

ZEDA_TIFF_BENCHMARKS(none, COMPRESSION_NONE);
ZEDA_TIFF_BENCHMARKS(lzw, COMPRESSION_LZW);
ZEDA_TIFF_BENCHMARKS(deflate, COMPRESSION_ADOBE_DEFLATE);

}  // namespace

BENCHMARK_MAIN();
