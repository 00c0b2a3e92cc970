/*
 * Turns raw samples into JPEG, GIF and WebP bytes in memory, and makes sample values and an Exif
 * payload to go with them. The encoders share no state: a call sets up its library's encoder,
 * feeds it rows or frames and closes it. JPEG and WebP results are copied out of a buffer the
 * library allocated, while GIF output is appended straight to the returned Bytes. Input sizes are
 * not compared with the plan, so the caller must supply enough samples for the width and height
 * given.
 */
#include "picture_encoders.h"

#include <cstdio>
// clang-format off
#include <jpeglib.h>
// clang-format on
#include <gif_lib.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <cstdlib>
#include <stdexcept>

namespace testenc {

Bytes samplePixels(int width, int height, int channels) {
  Bytes out;
  // Starting from the same number at every call makes equal arguments give equal samples.
  std::uint32_t noise = 12345;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < channels; ++c) {
        noise = noise * 1103515245U + 12345U;
        // The divisors are at least 1, so a picture one pixel wide or high does not divide by
        // zero. Channels weigh the directions differently: at the right end of the top row,
        // channels 0, 1 and 2 have ramps of 85, 170 and 255.
        const int ramp = (x * 255 / std::max(width - 1, 1) * (c + 1) + y * 255 / std::max(height - 1, 1) * (3 - c % 3)) / 3;
        // The shift leaves noise of 0 to 31. The sum may pass 255 and wraps: a ramp of 340 plus
        // noise 10 gives 350 & 0xFF = 94.
        out.push_back(static_cast<std::uint8_t>((ramp + static_cast<int>(noise >> 27)) & 0xFF));
      }
    }
  }
  return out;
}

Bytes exifBlock(int orientation, bool bigEndian) {
  const auto u16 = [bigEndian](Bytes& b, unsigned v) {
    if (bigEndian) {
      b.push_back(static_cast<std::uint8_t>(v >> 8));
      b.push_back(static_cast<std::uint8_t>(v));
    } else {
      b.push_back(static_cast<std::uint8_t>(v));
      b.push_back(static_cast<std::uint8_t>(v >> 8));
    }
  };
  // The order of the halves must follow the byte order too: 8 becomes 00 00 00 08 big-endian and
  // 08 00 00 00 little-endian.
  const auto u32 = [&u16, bigEndian](Bytes& b, unsigned v) {
    u16(b, bigEndian ? v >> 16 : v & 0xFFFF);
    u16(b, bigEndian ? v & 0xFFFF : v >> 16);
  };
  Bytes b = {'E', 'x', 'i', 'f', 0, 0};
  b.push_back(bigEndian ? 'M' : 'I');
  b.push_back(bigEndian ? 'M' : 'I');
  u16(b, 42);
  // The IFD's offset counts from the byte-order mark, not from "Exif", so 8 means right after this
  // field.
  u32(b, 8);
  u16(b, 2);  // two entries: ImageDescription's neighbour tag first, then the orientation
  u16(b, 0x010F);
  u16(b, 2);
  u32(b, 4);
  // Four bytes fit in the entry's value field, so they stand there in place of an offset.
  b.insert(b.end(), {'c', 'a', 'm', 0});
  u16(b, 0x0112);
  u16(b, 3);
  u32(b, 1);
  u16(b, static_cast<unsigned>(orientation));
  // Pads the two-byte orientation to the four bytes of a value field; the zero after it says that
  // no further IFD follows.
  u16(b, 0);
  u32(b, 0);
  return b;
}

