// What the readers' Windows halves share: a file in memory opened by the
// Windows Imaging Component's decoder for it, on a thread whose COM is
// started once and ended with the thread (windows_com.h). Windows only.
#pragma once

#include <wincodec.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "windows_com.h"

namespace pixelvane::wic {

// A file held in memory, opened by the system's decoder for its format.
struct OpenFile {
  Com<IWICImagingFactory> factory;
  Com<IWICStream> stream;
  Com<IWICBitmapDecoder> decoder;
  Com<IWICBitmapFrameDecode> frame;  // the first frame
  UINT frames = 0;
};

// Starts COM on this thread (once) and opens `bytes`, which must outlive
// `file`. WINCODEC_ERR_COMPONENTNOTFOUND says the system has no decoder for
// the format.
HRESULT open(const std::uint8_t* bytes, std::size_t size, OpenFile& file);

// A converter from the first frame to `format`, for CopyPixels.
HRESULT convert(OpenFile& file, REFWICPixelFormatGUID format, Com<IWICFormatConverter>& converter);

// "Windows codec error 0x88982F50", for a reason's detail.
std::string errorText(HRESULT result);

}  // namespace pixelvane::wic
