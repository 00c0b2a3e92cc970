// What the readers' Windows halves share: COM started on each loading
// thread, COM interfaces held and released, and a file in memory opened by
// the Windows Imaging Component's decoder for it. Windows only.
#pragma once

#include <wincodec.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace pixelvane::wic {

// Holds one COM interface and releases it.
template <typename T>
class Com {
 public:
  Com() = default;
  ~Com() {
    if (p_ != nullptr) p_->Release();
  }
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  Com& operator=(Com&& other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  T** out() { return &p_; }
  T* operator->() const { return p_; }
  T* get() const { return p_; }

 private:
  T* p_ = nullptr;
};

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
