#pragma once
// The code page of a dBASE file's texts, named by the language driver byte of its header (byte
// 29), and the conversion of its texts to and from UTF-8.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace dao::isam::dbase {

// The Windows or DOS code page a language driver byte names; 437 (the DOS code page dBASE III and
// IV wrote their files in) for 0 and for a byte no table names.
int CodePageOfDriver(uint8_t languageDriver);

// A converter kept open for the texts of one file; not for use by two threads at once.
class CodePage {
public:
  explicit CodePage(int number);
  ~CodePage();
  CodePage(CodePage&&) noexcept;
  CodePage& operator=(CodePage&&) noexcept;
  int Number() const { return number_; }

  // The file's bytes as UTF-8; a byte the code page does not define becomes U+FFFD.
  std::string Decode(std::string_view bytes) const;
  // The text in the code page, or nothing when a character has no place in it.
  std::optional<std::string> Encode(std::string_view utf8) const;

private:
  struct Converters;
  int number_;
  std::unique_ptr<Converters> converters_;
};

}  // namespace dao::isam::dbase