Bytes encodeJpeg(const JpegPlan& plan, const Bytes& samples) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  // The standard handler ends the process on a fatal error, which is why the calls below have no
  // result to test.
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(plan.width);
  cinfo.image_height = static_cast<JDIMENSION>(plan.height);
  cinfo.input_components = plan.channels;
  cinfo.in_color_space = plan.channels == 1 ? JCS_GRAYSCALE : plan.channels == 4 ? JCS_CMYK : JCS_RGB;
  // Derives its settings from the input colour space, so that must be set first, and overwrites
  // the colour space, sampling and coding fields, so the plan's own choices must come after.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, plan.quality, TRUE);
  if (plan.ycck) jpeg_set_colorspace(&cinfo, JCS_YCCK);
  if (plan.channels == 3) {
    cinfo.comp_info[0].h_samp_factor = plan.lumaH;
    cinfo.comp_info[0].v_samp_factor = plan.lumaV;
  }
  if (plan.progressive) jpeg_simple_progression(&cinfo);
  cinfo.arith_code = plan.arithmetic ? TRUE : FALSE;
  cinfo.optimize_coding = plan.optimised ? TRUE : FALSE;
  cinfo.restart_in_rows = plan.restartRows;
  jpeg_start_compress(&cinfo, TRUE);
  if (plan.orientation != 0) {
    // Even orientations are written big-endian and odd ones little-endian, so a run over 1 to 8
    // covers both byte orders. The marker has to go between jpeg_start_compress and the first
    // scanline.
    const Bytes exif = exifBlock(plan.orientation, plan.orientation % 2 == 0);
    jpeg_write_marker(&cinfo, JPEG_APP0 + 1, exif.data(), static_cast<unsigned>(exif.size()));
  }
  // CMYK goes in as Adobe files store it: inverted.
  Bytes row(static_cast<std::size_t>(plan.width * plan.channels));
  while (cinfo.next_scanline < cinfo.image_height) {
    const std::size_t at = std::size_t{cinfo.next_scanline} * row.size();
    for (std::size_t i = 0; i < row.size(); ++i) {
      row[i] = plan.channels == 4 ? static_cast<std::uint8_t>(255 - samples[at + i]) : samples[at + i];
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // buffer and size are final only after jpeg_finish_compress. Destroying the compressor does not
  // free the buffer, so it is released here, after the copy.
  Bytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

namespace {

// giflib's write callback: UserData is the Bytes given to EGifOpen, and returning less than count
// would count as a failed write.
int appendGif(GifFileType* gif, const GifByteType* bytes, int count) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), bytes, bytes + count);
  return count;
}

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

}  // namespace

Bytes encodeGif(const GifPlan& plan, const Bytes& indices, const Bytes& palette) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, appendGif, &error);
  check(gif != nullptr, "EGifOpen");
  const int entries = static_cast<int>(palette.size() / 3);
  // Returns null unless the number of entries is a power of two, which the check below turns into
  // an exception.
  ColorMapObject* map = GifMakeMapObject(entries, reinterpret_cast<const GifColorType*>(palette.data()));
  check(map != nullptr, "GifMakeMapObject");
  // Graphics control extensions belong to GIF89a, and the version must be chosen before the screen
  // descriptor is written.
  EGifSetGifVersion(gif, true);
  check(EGifPutScreenDesc(gif, plan.screenWidth, plan.screenHeight, 8, 0,
                          plan.globalPalette ? map : nullptr) == GIF_OK,
        "EGifPutScreenDesc");
  for (int frame = 0; frame < plan.frames; ++frame) {
    // The block goes before the image it applies to. An animation gets one even without
    // transparency, for its delay; -1 is then giflib's own value for no transparent colour.
    if (plan.transparent >= 0 || plan.frames > 1) {
      GraphicsControlBlock control{};
      control.DisposalMode = DISPOSAL_UNSPECIFIED;
      control.DelayTime = 10;
      control.TransparentColor = plan.transparent;
      GifByteType extension[4];
      const size_t length = EGifGCBToExtension(&control, extension);
      check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) ==
                GIF_OK,
            "EGifPutExtension");
    }
    check(EGifPutImageDesc(gif, plan.left, plan.top, plan.width, plan.height, plan.interlaced,
                           plan.localPalette ? map : nullptr) == GIF_OK,
          "EGifPutImageDesc");
    // giflib writes the rows in the order given: interlaced files want the
    // passes' order.
    std::vector<int> order;
    if (plan.interlaced) {
      // For a height of 8 this gives rows 0, 4, 2, 6, 1, 3, 5, 7.
      for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
        for (int y = start; y < plan.height; y += step) order.push_back(y);
      }
    } else {
      for (int y = 0; y < plan.height; ++y) order.push_back(y);
    }
    for (const int y : order) {
      // EGifPutLine takes a writable buffer, so it gets a copy of the row and the caller's indices
      // stay as they are for later frames.
      Bytes line(indices.begin() + static_cast<std::ptrdiff_t>(y) * plan.width,
                 indices.begin() + static_cast<std::ptrdiff_t>(y + 1) * plan.width);
      check(EGifPutLine(gif, line.data(), plan.width) == GIF_OK, "EGifPutLine");
    }
  }
  GifFreeMapObject(map);
  check(EGifCloseFile(gif, &error) == GIF_OK, "EGifCloseFile");
  return out;
}

