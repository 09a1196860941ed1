// The library's free functions and the KORVAX1 object.
#include <cstdlib>
#include <new>

#include "korvax1x.h"

extern "C" KX_API void* KX_GetInterface(unsigned long version) {
  if (version != KX_INTERFACE_VERSION) return nullptr;
  return new (std::nothrow) KORVAX1{};
}

extern "C" KX_API std::uint16_t KX_GetDLLVersion() {
  return KX_DLL_VERSION;
}
