#pragma once
// The errors of the picture classes. A decoder that meets bytes it cannot trust raises
// EInvalidGraphic, naming the format and the reason, and leaves the graphic it was loading as it
// was, so a caller such as the picture control can catch it and show an empty picture.

#include "platform/rtl/Exceptions.h"

class EInvalidGraphic : public Exception {
public:
  using Exception::Exception;
};

// An operation the graphic does not support (saving a format it only reads, an unknown class).
class EInvalidGraphicOperation : public Exception {
public:
  using Exception::Exception;
};
