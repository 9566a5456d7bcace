#pragma once
// Text keys in Jet's General sort orders: the one of Jet 3 (Access 97), the one of Jet 4 and
// ACE up to Access 2007 ("General - Legacy") and the one of Access 2010 and later.
//
// Each character has a weight: one to four bytes that place it in the order, the same for a
// letter's capital and small forms (General ignores case). An accented letter also has an accent
// code, a character such as a control character has no weight but a code of its own, and a few
// are ignored. A key is the weights of the text's characters, the end byte 0x01, then the accent
// codes (one per weighted character, 0x02 for none, the trailing 0x02s left out), then, when the
// text holds characters without weight, three end bytes and for each of them its position and
// code; last the closing byte 0x00. A descending key inverts all of that and closes with 0x00.
// Jet 3 keys are the weights and the closing byte only; a Jet 3 text with an accented or
// unprintable character gives UnencodableValue, as its layout is not known here.
//
// Weights are known here for the first 256 characters (Latin-1; in Jet 3 the Windows-1252 code
// page, in which Jet 3 keeps its texts). A text holding any other character gives
// UnencodableValue naming it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dao/jetfile/IndexKey.h"

namespace dao::jetfile {

// Why texts of this sort order cannot be encoded here, or nullopt when they can.
std::optional<std::string> WhyCannotEncodeText(JetFormat format, TextSortOrder order);

// Appends the key of the UTF-8 text `text` (the flag byte excluded). Raises UnencodableValue for a
// text that is no valid UTF-8 or holds a character without a known weight.
void AppendTextKey(JetFormat format, TextSortOrder order, std::string_view text, bool descending, std::vector<uint8_t>& key);

}  // namespace dao::jetfile
