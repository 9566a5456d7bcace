#pragma once
// The automation layer's own failures, each with its HRESULT-style code so callers can tell them
// apart: unknown member, wrong argument count, argument of the wrong type, a member that does not
// allow the asked kind of call, COM not initialised on the thread, an unknown class name.

#include <cstdint>
#include <string>

#include "platform/rtl/Exceptions.h"

namespace com {

using HRESULT = int32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003u);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006u);
constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000Eu);
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);
constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3u);

class EOleSysError : public Exception {
public:
  EOleSysError(HRESULT code, std::string message) : Exception(std::move(message)), code_(code) {}
  HRESULT ErrorCode() const { return code_; }

private:
  HRESULT code_;
};

}  // namespace com
