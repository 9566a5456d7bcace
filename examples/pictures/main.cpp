// Pictures in a BLOB field: the picture control TZedaDBImage bound to the field tells each
// record's picture kind and gives it as a bitmap; it exports one picture in its own format and
// stores a picture file into a new record. No window is shown, so no display is needed.
//
//   pictures DATABASE FOLDER   (the sample image.mdb of `zeda sample image`; FOLDER for the export)
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>

#include "components/picture/Register.h"
#include "components/picture/ZedaDBImage.h"
#include "components/table/Register.h"
#include "components/table/ZedaTable.h"
#include "dao/Registration.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Forms.h"

namespace {

// Width and height from a bitmap file's header.
std::string bitmapSize(const std::string& bmp) {
  if (bmp.size() < 26) return "no picture";
  auto at = [&](size_t offset) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bmp[offset + i]);
    return static_cast<int32_t>(value);
  };
  const int32_t height = at(22);
  return std::to_string(at(18)) + "x" + std::to_string(height < 0 ? -height : height);
}

std::string shownBitmapSize(TZedaDBImage& image) {
  TMemoryStream bitmap;
  image.CopyPictureToStream(bitmap);
  return bitmapSize(bitmap.Bytes());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: pictures DATABASE FOLDER\n";
    return 2;
  }
  try {
    dao::RegisterEngine();
    RegisterTableComponents();
    RegisterPictureComponents();
    TForm form(nullptr);  // owns the components below
    auto* database = new TZedaDatabase(&form);
    database->SetVersion("3.6");
    database->SetDatabase(argv[1]);
    database->SetConnected(true);
    auto* table = new TZedaTable(&form);
    table->SetDatabase(database);
    table->SetTableName("Table1");
    auto* source = new TDataSource(&form);
    source->SetDataSet(table);
    auto* image = new TZedaDBImage(&form);
    image->SetParent(&form);
    image->SetDataSource(source);
    image->SetDataField("Image");
    table->Open();

    // The control reads the current record's picture whenever the table moves.
    for (; !table->Eof(); table->Next()) {
      const std::string extension = image->PictureExtension();
      std::cout << table->FieldByName("ID").AsInteger() << ' ' << (extension.empty() ? "-" : extension) << ' '
                << shownBitmapSize(*image) << '\n';
    }

    table->Locate("ID", Variant(4), {});
    const std::string file = std::string(argv[2]) + "/rose." + image->PictureExtension();
    image->SavePictureToFile(file);
    std::cout << "saved " << std::filesystem::path(file).filename().string() << '\n';

    // Storing: the control writes the picture into the field of the current record, and the post
    // stores it (with AutoPost the control posts at once).
    table->Append();
    table->FieldByName("Name").SetAsString("The rose again");
    image->LoadPictureFromFile(file);
    table->Post();
    std::cout << "new record " << table->FieldByName("ID").AsInteger() << ": " << image->PictureExtension() << ' '
              << shownBitmapSize(*image) << '\n';
  } catch (const EOleException& e) {
    std::cerr << "pictures: " << argv[1] << ": error " << e.Number() << ": " << e.Description() << '\n';
    return 1;
  } catch (const Exception& e) {
    std::cerr << "pictures: " << argv[1] << ": " << e.Message() << '\n';
    return 1;
  }
}
