// zeda render IN OUT.bmp [--fit WxH]
#include <QRect>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <memory>

#include "components/picture/PictureConversion.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/BmpReader.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicClasses.h"
#include "tools/zeda/ExitCodes.h"
#include "tools/zeda/GuiApplication.h"
#include "tools/zeda/SizeArgument.h"
#include "tools/zeda/Subcommands.h"
#include "tools/zeda/ToolErrors.h"

namespace zedatool {

namespace {

// One magic number and where it stands in the file. Most sit at the start; the EMF mark is at byte
// 40.
struct Signature {
  size_t offset;
  // Entries that contain zero bytes give their length explicitly, since a view made from a plain
  // literal would stop at the first zero.
  std::string_view bytes;
  const char* extension;  // the graphic class that reads it
};

// Recognised by content, so a file's name cannot make the wrong decoder read it.
constexpr std::array<Signature, 8> kSignatures = {{
    {0, "BM", "bmp"},
    {0, "\xFF\xD8\xFF", "jpg"},
    {0, std::string_view("\0\0\1\0", 4), "ico"},
    {0, std::string_view("\0\0\2\0", 4), "cur"},
    {0, "\xD7\xCD\xC6\x9A", "wmf"},  // placeable metafile
    {0, std::string_view("\1\0\x09\0", 4), "wmf"},
    {0, std::string_view("\2\0\x09\0", 4), "wmf"},
    {40, " EMF", "emf"},
}};

// Reads up to 64 bytes, enough for the furthest signature, which ends at byte 44.
std::string leadingBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw ToolError(path, "cannot open the file");
  std::string bytes(64, '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A shorter file is cut to what was really read, so the zero padding is never compared as if it
  // were content.
  bytes.resize(static_cast<size_t>(file.gcount()));
  return bytes;
}

// The graphic class's extension; nullptr when the file is none of the plain picture files.
const char* extensionByContent(const std::string& path) {
  // The length test comes before the comparison, because substr throws when the offset lies past
  // the end; a 20-byte file simply fails the EMF entry. The first match wins.
  const std::string head = leadingBytes(path);
  for (const Signature& s : kSignatures)
    if (head.size() >= s.offset + s.bytes.size() && std::string_view(head).substr(s.offset, s.bytes.size()) == s.bytes)
      return s.extension;
  return nullptr;
}

std::string wholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw ToolError(path, "cannot open the file");
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Anything else is taken as a picture field's bytes would be: a TIFF, or a picture behind the
// Access OLE wrapper or the BDE header, converted by the picture control's own code.
std::unique_ptr<TGraphic> storedPicture(const std::string& path) {
  // The result has three forms: empty when the bytes are no known picture, data starting with BM
  // when conversion worked, and otherwise a TIFF handed back unconverted. Only the second can be
  // loaded as a bitmap below.
  const std::string bitmap = StoredPictureAsBitmap(wholeFile(path));
  if (bitmap.empty())
    throw ToolError(path, "not a picture the graphics layer or the picture control reads (BMP, JPEG, ICO, WMF, "
                          "EMF, TIFF, or one of them in an Access or BDE wrapper)");
  if (!bitmap.starts_with("BM")) throw ToolError(path, "a TIFF the converter refuses (or a damaged one)");
  auto graphic = std::make_unique<TBitmap>();
  TMemoryStream stream(bitmap);
  graphic->LoadFromStream(stream);
  return graphic;
}

// Chooses the decoder by content, then lets that graphic class read the file itself. Files without
// a known signature take the longer way through storedPicture.
std::unique_ptr<TGraphic> loadPicture(const std::string& path) {
  const char* extension = extensionByContent(path);
  if (!extension) return storedPicture(path);
  std::unique_ptr<TGraphic> graphic = NewGraphicForExtension(extension);
  graphic->LoadFromFile(path);
  return graphic;
}

// The largest size of the picture's shape inside the box: scaled up or down, at least 1 pixel.
QRect fitted(int width, int height, const PixelSize& box) {
  // The smaller ratio wins, so both sides fit. For 400 x 300 in a 100 x 100 box the ratios are
  // 0.25 and 0.33, giving 100 x 75. Width and height must be above zero, which run checks first.
  const double scale = std::min(static_cast<double>(box.width) / width, static_cast<double>(box.height) / height);
  // Adding 0.5 rounds to the nearest pixel. A 1000 x 2 picture in a 100 x 100 box has a height of
  // 0.2, which rounds to 0 and is raised to 1.
  return QRect(0, 0, std::max(1, static_cast<int>(width * scale + 0.5)), std::max(1, static_cast<int>(height * scale + 0.5)));
}

// Loads the picture, works out the target size, then draws it into a new bitmap and saves that.
// The output file is written last, so a picture refused by one of the checks leaves OUT untouched.
int run(const Arguments& arguments) {
  const std::string in = *arguments.Positional(0);
  const auto fit = ParsePixelSize(arguments.Value("fit"), "fit");
  // Needed before the picture is loaded and drawn, since metafile text uses Qt's fonts.
  EnsureGuiApplication();

  std::unique_ptr<TGraphic> graphic = loadPicture(in);
  // Also protects fitted, which divides by both sizes.
  if (graphic->Empty() || graphic->Width() <= 0 || graphic->Height() <= 0) throw ToolError(in, "the picture is empty");
  const QRect target = fit ? fitted(graphic->Width(), graphic->Height(), *fit) : QRect(0, 0, graphic->Width(), graphic->Height());
  // Multiplied in 64 bits, as 50000 x 50000 would overflow an int. The limit applies to the target
  // and not to the source, which is why --fit can help with a large picture.
  if (static_cast<int64_t>(target.width()) * target.height() > kMaxBitmapPixels)
    throw ToolError(in, "the picture is too large to render (" + std::to_string(target.width()) + " x " +
                            std::to_string(target.height()) + "); give --fit");
  TBitmap bitmap;
  bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  bitmap.SetSize(target.width(), target.height());
  // Scales and converts in one step: whatever the source's kind or size, it fills the target
  // rectangle.
  bitmap.Canvas().StretchDraw(target, *graphic);
  bitmap.SaveToFile(*arguments.Positional(1));
  return exitcode::kSuccess;
}

}  // namespace

Subcommand RenderCommand() {
  return {"render", "IN OUT.bmp [--fit WxH]", "draws a picture file into a 24-bit bitmap",
          "Decodes a picture file (BMP, JPEG, ICO/CUR, WMF, EMF; recognised by its content) and writes\n"
          "what the graphics layer draws of it as a 24-bit bitmap: icons and metafiles on a white\n"
          "bitmap of their size, as the picture control draws them. Any other file is taken as a\n"
          "picture field's bytes: a TIFF, or a picture behind the Access OLE wrapper or the BDE\n"
          "header, converted as the picture control converts it.\n"
          "  --fit WxH   scale (up or down) to the largest size inside W x H, keeping the aspect ratio\n",
          {{"fit", true, false}}, 2, 2, run};
}

}  // namespace zedatool
