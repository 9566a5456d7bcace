// Decoding a 12-megapixel JPEG (4000 x 3000) at full size and at 1/8, by our decoder and by
// libjpeg-turbo's own djpeg on the same file (when djpeg is installed; its time includes starting
// the process and writing its output to /dev/null). The picture is a fixture photograph enlarged,
// with noise so that it compresses like a photograph, saved at quality 90.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QRandomGenerator>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/graphics/JPEGImage.h"
#include "platform/rtl/Streams.h"

namespace {

const std::string& twelveMegapixelFile() {
  static const std::string path = [] {
    const std::string file = (std::filesystem::temp_directory_path() / "zeda_bench_12mp.jpg").string();
    QImage photo(QString(ZEDA_FIXTURES_DIR) + "/jpeg/pillow-iptc.jpg");
    QImage large = photo.scaled(4000, 3000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_RGB32);
    QRandomGenerator random(12);
    for (int y = 0; y < large.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(large.scanLine(y));
      for (int x = 0; x < large.width(); ++x) {
        const int n = static_cast<int>(random.bounded(17)) - 8;
        line[x] = qRgb(std::clamp(qRed(line[x]) + n, 0, 255), std::clamp(qGreen(line[x]) + n, 0, 255),
                       std::clamp(qBlue(line[x]) + n, 0, 255));
      }
    }
    large.save(QString::fromStdString(file), "JPG", 90);
    return file;
  }();
  return path;
}

void ours(benchmark::State& state) {
  const std::string bytes = ReadFileBytes(twelveMegapixelFile());
  for (auto _ : state) benchmark::DoNotOptimize(DecodeJpeg(bytes, static_cast<int>(state.range(0))));
}

void djpeg(benchmark::State& state) {
  if (std::system("command -v djpeg >/dev/null 2>&1") != 0) return state.SkipWithError("djpeg is not installed");
  const std::string scale = state.range(0) == 1 ? "" : "-scale 1/" + std::to_string(state.range(0)) + " ";
  const std::string command = "djpeg " + scale + "-outfile /dev/null " + twelveMegapixelFile();
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) return state.SkipWithError("djpeg failed");
}

BENCHMARK(ours)->Name("jpeg_12mp/ours")->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(djpeg)->Name("jpeg_12mp/djpeg")->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
