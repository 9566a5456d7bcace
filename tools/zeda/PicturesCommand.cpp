// zeda pictures DB TABLE FIELD DIR [--bmp] [--key FIELD]
#include <cctype>
#include <cstdio>
#include <optional>

#include "components/picture/PictureBlob.h"
#include "components/picture/PictureConversion.h"
#include "platform/com/Dispatch.h"
#include "tools/zeda/DatabaseSession.h"
#include "tools/zeda/FieldFiles.h"
#include "tools/zeda/GuiApplication.h"
#include "tools/zeda/Interrupt.h"
#include "tools/zeda/Subcommands.h"

namespace zedatool {

namespace {

namespace fs = std::filesystem;

// A key value as a file name: letters, digits, '-', '_' and '.' (and any non-ASCII letter) kept,
// everything else '_', so that a key can neither name a folder nor leave DIR. Empty when nothing
// usable is left.
std::string fileNameOfKey(const std::string& key) {
  std::string name;
  // The byte has to be unsigned: isalnum is undefined for negative values, and a signed char could
  // never reach 0x80. Each replaced byte becomes one '_', so "A/1 b" gives "A_1_b" and "../x"
  // gives ".._x".
  for (unsigned char c : key) name += (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c >= 0x80) ? char(c) : '_';
  // Catches the empty key as well as names made of dots alone, such as "." and "..", which stand
  // for folders.
  if (name.find_first_not_of('.') == std::string::npos) return {};
  return name;
}

// The picture of one record as the file to write: its own bytes and extension, or with `asBitmap`
// the bitmap the picture control shows at full size (a TIFF the converter refuses stays TIFF).
// Kind none gives nothing.
std::optional<std::pair<std::string, std::string>> pictureFile(const std::string& stored, bool asBitmap) {
  // Unwrapped in both modes, because the bitmap mode also needs the kind, to leave out records
  // without a picture, and the extension, for a result that is not a bitmap.
  TUnwrappedPicture picture = UnwrapStoredPicture(stored);
  if (picture.Kind == TPictureKind::pkNone) return std::nullopt;
  if (!asBitmap) return std::make_pair(std::move(picture.Bytes), picture.Extension);
  std::string bitmap = StoredPictureAsBitmap(stored);
  // An empty conversion result counts as no picture, so no file of zero bytes is written for it.
  if (bitmap.empty()) return std::nullopt;
  // "BM" is the signature at the start of a bitmap file. The extension follows what the converter
  // really returned: a TIFF handed back as it was keeps its own extension instead of being named
  // bmp.
  const bool isBitmap = bitmap.starts_with("BM");
  return std::make_pair(std::move(bitmap), isBitmap ? std::string("bmp") : picture.Extension);
}

FieldFilesTally writePictures(const Variant& recordset, const std::string& fieldName, const std::string& keyName,
                              const fs::path& folder, bool asBitmap) {
  static const com::Member value("Value");
  const Variant fields = com::Get(recordset, "Fields");
  const Variant field = com::Get(fields, "Item", {fieldName});
  // Without a key name this stays an empty Variant and is never read. With one, the field object
  // is fetched once and its value is read anew for each record.
  const Variant key = keyName.empty() ? Variant() : com::Get(fields, "Item", {keyName});
  return ForEachFieldValue(recordset, field, "no picture it recognises", [&](int64_t record, const Variant& stored) {
    std::optional<std::pair<std::string, std::string>> file;
    // A picture that cannot be decoded costs only its own record: the error is printed with the
    // record's number, `file` stays unset and the callback returns false. Writing the file happens
    // outside this block, so a failure there goes on to ForEachFieldValue.
    try {
      if (!stored.IsNull()) file = pictureFile(stored.AsBytes(), asBitmap);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "zeda: record %lld: %s\n", static_cast<long long>(record), error.what());
    }
    if (!file) return false;
    const Variant keyValue = keyName.empty() ? Variant() : value.Get(key);
    // Covers both a run without --key, where the Variant is empty, and a record whose key field is
    // Null.
    std::string stem = keyValue.IsEmptyOrNull() ? std::string() : fileNameOfKey(keyValue.AsString());
    // A key such as ".." leaves no usable name, so record 7 is then written under the stem "7".
    if (stem.empty()) stem = std::to_string(record);
    // The extension comes from pictureFile without its dot, which is added here.
    WriteNewOutputFile(folder, stem, "." + file->second, file->first);
    return true;
  });
}

int run(const Arguments& arguments) {
  const fs::path folder = *arguments.Positional(3);
  MakeOutputFolder(folder);
  DatabaseSession session(*arguments.Positional(0), OpenMode::ReadOnly);
  const Variant recordset = OpenSourceForReading(session.Database(), *arguments.Positional(1));
  EnsureGuiApplication();
  InstallInterruptHandler();
  // An absent --key becomes an empty string, which writePictures takes as "number the files";
  // giving --key an empty value therefore has the same effect.
  const FieldFilesTally tally = writePictures(recordset, *arguments.Positional(2), arguments.Value("key").value_or(""),
                                              folder, arguments.Flag("bmp"));
  com::Call(recordset, "Close");
  return FinishFieldFiles(tally, "pictures", "records without a picture it recognises");
}

}  // namespace

// The option names here must match those that run asks for: "bmp" is read as a flag, while "key"
// is read with a value.
Subcommand PicturesCommand() {
  return {"pictures", "DB TABLE FIELD DIR [--bmp] [--key FIELD]", "writes the pictures of a field as files",
          "Writes the picture each record of TABLE holds in FIELD into DIR, with the Access OLE\n"
          "wrapper or the BDE header removed, in its own format (bmp, jpg, png, gif, tif, ico, wmf,\n"
          "emf; a wrapped bitmap at its own length; an OLE object of another server as the metafile\n"
          "or bitmap it shows of itself), and prints each path. Files are named by the record's KEY\n"
          "value (letters, digits, '-', '_' and '.' kept, anything else '_'), or by the record's\n"
          "number without --key or a usable value. Every file is made new: a name already taken in\n"
          "DIR (by a file of this run or an earlier one, a folder or a link) gets -2, -3, ..., so\n"
          "nothing is replaced and no link is followed. Records without a picture it recognises are\n"
          "reported on stderr and skipped.\n"
          "  --bmp        write the bitmap the picture control shows, at full size, instead\n"
          "  --key FIELD  the field whose value names the files\n",
          {{"bmp", false, false}, {"key", true, false}}, 4, 4, run};
}

}  // namespace zedatool