Bytes encodeWebp(const Bytes& rgba, int width, int height, bool lossless, bool alpha) {
  std::uint8_t* output = nullptr;
  std::size_t size = 0;
  if (alpha) {
    // Lossless keeps the samples of visible pixels, but libwebp's default settings may change the
    // colour under Alpha 0.
    size = lossless ? WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &output)
                    : WebPEncodeRGBA(rgba.data(), width, height, width * 4, 80, &output);
  } else {
    Bytes rgb;
    for (std::size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), rgba.begin() + static_cast<std::ptrdiff_t>(i), rgba.begin() + static_cast<std::ptrdiff_t>(i) + 3);
    size = lossless ? WebPEncodeLosslessRGB(rgb.data(), width, height, width * 3, &output)
                    : WebPEncodeRGB(rgb.data(), width, height, width * 3, 80, &output);
  }
  check(size != 0, "WebPEncode");
  Bytes out(output, output + size);
  WebPFree(output);
  return out;
}

Bytes encodeAnimatedWebp(const Bytes& rgba, int width, int height, int frames) {
  WebPAnimEncoderOptions options;
  check(WebPAnimEncoderOptionsInit(&options) != 0, "WebPAnimEncoderOptionsInit");
  WebPAnimEncoder* encoder = WebPAnimEncoderNew(width, height, &options);
  check(encoder != nullptr, "WebPAnimEncoderNew");
  WebPConfig config;
  check(WebPConfigInit(&config) != 0, "WebPConfigInit");
  config.lossless = 1;
  for (int n = 0; n < frames; ++n) {
    Bytes shifted = rgba;
    // Only red moves, modulo 256: in frame 2 a red of 200 becomes 280 - 256 = 24. Neighbouring
    // frames thus differ, and the encoder has no equal ones to merge.
    for (std::size_t i = 0; i < shifted.size(); i += 4) shifted[i] = static_cast<std::uint8_t>(shifted[i] + 40 * n);
    WebPPicture picture;
    check(WebPPictureInit(&picture) != 0, "WebPPictureInit");
    // Must be set before the import, so that the pixels are stored as ARGB and not converted to
    // YUV.
    picture.use_argb = 1;
    picture.width = width;
    picture.height = height;
    check(WebPPictureImportRGBA(&picture, shifted.data(), width * 4) != 0, "WebPPictureImportRGBA");
    check(WebPAnimEncoderAdd(encoder, &picture, n * 100, &config) != 0, "WebPAnimEncoderAdd");
    WebPPictureFree(&picture);
  }
  // A null frame ends the input; its timestamp gives the last frame its 100 ms.
  check(WebPAnimEncoderAdd(encoder, nullptr, frames * 100, nullptr) != 0, "WebPAnimEncoderAdd");
  WebPData data;
  WebPDataInit(&data);
  check(WebPAnimEncoderAssemble(encoder, &data) != 0, "WebPAnimEncoderAssemble");
  Bytes out(data.bytes, data.bytes + data.size);
  WebPDataClear(&data);
  WebPAnimEncoderDelete(encoder);
  return out;
}

}  // namespace testenc
