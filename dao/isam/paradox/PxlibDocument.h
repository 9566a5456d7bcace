#pragma once
// A pxlib document, booted once per process, its errors kept for the DAO error the caller raises
// (pxlib reports them through a handler rather than by return).

extern "C" {
#include <paradox.h>  // pxlib's header declares its functions without C linkage
}

#include <cstdio>
#include <string>

namespace dao::isam::paradox {

// Starts pxlib; safe to call from every entry point.
void BootPxlib();

// A document whose errors go to `errors` (the first one kept), closed and freed when it goes,
// with the file it opened for reading (pxlib's own PX_open_file opens it for writing too).
struct PxlibDocument {
  explicit PxlibDocument(std::string* errors);
  ~PxlibDocument();
  PxlibDocument(const PxlibDocument&) = delete;
  PxlibDocument& operator=(const PxlibDocument&) = delete;
  // Opens `path` for reading; false when it cannot (pxlib's words are in the errors).
  bool Open(const std::string& path);

  pxdoc_t* doc;
  std::FILE* file = nullptr;
  bool opened = false;  // true once a file is opened or created on it (PX_close then runs)
};

}  // namespace dao::isam::paradox
