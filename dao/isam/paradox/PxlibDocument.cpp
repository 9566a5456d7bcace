/*
 * Ties a pxlib document, and the file it may read, to one object's lifetime, with pxlib's messages
 * routed into the caller's string.
 */
#include "dao/isam/paradox/PxlibDocument.h"

#include <mutex>

namespace dao::isam::paradox {

namespace {

void keepError(pxdoc_t*, int, const char* message, void* data) {
  auto* kept = static_cast<std::string*>(data);
  if (kept->empty()) *kept = message;
}

}  // namespace

void BootPxlib() {
  static std::once_flag booted;
  std::call_once(booted, [] { PX_boot(); });
}

PxlibDocument::PxlibDocument(std::string* errors) {
  BootPxlib();
  doc = PX_new3(keepError, nullptr, nullptr, nullptr, errors);
}

PxlibDocument::~PxlibDocument() {
  if (doc) {
    // PX_close can still report through keepError, so the string given at construction must
    // outlive this object.
    if (opened) PX_close(doc);
    PX_delete(doc);
  }
  if (file) std::fclose(file);
}

bool PxlibDocument::Open(const std::string& path) {
  file = std::fopen(path.c_str(), "rb");
  opened = doc && file && PX_open_fp(doc, file) >= 0;
  return opened;
}

}  // namespace dao::isam::paradox
