// Media clips in a BLOB field: the data-aware media player TZedaDBMediaPlayer bound to the field
// opens each record's clip from a temporary file; WriteMediaClip writes a clip out under its
// stored name; LoadMediaFile stores a file as a new record's clip. Nothing is played aloud and no
// window is shown.
//
//   media DATABASE FOLDER   (the sample Media.mdb of `zeda sample media`; FOLDER for the clips)
#include <filesystem>
#include <iostream>
#include <string>

#include "components/media/MediaBlob.h"
#include "components/media/Register.h"
#include "components/media/ZedaDBMediaPlayer.h"
#include "components/table/Register.h"
#include "components/table/ZedaTable.h"
#include "dao/Registration.h"
#include "platform/db/DataSource.h"
#include "platform/db/BinaryFields.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Forms.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: media DATABASE FOLDER\n";
    return 2;
  }
  try {
    dao::RegisterEngine();
    RegisterTableComponents();
    RegisterMediaComponents();
    TForm form(nullptr);
    auto* database = new TZedaDatabase(&form);
    database->SetVersion("3.6");
    database->SetDatabase(argv[1]);
    database->SetConnected(true);
    auto* table = new TZedaTable(&form);
    table->SetDatabase(database);
    table->SetTableName("Table1");
    auto* source = new TDataSource(&form);
    source->SetDataSet(table);
    auto* player = new TZedaDBMediaPlayer(&form);
    player->SetParent(&form);
    player->SetDataSource(source);
    player->SetDataField("Media");
    table->Open();

    auto& field = static_cast<TBlobField&>(table->FieldByName("Media"));
    std::string firstClip;
    for (; !table->Eof(); table->Next()) {
      const std::string written = media::WriteMediaClip(field, argv[2]);
      std::cout << table->FieldByName("Title").AsString() << ": ";
      if (written.empty()) {
        std::cout << "no clip\n";
        continue;
      }
      if (firstClip.empty()) firstClip = written;
      std::cout << std::filesystem::path(written).filename().string() << ", " << std::filesystem::file_size(written)
                << " bytes, " << (player->Src().empty() ? "not opened" : "opened by the player") << '\n';
    }

    table->Append();
    table->FieldByName("Title").SetAsString("The first clip again");
    player->LoadMediaFile(firstClip);  // the clip waits in the player until the post
    table->Post();
    const std::string folder = std::string(argv[2]) + "/again";
    std::filesystem::create_directories(folder);
    const std::string again = media::WriteMediaClip(field, folder);
    std::cout << "stored as " << std::filesystem::path(again).filename().string() << ", "
              << std::filesystem::file_size(again) << " bytes\n";
  } catch (const EOleException& e) {
    std::cerr << "media: " << argv[1] << ": error " << e.Number() << ": " << e.Description() << '\n';
    return 1;
  } catch (const Exception& e) {
    std::cerr << "media: " << argv[1] << ": " << e.Message() << '\n';
    return 1;
  }
}
