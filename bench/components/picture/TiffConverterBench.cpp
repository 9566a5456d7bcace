// The TIFF converter on a large uncompressed RGB picture (8000 x 6000, written here with libtiff),
// to display size (177 x 177) and to full size, beside libtiff decoding the same file in the
// same run: its full decode to RGBA pixels (TIFFReadRGBAImage) and its raw scanline reading.

#include <benchmark/benchmark.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "components/picture/TIFtoBMP.h"

namespace {

// At three bytes a pixel the picture data comes to 144,000,000 bytes.
constexpr uint32_t kWidth = 8000;
constexpr uint32_t kHeight = 6000;

// The picture and the temporary folder the converter writes into, made once per run.
class Picture {
public:
  static const Picture& Get() {
    static Picture picture;
    return picture;
  }
  const std::string& Path() const { return path_; }

private:
  Picture() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/zeda_tiff_bench_XXXXXX";
    root_ = std::string(::mkdtemp(pattern.data())) + "/";
    // The folder has to exist before TMPDIR names it for the converter.
    std::filesystem::create_directory(root_ + "tmp");
    ::setenv("TMPDIR", (root_ + "tmp").c_str(), 1);
    path_ = root_ + "big.tif";
    TIFF* tif = TIFFOpen(path_.c_str(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    // 6000 rows make 94 strips, the last with 48 rows.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 64);
    std::vector<uint8_t> row(3 * kWidth);
    for (uint32_t y = 0; y < kHeight; ++y) {
      for (uint32_t x = 0; x < kWidth; ++x) {
        // The casts keep the low eight bits, so the red ramp repeats every 256 columns: x = 300
        // gives 44.
        row[3 * x] = static_cast<uint8_t>(x);
        row[3 * x + 1] = static_cast<uint8_t>(y);
        row[3 * x + 2] = static_cast<uint8_t>(x ^ y);
      }
      TIFFWriteScanline(tif, row.data(), y, 0);
    }
    TIFFClose(tif);
  }
  ~Picture() { std::filesystem::remove_all(root_); }

  std::string root_;
  std::string path_;
};

// Converts the same source each round, with one bound for both width and height.
void Convert(benchmark::State& state, int32_t bound) {
  const std::string& path = Picture::Get().Path();
  for (auto _ : state) {
    char buffer[kTiffPathBufferSize];
    // The converter takes a writable path buffer, so each round starts with a new copy of the
    // source path. The path must fit the buffer with its ending zero.
    std::strcpy(buffer, path.c_str());
    if (!ConvertTiffFile(buffer, bound, bound)) {
      state.SkipWithError("conversion failed");
      break;
    }
    // After a successful conversion the buffer names the converter's output, not the source, which
    // the next round still needs. The removal is part of the timed work.
    std::filesystem::remove(buffer);
  }
}

void BM_ConvertTo177(benchmark::State& state) { Convert(state, 177); }
// The bound is far above both 8000 and 6000, so it never forces a reduction.
void BM_ConvertFullSize(benchmark::State& state) { Convert(state, 100000); }

void BM_LibtiffRgbaDecode(benchmark::State& state) {
  const std::string& path = Picture::Get().Path();
  // 48,000,000 pixels of four bytes each, allocated once before timing.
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

void BM_LibtiffScanlines(benchmark::State& state) {
  const std::string& path = Picture::Get().Path();
  for (auto _ : state) {
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    // The size comes from the open file: 8000 pixels of three bytes give 24,000.
    std::vector<uint8_t> line(TIFFScanlineSize(tif));
    // Reads the stored rows in order with no conversion to RGBA, which makes this the lower
    // reference for the full decode.
    for (uint32_t y = 0; y < kHeight; ++y) TIFFReadScanline(tif, line.data(), y);
    TIFFClose(tif);
    benchmark::DoNotOptimize(line.data());
  }
}

BENCHMARK(BM_ConvertTo177)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConvertFullSize)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibtiffRgbaDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibtiffScanlines)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
