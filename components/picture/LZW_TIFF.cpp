#include "components/picture/LZW_TIFF.h"

namespace tiffconv {

bool DecompressLzw(const Conversion&, TStream&, uint32_t, uint32_t, uint16_t, uint32_t, std::unique_ptr<TFileStream>&) {
  return false;
}

}  // namespace tiffconv
