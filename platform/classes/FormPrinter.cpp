/*
 * Walks the tree depth first and appends its text to one growing string. printObject writes the
 * header, then the properties, then the nested objects, which is the order the parser insists on.
 * printProperties gets its values from valueText, which returns text without a final line break
 * and calls printProperties again for collection items. The indentation level is passed down as an
 * argument, and values of several lines indent their own lines from it. An exception from a value
 * ends the whole print.
 */
#include "platform/classes/FormPrinter.h"

#include <charconv>
#include <cmath>

#include "platform/rtl/Exceptions.h"

namespace {

constexpr size_t kStringPiece = 64;
constexpr size_t kBinaryLine = 32;

std::string indent(int level) { return std::string(static_cast<size_t>(level) * 2, ' '); }

// Appends a line break and the indentation of `level`.
void newLine(std::string& out, int level) {
  out += '\n';
  out.append(static_cast<size_t>(level) * 2, ' ');
}

std::string floatText(double value) {
  if (!std::isfinite(value)) throw EWriteError("A floating-point value that is not finite cannot be stored");
  char buffer[64];
  // to_chars gives the shortest form that reads back to the same double. The value 2 comes out as
  // 2 and gets .0 added below, while 1e+30 stays as it is.
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, end);
  // The reader takes a number without '.' or exponent for an integer.
  if (text.find_first_of(".eE") == std::string::npos) text += ".0";
  return text;
}

// A string as stored: runs of printable ASCII in quotes, control characters and valid UTF-8
// sequences as #code (so descriptions stay ASCII), any other byte as it is, inside quotes (so
// no byte is lost).
struct Atom {
  std::string text;
  bool quoted;
};

// The code point of the valid, shortest UTF-8 sequence at `bytes[at]`, and its length; 0 when
// there is none.
size_t utf8Sequence(std::string_view bytes, size_t at, uint32_t& code) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  unsigned char lead = byte(at);
  size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || at + length > bytes.size()) return 0;
  // Keeps the payload bits of the lead byte. For C3 A9, C3 & 1F is 3, and (3 << 6) | 29 is E9,
  // which is stored as #233.
  code = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  // Refuses overlong forms, surrogates and values past 10FFFF. C0 80, for example, decodes to 0,
  // below the minimum of 80 for two bytes.
  static const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

std::vector<Atom> atoms(std::string_view bytes) {
  std::vector<Atom> result;
  for (size_t i = 0; i < bytes.size();) {
    auto byte = static_cast<unsigned char>(bytes[i]);
    uint32_t code = byte;
    size_t length = byte >= 0x80 ? utf8Sequence(bytes, i, code) : 1;
    // When utf8Sequence returns 0 the code may be half decoded, but it is not used then: the byte
    // goes into the quoted branch.
    if (byte < 32 || byte == 127 || length > 1) {
      result.push_back({std::string(1, '#').append(std::to_string(code)), false});
    } else {
      result.push_back({byte == '\'' ? "''" : std::string(1, static_cast<char>(byte)), true});
    }
    // A byte that starts no valid sequence still advances by one, or the loop would not end.
    i += length == 0 ? 1 : length;
  }
  return result;
}

// The atoms a, tab, b become 'a'#9'b'. A quote still open at the end is closed, so a range can
// stand alone as one piece, and an empty range gives ''.
std::string join(const std::vector<Atom>& parts, size_t first, size_t last) {
  std::string out;
  bool open = false;
  for (size_t i = first; i < last; ++i) {
    if (parts[i].quoted != open) {
      out += '\'';
      open = !open;
    }
    out += parts[i].text;
  }
  if (open) out += '\'';
  return out.empty() ? "''" : out;
}

// Long strings become pieces of about kStringPiece characters, one to a line, joined by '+'.
std::string stringText(const std::string& text, int level) {
  std::vector<Atom> parts = atoms(text);
  size_t total = 0;
  // Counts the escaped characters without the enclosing quotes, so a written line can be longer
  // than the limit.
  for (const Atom& atom : parts) total += atom.text.size();
  if (total <= kStringPiece) return join(parts, 0, parts.size());
  std::string out;
  for (size_t first = 0; first < parts.size();) {
    size_t last = first, width = 0;
    // Breaks fall between atoms, so a #code or a doubled quote is not torn apart. Taking the first
    // atom unconditionally guarantees progress. 100 plain letters give pieces of 64 and 36.
    while (last < parts.size() && (last == first || width + parts[last].text.size() <= kStringPiece)) {
      width += parts[last++].text.size();
    }
    newLine(out, level + 1);
    out += join(parts, first, last);
    if (last < parts.size()) out += " +";
    first = last;
  }
  return out;
}

std::string binaryText(const std::string& bytes, int level) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out = "{";
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Also true for the first byte, so data starts on its own line and empty data stays {}.
    if (i % kBinaryLine == 0) newLine(out, level + 1);
    auto byte = static_cast<unsigned char>(bytes[i]);
    out += digits[byte >> 4];
    out += digits[byte & 15];
  }
  return out + "}";
}

void printProperties(const std::vector<FormProperty>& properties, int level, std::string& out);

std::string valueText(const FormValue& value, int level) {
  switch (value.GetKind()) {
    case FormValue::Kind::Integer: return std::to_string(value.AsInteger());
    case FormValue::Kind::Float: return floatText(value.AsFloat());
    case FormValue::Kind::String: return stringText(value.AsString(), level);
    case FormValue::Kind::Ident: return value.AsIdent();
    case FormValue::Kind::Set: {
      std::string out = "[";
      for (const std::string& name : value.AsSet()) out += (out.size() > 1 ? ", " : "") + name;
      return out + "]";
    }
    case FormValue::Kind::List: {
      std::string out = "(";
      for (const FormValue& item : value.AsList()) {
        newLine(out, level + 1);
        out += valueText(item, level + 1);
      }
      return out + ")";
    }
    case FormValue::Kind::Binary: return binaryText(value.AsBinary(), level);
    case FormValue::Kind::Collection: {
      std::string out = "<";
      for (const FormItem& item : value.AsCollection()) {
        newLine(out, level + 1);
        out += "item\n";
        printProperties(item.properties, level + 2, out);
        out += indent(level + 1) + "end";
      }
      return out + ">";
    }
  }
  return {};
}

void printProperties(const std::vector<FormProperty>& properties, int level, std::string& out) {
  for (const FormProperty& property : properties) {
    std::string text = valueText(property.value, level);
    // Long strings begin with a line break; for them the blank after '=' is left out, so that none
    // trails at the end of the line.
    out += indent(level) + property.name + (!text.empty() && text.front() == '\n' ? " =" : " = ") + text + "\n";
  }
}

const char* keyword(FormObject::Flavor flavor) {
  switch (flavor) {
    case FormObject::Flavor::Inherited: return "inherited";
    case FormObject::Flavor::Inline: return "inline";
    default: return "object";
  }
}

void printObject(const FormObject& object, int level, std::string& out) {
  out += indent(level) + keyword(object.flavor) + " ";
  // Without a name the header is just the class, which the parser reads back as an unnamed object.
  if (!object.name.empty()) out += object.name + ": ";
  out += object.className + "\n";
  printProperties(object.properties, level + 1, out);
  for (const FormObject& child : object.children) printObject(child, level + 1, out);
  out += indent(level) + "end\n";
}

}  // namespace

std::string PrintFormText(const FormObject& object) {
  std::string out;
  printObject(object, 0, out);
  return out;
}
