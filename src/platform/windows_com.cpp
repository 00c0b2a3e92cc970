/*
 * Creates the imaging factory in this process and formats result codes; COM must already be
 * started on the calling thread.
 */
#include "windows_com.h"

#include <cstdio>

namespace pixelvane::wic {

HRESULT createFactory(Com<IWICImagingFactory>& factory) {
  return CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                          IID_IWICImagingFactory, reinterpret_cast<void**>(factory.out()));
}

std::string hresultCode(HRESULT result) {
  char code[16];
  // Ten characters and the closing NUL fit in the 16.
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
  return code;
}

}  // namespace pixelvane::wic
