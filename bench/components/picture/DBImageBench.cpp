// The picture control from record move to picture shown, in a 177 x 177 control on a real
// table: a 12-megapixel JPEG (4000 x 3000) and a 4000 x 3000 uncompressed RGB TIFF, both made
// here. Beside them, in the same run, the references: libjpeg decoding the JPEG at 1/8 of its
// size in this process and as the `djpeg -scale 1/8` program, and libtiff's full decode of the
// TIFF to RGBA pixels.

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "components/database/DaoApi.h"
#include "components/database/ZedaDataBase.h"
#include "components/picture/Register.h"
#include "components/picture/ZedaDBImage.h"
#include "components/table/ZedaTable.h"
#include "dao/Registration.h"
#include "platform/com/ClassRegistry.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Forms.h"
#include "platform/ui/QtPlatform.h"

namespace {

// The generated JPEG and TIFF are both this size, and the libtiff benchmark sizes its raster from
// the same constants, so files and buffers change together.
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A photograph-like picture: smooth gradients with fine detail, so neither codec has it easy.
uint8_t sample(int x, int y, int channel) {
  // The shift binds tighter than the exclusive or, and the mask keeps the detail within 0 to 31.
  // At x = 100, y = 10 this is (830 ^ 31) & 31 = 1, the bases are 6, 0 and 4, and the channels
  // come out as 7, 1 and 5.
  const int detail = ((x * 7 + y * 13) ^ (x * y >> 5)) & 31;
  const int base[3] = {x * 255 / kWidth, y * 255 / kHeight, (x + y) * 255 / (kWidth + kHeight)};
  // A base reaches 254, so with detail 31 the sum can be 285, which would wrap to 29 in a byte
  // without the limit.
  return static_cast<uint8_t>(std::min(255, base[channel] + detail));
}

// Writes the samples as a binary PPM and has the cjpeg program compress it, so cjpeg must be on
// the PATH.
void writeJpeg(const std::string& path) {
  const std::string ppm = path + ".ppm";
  {
    // The inner block closes the stream, and so flushes the last rows, before cjpeg opens the
    // file.
    std::ofstream out(ppm, std::ios::binary);
    out << "P6\n" << kWidth << ' ' << kHeight << "\n255\n";
    std::vector<char> row(3 * kWidth);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x)
        for (int c = 0; c < 3; ++c) row[3 * x + c] = static_cast<char>(sample(x, y, c));
      out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
  }
  // Without the JPEG nothing later in the set-up makes sense, so a failed cjpeg ends the whole
  // run. The single quotes keep spaces in the temporary path from splitting the argument.
  if (std::system(("cjpeg -quality 90 -outfile '" + path + "' '" + ppm + "'").c_str()) != 0) std::abort();
  std::filesystem::remove(ppm);
}

// Writes the same samples as the JPEG, so the two record moves show the same picture and differ
// only in format and compression.
void writeTiff(const std::string& path) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  // One plane with the three channels side by side, which is how the row buffer below is filled.
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  // 3000 rows make 47 strips: 46 of 64 rows and a last one of 56.
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 64);
  std::vector<uint8_t> row(3 * kWidth);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x)
      for (int c = 0; c < 3; ++c) row[3 * x + c] = sample(x, y, c);
    TIFFWriteScanline(tif, row.data(), y, 0);
  }
  // Closing also writes the TIFF directory; until then the file can't be read back.
  TIFFClose(tif);
}

