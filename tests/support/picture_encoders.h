// JPEG, GIF and WebP files made in the tests by the encoders of the same
// libraries the program decodes with (libjpeg-turbo, giflib, libwebp), so
// that the tests know every sample they put in.
#pragma once

#include <cstdint>
#include <vector>

namespace testenc {

using Bytes = std::vector<std::uint8_t>;

// `width` x `height` pixels of `channels` samples each, row after row: a
// smooth ramp with a little noise, reproducible.
Bytes samplePixels(int width, int height, int channels);

struct JpegPlan {
  int width = 16;
  int height = 16;
  int channels = 3;   // 1 grey, 3 RGB (stored as YCbCr), 4 CMYK (Adobe, inverted)
  bool ycck = false;  // 4 channels stored as YCCK
  int quality = 90;
  int lumaH = 2;  // the luma's sampling factors: 2 x 2 is 4:2:0, 1 x 1 is 4:4:4
  int lumaV = 2;
  bool progressive = false;
  bool arithmetic = false;
  bool optimised = false;
  int restartRows = 0;  // a restart marker every this many MCU rows
  int orientation = 0;  // an Exif block with this orientation; 0 for none
};

Bytes encodeJpeg(const JpegPlan& plan, const Bytes& samples);

// An APP1 payload: "Exif\0\0" and a TIFF header whose first IFD holds the
// orientation tag, little- or big-endian.
Bytes exifBlock(int orientation, bool bigEndian);

struct GifPlan {
  int screenWidth = 8;
  int screenHeight = 8;
  int left = 0;
  int top = 0;
  int width = 8;
  int height = 8;
  bool interlaced = false;
  int transparent = -1;  // the transparent index of the first image; -1 for none
  int frames = 1;        // further frames repeat the first
  bool globalPalette = true;
  bool localPalette = false;
};

// `indices` holds width x height palette indices; `palette` 3 bytes an entry
// (a power of two entries, 2 to 256).
Bytes encodeGif(const GifPlan& plan, const Bytes& indices, const Bytes& palette);

// RGBA samples, 4 a pixel.
Bytes encodeWebp(const Bytes& rgba, int width, int height, bool lossless, bool alpha);

// An animation of `frames` frames, each `rgba` shifted in colour.
Bytes encodeAnimatedWebp(const Bytes& rgba, int width, int height, int frames);

}  // namespace testenc
