#pragma once
// The exception family of the runtime: every error the platform and the components raise derives
// from Exception, which carries a message and a help context the way the class library's does.

#include <stdexcept>
#include <string>

class Exception : public std::exception {
public:
  explicit Exception(std::string message, int helpContext = 0)
      : message_(std::move(message)), helpContext_(helpContext) {}

  const std::string& Message() const { return message_; }
  void SetMessage(std::string message) { message_ = std::move(message); }
  int HelpContext() const { return helpContext_; }
  const char* what() const noexcept override { return message_.c_str(); }

private:
  std::string message_;
  int helpContext_;
};

// Raised by the dataset framework and the components with their own message texts.
class EDatabaseError : public Exception {
public:
  using Exception::Exception;
};

// A text that does not convert to the asked type (numbers, dates).
class EConvertError : public Exception {
public:
  using Exception::Exception;
};

// Variant conversions that are impossible (Null to text, an array to a number, ...).
class EVariantError : public Exception {
public:
  using Exception::Exception;
};

// Index out of range in TList / TStrings.
class EListError : public Exception {
public:
  using Exception::Exception;
};

// Stream failures: short reads and writes, files that cannot be created or opened.
class EStreamError : public Exception {
public:
  using Exception::Exception;
};
class EReadError : public EStreamError {
public:
  using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
public:
  using EStreamError::EStreamError;
};
class EFCreateError : public EStreamError {
public:
  using EStreamError::EStreamError;
};
class EFOpenError : public EStreamError {
public:
  using EStreamError::EStreamError;
};

// An automation server's error: the DAO error number, the source object ("DAO.Workspace"), the
// description (also the message), and the help file and context that DAO gives with it.
class EOleException : public Exception {
public:
  EOleException(int number, std::string source, std::string description, std::string helpFile = {},
                int helpContext = 0)
      : Exception(description, helpContext),
        number_(number),
        source_(std::move(source)),
        description_(std::move(description)),
        helpFile_(std::move(helpFile)) {}

  int Number() const { return number_; }
  const std::string& Source() const { return source_; }
  const std::string& Description() const { return description_; }
  const std::string& HelpFile() const { return helpFile_; }

private:
  int number_;
  std::string source_;
  std::string description_;
  std::string helpFile_;
};