// A database with an empty row 1, the JPEG in row 2 and the TIFF in row 3, and a form holding
// the table, a data source and the control. Made once per run.
class World {
public:
  // Built by the first benchmark that asks and torn down at program exit. Benchmarks call this
  // before their timing loop, which keeps the costly set-up out of the results.
  static World& Get() {
    static World world;
    return world;
  }
  const std::string& JpegPath() const { return jpeg_; }
  const std::string& TiffPath() const { return tiff_; }
  TZedaTable& Table() { return *table_; }
  TZedaDBImage& Image() { return *image_; }

private:
  World() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/zeda_picture_bench_XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs the writable buffer of the string,
    // not a constant.
    root_ = std::string(::mkdtemp(pattern.data())) + "/";
    for (const char* folder : {"tmp", "runtime"}) std::filesystem::create_directory(root_ + folder);
    // Qt expects the runtime directory to be accessible to its owner only.
    std::filesystem::permissions(root_ + "runtime", std::filesystem::perms::owner_all);
    ::setenv("HOME", root_.c_str(), 1);
    ::setenv("ZEDA_REGISTRY_MACHINE", (root_ + "machine.reg").c_str(), 1);
    ::setenv("ZEDA_REGISTRY_USER", (root_ + "user.reg").c_str(), 1);
    ::setenv("ZEDA_PROFILE", (root_ + "win.ini").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (root_ + "runtime").c_str(), 0);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("TMPDIR", (root_ + "tmp").c_str(), 1);
    jpeg_ = root_ + "big.jpg";
    tiff_ = root_ + "big.tif";
    // Both files must exist before createDatabase, which loads their bytes into the records.
    writeJpeg(jpeg_);
    writeTiff(tiff_);
    // The environment has to be set by now, because Qt chooses its platform plugin when the
    // application object is made.
    ui::EnsureQt();
    com::CoInitialize();
    dao::RegisterEngine();
    RegisterPictureComponents();
    createDatabase();
    openForm();
  }
  ~World() {
    // The form goes while COM is still initialised, and the folder goes last, once the form that
    // used the database in it is gone.
    form_.reset();
    com::CoUninitialize();
    std::filesystem::remove_all(root_);
  }

  void createDatabase() {
    using daoapi::Call;
    Variant engine = com::CreateOleObject("DAO.PrivateDBEngine.36");
    Variant workspace = Call(engine, "CreateWorkspace", {"Setup", "Admin", "", 2});
    Variant db = Call(workspace, "CreateDatabase", {root_ + "pics.mdb", ";LANGID=0x0409;CP=1252;COUNTRY=0"});
    Call(db, "Execute", {"CREATE TABLE Pics (ID LONG, Pic LONGBINARY)"});
    Variant rs = Call(db, "OpenRecordset", {"Pics"});
    // The index is the record's ID less one. The empty first entry makes the loop leave Pic unset
    // in record 1, the starting point of each timed move.
    const std::string pictures[] = {"", readFile(jpeg_), readFile(tiff_)};
    for (int id = 1; id <= 3; ++id) {
      Call(rs, "AddNew");
      daoapi::Put(daoapi::Get(daoapi::Get(rs, "Fields"), "Item", {"ID"}), "Value", Variant(id));
      if (!pictures[id - 1].empty()) {
        Variant field = daoapi::Get(daoapi::Get(rs, "Fields"), "Item", {"Pic"});
        daoapi::Put(field, "Value", Variant::FromBytes(pictures[id - 1]));
      }
      Call(rs, "Update");
    }
    // The recordset and database are closed here so that openForm starts with a finished file.
    Call(rs, "Close");
    Call(db, "Close");
  }

  void openForm() {
    form_ = std::make_unique<TForm>(nullptr);
    // The form is passed as owner to each component; this class keeps plain pointers to two of
    // them and deletes only the form.
    auto* database = new TZedaDatabase(form_.get());
    database->SetDatabase(root_ + "pics.mdb");
    database->SetConnected(true);
    table_ = new TZedaTable(form_.get());
    table_->SetDatabase(database);
    table_->SetTableName("Pics");
    auto* source = new TDataSource(form_.get());
    source->SetDataSet(table_);
    image_ = new TZedaDBImage(form_.get());
    image_->SetParent(form_.get());
    image_->SetBounds(0, 0, 177, 177);
    image_->SetDataSource(source);
    image_->SetDataField("Pic");
    // Opened last, when the data source, the control and its field are already connected.
    table_->Open();
  }

  std::string root_;
  std::string jpeg_;
  std::string tiff_;
  std::unique_ptr<TForm> form_;
  TZedaTable* table_ = nullptr;
  TZedaDBImage* image_ = nullptr;
};

