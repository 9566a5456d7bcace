#pragma once
// The record players of the two metafile formats. Both draw every record they know onto the
// device and skip the others; a record whose size or contents do not fit the file raises
// EInvalidGraphic (what was drawn before stays drawn).

#include <string_view>

#include "platform/graphics/MetafileDevice.h"

namespace metafile {

// `records`: the records after the EMF header record's own end (the header is a record too and
// may be included).
void PlayEmf(std::string_view records, Device& device);
// `records`: the records after the 18-byte WMF header.
void PlayWmf(std::string_view records, Device& device);

}  // namespace metafile
