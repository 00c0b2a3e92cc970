#include "wic_decoder.h"

#include <cstdio>

namespace pixelvane::wic {

namespace {

// COM is started once on each thread that loads, and ended with the thread.
class ComThread {
 public:
  ComThread() : result_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
  ~ComThread() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComThread(const ComThread&) = delete;
  ComThread& operator=(const ComThread&) = delete;

  // A thread whose COM was started in another mode still works.
  bool ready() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

 private:
  HRESULT result_;
};

}  // namespace

HRESULT open(const std::uint8_t* bytes, std::size_t size, OpenFile& file) {
  thread_local ComThread com;
  if (!com.ready()) return E_FAIL;
  if (size > 0xFFFFFFFFU) return E_OUTOFMEMORY;
  HRESULT result =
      CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                       IID_IWICImagingFactory, reinterpret_cast<void**>(file.factory.out()));
  if (SUCCEEDED(result)) result = file.factory->CreateStream(file.stream.out());
  if (SUCCEEDED(result)) {
    result = file.stream->InitializeFromMemory(const_cast<BYTE*>(bytes), static_cast<DWORD>(size));
  }
  if (SUCCEEDED(result)) {
    result = file.factory->CreateDecoderFromStream(file.stream.get(), nullptr,
                                                   WICDecodeMetadataCacheOnDemand,
                                                   file.decoder.out());
  }
  if (SUCCEEDED(result)) result = file.decoder->GetFrameCount(&file.frames);
  if (SUCCEEDED(result)) result = file.decoder->GetFrame(0, file.frame.out());
  return result;
}

HRESULT convert(OpenFile& file, REFWICPixelFormatGUID format, Com<IWICFormatConverter>& converter) {
  HRESULT result = file.factory->CreateFormatConverter(converter.out());
  if (SUCCEEDED(result)) {
    result = converter->Initialize(file.frame.get(), format, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom);
  }
  return result;
}

std::string errorText(HRESULT result) {
  char text[48];
  std::snprintf(text, sizeof text, "Windows codec error 0x%08lX",
                static_cast<unsigned long>(result));
  return text;
}

}  // namespace pixelvane::wic