// Moves from the empty first record to `row` and checks that a picture fitted to the control is
// shown (the TIFF converter keeps whole rows and columns, so it may be a pixel short).
void moveAndShow(benchmark::State& state, int row) {
  World& world = World::Get();
  for (auto _ : state) {
    state.PauseTiming();
    // Going back to the empty record is untimed, and it makes each timed move a real change of
    // record.
    world.Table().SetRecNo(1);
    state.ResumeTiming();
    world.Table().SetRecNo(row);
    const TPicture& picture = world.Image().Picture();
    // A 4 to 3 picture fitted to 177 pixels is about 133 high. An empty picture fails the lower
    // limit, and one left at 4000 pixels fails the upper.
    if (picture.Width() < 170 || picture.Width() > 177 || picture.Height() > 177) {
      state.SkipWithError("the picture was not shown at the control's size");
      // SkipWithError only marks the run as failed; leaving the loop is up to the caller.
      break;
    }
  }
}

void BM_RecordMoveToJpegShown(benchmark::State& state) { moveAndShow(state, 2); }
void BM_RecordMoveToTiffShown(benchmark::State& state) { moveAndShow(state, 3); }

void BM_LibjpegEighthInProcess(benchmark::State& state) {
  // Read before the loop, so only decoding is timed. jpeg_mem_src keeps a pointer to these bytes
  // without copying them, so they must outlive each decode.
  const std::string bytes = readFile(World::Get().JpegPath());
  for (auto _ : state) {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    // The error manager must be in place before the decompressor is created, since creation can
    // already report errors. The standard one ends the process on a fatal error.
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // The scale goes between reading the header, which resets it to the default, and starting the
    // decode, which fixes the output size: here 500 x 375.
    info.scale_num = 1;
    info.scale_denom = 8;
    jpeg_start_decompress(&info);
    // The output size is known only after the start call. One row of 500 pixels with three
    // components takes 1500 bytes.
    std::vector<unsigned char> row(size_t{info.output_width} * info.output_components);
    JSAMPROW rows[1] = {row.data()};
    while (info.output_scanline < info.output_height) jpeg_read_scanlines(&info, rows, 1);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    benchmark::DoNotOptimize(row.data());
  }
}

// Times a shell, a new process and the file reading as well as the decode.
void BM_DjpegEighthProgram(benchmark::State& state) {
  const std::string command = "djpeg -scale 1/8 -outfile /dev/null '" + World::Get().JpegPath() + "'";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("djpeg failed");
      break;
    }
  }
}

void BM_LibtiffFullDecode(benchmark::State& state) {
  const std::string& path = World::Get().TiffPath();
  // One 32-bit value per pixel, 48,000,000 bytes in all, allocated once outside the timing. The
  // braces widen the width before the multiplication.
  std::vector<uint32_t> raster(size_t{kWidth} * kHeight);
  for (auto _ : state) {
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    // The top-left orientation puts the first picture row first in the raster, where libtiff's
    // plain RGBA call starts from the bottom.
    if (!TIFFReadRGBAImageOriented(tif, kWidth, kHeight, raster.data(), ORIENTATION_TOPLEFT, 0)) {
      state.SkipWithError("libtiff failed");
      TIFFClose(tif);
      break;
    }
    TIFFClose(tif);
    benchmark::DoNotOptimize(raster.data());
  }
}

BENCHMARK(BM_RecordMoveToJpegShown)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibjpegEighthInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
// Real time matters most here: the work of a child process doesn't appear in this process's own
// CPU time.
BENCHMARK(BM_DjpegEighthProgram)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RecordMoveToTiffShown)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibtiffFullDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
