// zeda load DB TABLE FIELD FILE --where CONDITION [--access | --bde | --media]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "components/database/DaoApi.h"
#include "components/media/MediaBlob.h"
#include "components/picture/PictureBlob.h"
#include "dao/sql/DaoErrors.h"
#include "platform/com/Dispatch.h"
#include "platform/graphics/BmpReader.h"
#include "platform/rtl/Exceptions.h"
#include "tools/zeda/DaoTypeNames.h"
#include "tools/zeda/DatabaseSession.h"
#include "tools/zeda/ExitCodes.h"
#include "tools/zeda/SchemaReader.h"
#include "tools/zeda/Subcommands.h"
#include "tools/zeda/ToolErrors.h"

namespace zedatool {

namespace {

namespace fs = std::filesystem;

constexpr int kLongBinary = 11;        // dbLongBinary: an OLE Object field
constexpr int kItemNotFound = 3265;    // DAO's "Item not found in this collection."
constexpr int32_t kFailOnError = 128;  // dbFailOnError: a statement that fails changes nothing
constexpr const char* kFileParameter = "zeda load file";  // bracketed in the statement

// How the file's bytes are kept in the field.
enum class Layout { Plain, Access, Bde, Media };

struct LayoutOption {
  const char* flag;
  Layout layout;
};
constexpr LayoutOption kLayoutOptions[] = {{"access", Layout::Access}, {"bde", Layout::Bde}, {"media", Layout::Media}};

Layout chosenLayout(const Arguments& arguments) {
  // Plain stays in force when no layout flag is given.
  Layout layout = Layout::Plain;
  int chosen = 0;
  for (const LayoutOption& option : kLayoutOptions) {
    if (!arguments.Flag(option.flag)) continue;
    layout = option.layout;
    // Counts on after the first match, so that two flags together are noticed instead of the later
    // one winning.
    ++chosen;
  }
  if (chosen > 1) throw UsageError("--access, --bde and --media exclude each other");
  return layout;
}

std::string readFile(const fs::path& path) {
  std::error_code error;
  // With the error_code form a missing path gives false instead of raising, so missing files and
  // folders end in the same ToolError.
  if (!fs::is_regular_file(path, error)) throw ToolError(path.string(), "not a file that can be loaded");
  std::ifstream file(path, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // A file that did not open would otherwise look like an empty one; a file that is really empty
  // passes and gives an empty string.
  if (file.bad() || !file.is_open()) throw ToolError(path.string(), "cannot read");
  return bytes;
}

// The picture control puts its headers around bitmaps only; anything else is refused, with the
// reason, rather than stored without the header that was asked for.
void requireBitmap(const fs::path& path, const std::string& bytes, const char* option) {
  // Detection works on a copy because it may strip a header from it; a difference from the
  // original bytes afterwards shows that a header was there.
  std::string unwrapped = bytes;
  TAccessHeader header;
  const TPictureKind kind = DetectPictureKind(unwrapped, header);
  // The order matters: a bitmap already behind a header is still of kind pkBitmap, so the
  // comparison has to come before the kind test or it would be wrapped twice.
  const std::string reason = kind == TPictureKind::pkNone ? "not a picture"
                             : unwrapped != bytes ? "already behind the Access or BDE header"
                             : kind != TPictureKind::pkBitmap ? "a " + PictureExtension(kind) + " picture, not a bitmap"
                                                              : std::string();
  if (!reason.empty())
    throw ToolError(path.string(), reason + "; " + option + " wraps a bitmap file only, load it without " + option);
  try {
    // The decoded picture is dropped; the call is made for the exception it raises when the
    // content behind a bitmap's signature cannot be read.
    DecodeBitmapFile(bytes);
  } catch (const Exception& error) {
    throw ToolError(path.string(), std::string("not a readable bitmap (") + error.what() + ")");
  }
}

// The media layout keeps the file's name between two line breaks.
std::string mediaFileName(const fs::path& path) {
  // A line break inside the name would read as its end and shift the start of the clip's bytes.
  const std::string name = path.filename().string();
  if (name.empty() || name.find_first_of("\r\n") != std::string::npos)
    throw ToolError(path.string(), "a media clip needs a file name without line breaks");
  return name;
}

std::string storedValue(Layout layout, const fs::path& path, const std::string& bytes) {
  switch (layout) {
    case Layout::Plain: return bytes;
    // The check comes before the wrapping, and the option's name is passed along so the message
    // can say which flag to leave out.
    case Layout::Access: requireBitmap(path, bytes, "--access"); return WrapInAccessHeader(bytes);
    case Layout::Bde: requireBitmap(path, bytes, "--bde"); return WrapInBdeHeader(bytes);
    case Layout::Media: return media::BuildMediaBlob(mediaFileName(path), bytes);
  }
  return bytes;
}

// TABLE and FIELD as the catalogue spells them; the field must hold long binary values.
std::pair<std::string, std::string> catalogueNames(const Variant& database, const std::string& table,
                                                   const std::string& field) {
  const std::vector<TableInfo> tables = ReadTables(database, table);
  if (tables.empty()) jetsql::ThrowInputNotFound(table);
  for (const FieldInfo& info : tables.front().fields) {
    // SameText ignores case, so "photo" finds "Photo"; the catalogue's spelling is what is
    // returned and put into the statement.
    if (!daoapi::SameText(info.name, field)) continue;
    if (info.type != kLongBinary)
      throw ToolError(field, "a " + DaoTypeName(info.type) + " field; a file goes into a Long Binary (OLE Object) field");
    return {tables.front().name, info.name};
  }
  // Reached when no field has the name. The function returns nothing after this, so the call must
  // not come back.
  jetsql::ThrowDaoError(kItemNotFound);
}

// One UPDATE statement with the bytes as its parameter: every matching record gets the whole
// value, or (dbFailOnError) none does.
int64_t replaceValues(const Variant& database, const std::string& table, const std::string& field,
                      const std::string& condition, const std::string& value) {
  // The name holds spaces, so the SQL text needs it in brackets, while the Parameters collection
  // below is asked for the bare name.
  const std::string parameter = std::string("[") + kFileParameter + "]";
  // Table Clips, field Data and condition "ID = 7" give "PARAMETERS [zeda load file] LongBinary;
  // UPDATE [Clips] SET [Data] = [zeda load file] WHERE ID = 7". The condition goes in as SQL text;
  // only the file's bytes are bound.
  const std::string sql = "PARAMETERS " + parameter + " LongBinary; UPDATE [" + table + "] SET [" + field + "] = " +
                          parameter + " WHERE " + condition;
  // In DAO an empty name makes a temporary QueryDef that is not saved in the database.
  const Variant queryDef = com::Call(database, "CreateQueryDef", {"", sql});
  com::Put(com::Get(com::Get(queryDef, "Parameters"), "Item", {std::string(kFileParameter)}), "Value",
           Variant::FromBytes(value));
  com::Call(queryDef, "Execute", {kFailOnError});
  // Has to be read from the same QueryDef, after Execute.
  return com::Get(queryDef, "RecordsAffected").AsInt64();
}

int run(const Arguments& arguments) {
  const Layout layout = chosenLayout(arguments);
  const std::optional<std::string> condition = arguments.Value("where");
  // A condition of blanks alone counts as missing, since it would leave nothing after WHERE;
  // changing every record has to be asked for with True.
  if (!condition || condition->find_first_not_of(" \t\r\n") == std::string::npos)
    throw UsageError("--where CONDITION is required (--where True for every record)");
  const fs::path path = *arguments.Positional(3);
  // The file is read, checked and wrapped before the session opens, so an unsuitable file fails
  // without the database being opened for writing.
  const std::string value = storedValue(layout, path, readFile(path));
  DatabaseSession session(*arguments.Positional(0), OpenMode::ReadWrite);
  const auto [table, field] = catalogueNames(session.Database(), *arguments.Positional(1), *arguments.Positional(2));
  const int64_t changed = replaceValues(session.Database(), table, field, *condition, value);
  // An UPDATE that matches nothing is no error to the engine, so the count is what tells a
  // mistyped condition from a change that was made.
  if (changed == 0) throw ToolError(table, "no record matches the condition; nothing was changed");
  std::printf("%lld record%s changed\n", static_cast<long long>(changed), changed == 1 ? "" : "s");
  return exitcode::kSuccess;
}

}  // namespace

// "where" takes a value and is not repeatable, so giving it twice is a usage error; the three
// layout options are flags, and that they exclude each other is checked in chosenLayout, not by
// the parser.
Subcommand LoadCommand() {
  return {"load", "DB TABLE FIELD FILE --where CONDITION [--access | --bde | --media]",
          "stores a file into a field of the records a condition selects",
          "Stores the bytes of FILE into FIELD (a Long Binary field) of every record of TABLE that\n"
          "CONDITION (a Jet SQL condition, as after WHERE) selects, replacing the whole value, and\n"
          "prints how many records were changed. The file's bytes reach the engine as a bound\n"
          "parameter; the statement changes every selected record or, when it fails, none. A\n"
          "condition that selects no record is an error and changes nothing.\n"
          "  --where CONDITION  the records to change (required; True for every record)\n"
          "  --access           a bitmap wrapped in the Access OLE header, as the picture control\n"
          "                     writes it (90 bytes more)\n"
          "  --bde              a bitmap behind the BDE graphic field header (8 bytes more)\n"
          "  --media            a media clip: \"MP\", CR LF, the file's name, CR LF, its bytes\n"
          "Without a layout option the bytes are stored as they are. --access and --bde refuse a\n"
          "file that is not a bitmap. Read back with `zeda pictures` or `zeda media`.\n",
          {{"where", true, false}, {"access", false, false}, {"bde", false, false}, {"media", false, false}},
          4, 4, run};
}

}  // namespace zedatool
