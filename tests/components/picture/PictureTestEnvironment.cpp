#include "PictureTestEnvironment.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "components/database/DaoApi.h"
#include "components/picture/Register.h"
#include "dao/Registration.h"
#include "platform/com/ClassRegistry.h"
#include "platform/graphics/Bitmap.h"
#include "platform/ui/QtPlatform.h"

using daoapi::Call;

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace picturetest {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string Fixture(const std::string& relativePath) {
  return ReadFile(std::string(ZEDA_SOURCE_DIR) + "/../shared/fixtures/" + relativePath);
}

std::string BitmapFile(int width, int height, unsigned rgb, unsigned cornerRgb) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  bitmap.SetSize(width, height);
  bitmap.Canvas().Brush().Color = QColor::fromRgb(rgb);
  bitmap.Canvas().FillRect(QRect(0, 0, width, height));
  bitmap.Canvas().SetPixel(0, 0, QColor::fromRgb(cornerRgb));
  TMemoryStream bytes;
  bitmap.SaveToStream(bytes);
  return bytes.Bytes();
}

namespace {

void put32(std::string& bytes, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>(value >> shift & 0xFF));
}

}  // namespace

std::string EmptyEnhancedMetafile(int width, int height) {
  // The frame is in hundredths of a millimetre; round up so the pixel size comes out whole.
  const auto hundredths = [](int pixels) { return static_cast<uint32_t>((pixels * 2540 + 95) / 96); };
  std::string bytes;
  for (uint32_t value : {1u, 88u, 0u, 0u, uint32_t(width - 1), uint32_t(height - 1), 0u, 0u, hundredths(width),
                         hundredths(height), 0x464D4520u, 0x10000u, 108u, 2u, 0u, 0u, 0u, 0u, 1024u, 768u, 320u, 240u})
    put32(bytes, value);
  for (uint32_t value : {14u, 20u, 0u, 16u, 20u}) put32(bytes, value);
  return bytes;
}

void PictureTest::SetUp() {
  // The tests move TMPDIR into their own folder; the folders themselves go where it first pointed.
  static const std::string base = std::filesystem::temp_directory_path().string();
  std::string pattern = base + "/zeda_picture_XXXXXX";
  std::string home = ::mkdtemp(pattern.data());
  folder_ = home + "/";
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("ZEDA_REGISTRY_MACHINE", Path("machine.reg").c_str(), 1);
  ::setenv("ZEDA_REGISTRY_USER", Path("user.reg").c_str(), 1);
  ::setenv("ZEDA_PROFILE", Path("win.ini").c_str(), 1);
  std::filesystem::create_directory(Path("runtime"));
  std::filesystem::permissions(Path("runtime"), std::filesystem::perms::owner_all);
  ::setenv("XDG_RUNTIME_DIR", Path("runtime").c_str(), 0);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::filesystem::create_directory(Path("tmp"));
  ::setenv("TMPDIR", Path("tmp").c_str(), 1);
  ui::EnsureQt();
  com::CoInitialize();
  dao::RegisterEngine();
  RegisterPictureComponents();

  Variant engine = com::CreateOleObject("DAO.PrivateDBEngine.36");
  Variant workspace = Call(engine, "CreateWorkspace", {"Setup", "Admin", "", 2});
  Variant db = Call(workspace, "CreateDatabase", {Path("pics.mdb"), ";LANGID=0x0409;CP=1252;COUNTRY=0"});
  Call(db, "Execute", {"CREATE TABLE Pics (ID LONG, Name TEXT(120), Pic LONGBINARY)"});
  Call(db, "Close");
}

void PictureTest::TearDown() {
  form_.reset();
  com::CoUninitialize();
  std::filesystem::remove_all(folder_);
}

void PictureTest::AddRow(int id, const std::string& picture, const std::string& name) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(Path("pics.mdb").c_str(), &raw), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(raw, "INSERT INTO Pics (ID, Name, Pic) VALUES (?, ?, ?)", -1, &statement, nullptr);
  sqlite3_bind_int(statement, 1, id);
  sqlite3_bind_text(statement, 2, (name.empty() ? "Row " + std::to_string(id) : name).c_str(), -1, SQLITE_TRANSIENT);
  if (picture.empty())
    sqlite3_bind_null(statement, 3);
  else
    sqlite3_bind_blob(statement, 3, picture.data(), static_cast<int>(picture.size()), SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
  sqlite3_finalize(statement);
  sqlite3_close(raw);
}

std::string PictureTest::StoredBytes(int id) const {
  sqlite3* raw = nullptr;
  sqlite3_open_v2(Path("pics.mdb").c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(raw, "SELECT Pic FROM Pics WHERE ID = ?", -1, &statement, nullptr);
  sqlite3_bind_int(statement, 1, id);
  std::string bytes;
  if (sqlite3_step(statement) == SQLITE_ROW)
    bytes.assign(static_cast<const char*>(sqlite3_column_blob(statement, 0)), sqlite3_column_bytes(statement, 0));
  sqlite3_finalize(statement);
  sqlite3_close(raw);
  return bytes;
}

void PictureTest::Open() {
  form_ = std::make_unique<TForm>(nullptr);
  form_->SetBounds(50, 40, 400, 300);
  database_ = new TZedaDatabase(form_.get());
  database_->SetDatabase(Path("pics.mdb"));
  database_->SetConnected(true);
  table_ = new TZedaTable(form_.get());
  table_->SetDatabase(database_);
  table_->SetTableName("Pics");
  source_ = new TDataSource(form_.get());
  source_->SetDataSet(table_);
  image_ = new TZedaDBImage(form_.get());
  image_->SetParent(form_.get());
  image_->SetBounds(10, 20, 177, 177);
  image_->SetDataSource(source_);
  image_->SetDataField("Pic");
  table_->Open();
}

int PictureTest::TemporaryFiles() const {
  return static_cast<int>(std::distance(std::filesystem::directory_iterator(Path("tmp")), {}));
}

}  // namespace picturetest
