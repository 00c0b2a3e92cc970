// PNG encoding on Windows: the Windows Imaging Component's PNG encoder, the
// codec Explorer itself uses. It encodes into a stream in memory, whose
// bytes then go to the sink, the rows handed over one at a time in the
// order of bytes its pixel formats have (blue, green, red, alpha).
#include <wincodec.h>
#include <windows.h>

#include <string>
#include <vector>

#include "png_encoder.h"
#include "windows_com.h"

namespace pixelvane::preview_detail {

namespace {

using wic::Com;

bool failed(const char* step, HRESULT result, std::string& problem) {
  problem =
      std::string("the PNG encoder failed to ") + step + " (" + wic::hresultCode(result) + ")";
  return false;
}

}  // namespace

bool encodePng(const Picture& picture, bool withAlpha, const PngSink& sink, std::string& problem) {
  // COM is started for the encoding and ended after it.
  const wic::ComThread com;
  if (!com.ready()) {
    problem = "COM could not be started for the PNG encoder";
    return false;
  }
  Com<IWICImagingFactory> factory;
  HRESULT result = wic::createFactory(factory);
  if (FAILED(result)) return failed("start", result, problem);
  Com<IStream> stream;
  result = CreateStreamOnHGlobal(nullptr, TRUE, stream.out());
  if (FAILED(result)) return failed("get memory", result, problem);
  Com<IWICBitmapEncoder> encoder;
  result = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.out());
  if (FAILED(result)) return failed("start", result, problem);
  result = encoder->Initialize(stream.get(), WICBitmapEncoderNoCache);
  if (FAILED(result)) return failed("start", result, problem);
  Com<IWICBitmapFrameEncode> frame;
  result = encoder->CreateNewFrame(frame.out(), nullptr);
  if (FAILED(result)) return failed("start a frame", result, problem);
  result = frame->Initialize(nullptr);
  if (FAILED(result)) return failed("start a frame", result, problem);
  const auto width = static_cast<UINT>(picture.width());
  const auto height = static_cast<UINT>(picture.height());
  result = frame->SetSize(width, height);
  if (FAILED(result)) return failed("take the size", result, problem);
  WICPixelFormatGUID format =
      withAlpha ? GUID_WICPixelFormat32bppBGRA : GUID_WICPixelFormat24bppBGR;
  const WICPixelFormatGUID wanted = format;
  result = frame->SetPixelFormat(&format);
  if (FAILED(result) || !IsEqualGUID(format, wanted)) {
    return failed("take the pixel format", FAILED(result) ? result : E_FAIL, problem);
  }
  const UINT channels = withAlpha ? 4 : 3;
  const UINT stride = channels * width;
  std::vector<BYTE> row(stride);
  for (int y = 0; y < picture.height(); ++y) {
    const std::span<const Pixel> pixels = picture.row(y);
    BYTE* out = row.data();
    for (const Pixel& pixel : pixels) {
      out[0] = pixel.blue;
      out[1] = pixel.green;
      out[2] = pixel.red;
      if (withAlpha) out[3] = pixel.alpha;
      out += channels;
    }
    result = frame->WritePixels(1, stride, stride, row.data());
    if (FAILED(result)) return failed("take the pixels", result, problem);
  }
  result = frame->Commit();
  if (FAILED(result)) return failed("end the frame", result, problem);
  result = encoder->Commit();
  if (FAILED(result)) return failed("end the file", result, problem);
  // The encoded file, from the start of the stream to its end.
  LARGE_INTEGER start{};
  result = stream->Seek(start, STREAM_SEEK_SET, nullptr);
  if (FAILED(result)) return failed("hand over the file", result, problem);
  std::vector<char> buffer(std::size_t{1} << 16);
  for (;;) {
    ULONG got = 0;
    result = stream->Read(buffer.data(), static_cast<ULONG>(buffer.size()), &got);
    if (FAILED(result)) return failed("hand over the file", result, problem);
    if (got == 0) break;
    if (!sink(buffer.data(), got)) return false;
  }
  return true;
}

}  // namespace pixelvane::preview_detail
