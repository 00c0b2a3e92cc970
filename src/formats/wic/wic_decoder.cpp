/*
 * Opens a picture held in memory with the Windows codec for its format and sets up the conversion
 * of its first frame. open fills an OpenFile one step after another and returns the first failure;
 * convert uses the factory and frame left there, so it needs an open that succeeded.
 */
#include "wic_decoder.h"

namespace pixelvane::wic {

HRESULT open(const std::uint8_t* bytes, std::size_t size, OpenFile& file) {
  // COM is started once on each thread that loads, and ended with the thread.
  thread_local ComThread com;
  if (!com.ready()) return E_FAIL;
  // The stream takes its length as a DWORD, which would cut 2^32 + 10 bytes down to 10.
  if (size > 0xFFFFFFFFU) return E_OUTOFMEMORY;
  HRESULT result = createFactory(file.factory);
  if (SUCCEEDED(result)) result = file.factory->CreateStream(file.stream.out());
  if (SUCCEEDED(result)) {
    result = file.stream->InitializeFromMemory(const_cast<BYTE*>(bytes), static_cast<DWORD>(size));
  }
  if (SUCCEEDED(result)) {
    result = file.factory->CreateDecoderFromStream(
        file.stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, file.decoder.out());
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

std::string errorText(HRESULT result) { return "Windows codec error " + hresultCode(result); }

}  // namespace pixelvane::wic
