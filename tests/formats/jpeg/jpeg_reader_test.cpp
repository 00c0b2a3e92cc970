// The JPEG reader through the front door: the values libjpeg-turbo gives
// with its defaults, grey and CMYK, the Exif orientation, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bmp_builder.h"
#include "jpeg_detail.h"
#include "load_picture.h"
#include "picture_encoders.h"
#include "picture_loading.h"
#include "row_loading.h"

namespace pixelvane {
namespace {

using jpeg_detail::JpegCause;
using jpeg_detail::JpegCode;
using load_test::loadBytes;
using load_test::pictureOf;
using testenc::Bytes;

// A refusal told as the JPEG reader's, down to the reader's own cause.
void expectJpegRefusal(const LoadResult& loaded, JpegCode code, const std::string& reason,
                       const std::string& name) {
  EXPECT_EQ(jpeg_detail::jpegCodeOf(loaded), code) << name;
  load_test::expectRefusal(loaded, code.code, PictureFormat::Jpeg, reason, name);
}

// Sets the size alone; the other fields keep JpegPlan's defaults, which stand for a three-channel
// baseline file.
testenc::JpegPlan plan(int width, int height) {
  testenc::JpegPlan p;
  p.width = width;
  p.height = height;
  return p;
}

// The sample count depends on p.channels, so a test must set the channels before it calls this.
Bytes jpeg(const testenc::JpegPlan& p) {
  return testenc::encodeJpeg(p, testenc::samplePixels(p.width, p.height, p.channels));
}

TEST(JpegReader, GivesEveryPixelAlphaZeroAndGreyAsEqualChannels) {
  testenc::JpegPlan grey = plan(13, 7);
  grey.channels = 1;
  const LoadResult loaded = loadBytes(jpeg(grey));
  ASSERT_EQ(loaded.code, LoadCode::Complete) << loaded.reason;
  EXPECT_EQ(loaded.format, PictureFormat::Jpeg);
  ASSERT_EQ(loaded.picture.width(), 13);
  ASSERT_EQ(loaded.picture.height(), 7);
  // Equal channels alone would also hold for a picture decoded to one flat grey, so at least one
  // pixel has to differ from the first.
  bool varied = false;
  for (int y = 0; y < 7; ++y) {
    for (const Pixel& p : loaded.picture.row(y)) {
      EXPECT_EQ(p.red, p.green);
      EXPECT_EQ(p.red, p.blue);
      EXPECT_EQ(p.alpha, 0);
      varied = varied || p.red != pixelOf(loaded.picture, 0, 0).red;
    }
  }
  EXPECT_TRUE(varied);
}

// A flat CMYK picture, nearly lossless at quality 100, stored as CMYK and
// as YCCK: the inverted Adobe samples are turned back, then
// R = (255 - C)(255 - K) / 255.
TEST(JpegReader, TurnsAdobeCmykAndYcckIntoRgb) {
  for (const bool ycck : {false, true}) {
    testenc::JpegPlan p = plan(16, 16);
    p.channels = 4;
    p.ycck = ycck;
    p.quality = 100;
    Bytes samples;
    // 16 * 16 = 256 pixels, each with C, M, Y and K in that order.
    for (int n = 0; n < 256; ++n) samples.insert(samples.end(), {40, 120, 200, 60});
    const LoadResult loaded = loadBytes(testenc::encodeJpeg(p, samples));
    ASSERT_EQ(loaded.code, LoadCode::Complete) << loaded.reason;
    // Adding 127 rounds the division to the nearest value. Red is (215 * 195 + 127) / 255 = 164,
    // green 103 and blue 42; the tolerance of 2 below leaves room for the rounding of the lossy
    // coding and of the YCCK conversion.
    const auto channel = [](int c, int k) { return ((255 - c) * (255 - k) + 127) / 255; };
    const Pixel centre = pixelOf(loaded.picture, 8, 8);
    EXPECT_NEAR(centre.red, channel(40, 60), 2) << (ycck ? "YCCK" : "CMYK");
    EXPECT_NEAR(centre.green, channel(120, 60), 2) << (ycck ? "YCCK" : "CMYK");
    EXPECT_NEAR(centre.blue, channel(200, 60), 2) << (ycck ? "YCCK" : "CMYK");
    EXPECT_EQ(centre.alpha, 0);
  }
}

// Every orientation gives the upright picture turned as Exif says, with the
// very values of the file without the tag. A quarter turn places the stored
// rows a band at a time: the sizes take less than a band, several bands
// with a short last one, and rows so wide that a band holds fewer rows.
TEST(JpegReader, AppliesTheExifOrientation) {
  struct Size {
    int w;
    int h;
  };
  for (const Size size : {Size{5, 3}, Size{9, 37}, Size{17000, 20}}) {
    const int w = size.w;
    const int h = size.h;
    testenc::JpegPlan p = plan(w, h);
    const LoadResult upright = loadBytes(jpeg(p));
    ASSERT_EQ(upright.code, LoadCode::Complete);
    for (int o = 1; o <= 8; ++o) {
      SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + ", orientation " +
                   std::to_string(o));
      p.orientation = o;
      const LoadResult turned = loadBytes(jpeg(p));
      ASSERT_EQ(turned.code, LoadCode::Complete);
      const bool swapped = o >= 5;
      ASSERT_EQ(turned.picture.width(), swapped ? h : w);
      ASSERT_EQ(turned.picture.height(), swapped ? w : h);
      int wrong = 0;
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          int dx = x;
          int dy = y;
          switch (o) {
            case 2:
              dx = w - 1 - x;
              break;
            case 3:
              dx = w - 1 - x;
              dy = h - 1 - y;
              break;
            case 4:
              dy = h - 1 - y;
              break;
            case 5:
              dx = y;
              dy = x;
              break;
            case 6:
              dx = h - 1 - y;
              dy = x;
              break;
            case 7:
              dx = h - 1 - y;
              dy = w - 1 - x;
              break;
            case 8:
              dx = y;
              dy = w - 1 - x;
              break;
            default:
              break;
          }
          if (pixelOf(turned.picture, dx, dy) != pixelOf(upright.picture, x, y) && wrong++ < 5) {
            ADD_FAILURE() << "at " << x << "," << y;
          }
        }
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

// The byte offset of the first marker `marker` after SOI.
std::size_t markerAt(const Bytes& file, std::uint8_t marker) {
  // Starts after the two SOI bytes and stops one short of the end, since each step reads a pair.
  // The bytes are searched without following segment lengths, so the result is the marker only if
  // no earlier segment's contents hold the same pair.
  for (std::size_t i = 2; i + 1 < file.size(); ++i) {
    if (file[i] == 0xFF && file[i + 1] == marker) return i;
  }
  // The file's size means that the marker was not found.
  return file.size();
}

// A marker segment: FF, the marker, the length field and the payload.
Bytes segment(std::uint8_t marker, const Bytes& payload) {
  const std::size_t length = payload.size() + 2;
  Bytes out(payload.size() + 4);
  out[0] = 0xFF;
  out[1] = marker;
  out[2] = static_cast<std::uint8_t>(length >> 8);
  out[3] = static_cast<std::uint8_t>(length & 0xFF);
  std::copy(payload.begin(), payload.end(), out.begin() + 4);
  return out;
}

// `file` with `bytes` put in at offset `at`.
Bytes inserted(Bytes file, std::size_t at, const Bytes& bytes) {
  file.insert(file.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin(), bytes.end());
  return file;
}

// The orientation comes from the first Exif block before the first scan,
// wherever it stands, as Pillow and libjpeg's marker reader take it: a later
// one does not count, an APP1 of other data does not stop the search, and a
// block after the frame header counts.
TEST(JpegReader, TakesTheOrientationFromTheFirstExifBlock) {
  const Bytes plain = jpeg(plan(5, 3));
  const LoadResult upright = loadBytes(plain);
  ASSERT_EQ(upright.code, LoadCode::Complete);
  const Bytes turned = segment(0xE1, testenc::exifBlock(6, false));
  const Bytes straight = segment(0xE1, testenc::exifBlock(1, true));
  // An Exif block whose only IFD entry is another tag.
  Bytes untagged = testenc::exifBlock(6, false);
  untagged[6 + 8 + 2 + 12] = 0x13;
  const Bytes xmpName = {'h', 't', 't', 'p', ':', '/', '/', 'n', 's', '.', 'a',
                         'd', 'o', 'b', 'e', '.', 'c', 'o', 'm', '/', 'x', 'a',
                         'p', '/', '1', '.', '0', '/', 0,   '<', 'x', '/', '>'};
  const std::size_t afterSoi = 2;
  const std::size_t sof = markerAt(plain, 0xC0);
  const std::size_t dht = markerAt(plain, 0xC4);
  const std::size_t sos = markerAt(plain, 0xDA);
  ASSERT_LT(sof, dht);
  struct Case {
    const char* name;
    Bytes file;
    bool isTurned;
  };
  const Case cases[] = {
      {"TheFirstSaysUpright",
       inserted(plain, afterSoi,
                [&] {
                  Bytes both = straight;
                  both.insert(both.end(), turned.begin(), turned.end());
                  return both;
                }()),
       false},
      {"TheFirstHasNoOrientation",
       inserted(plain, afterSoi,
                [&] {
                  Bytes both = segment(0xE1, untagged);
                  both.insert(both.end(), turned.begin(), turned.end());
                  return both;
                }()),
       false},
      {"AfterAnXmpBlock",
       inserted(plain, afterSoi,
                [&] {
                  Bytes both = segment(0xE1, xmpName);
                  both.insert(both.end(), turned.begin(), turned.end());
                  return both;
                }()),
       true},
      {"AfterTheFrameHeader", inserted(plain, dht, turned), true},
      {"JustBeforeTheScan", inserted(plain, sos, turned), true},
      {"AfterTheFrameHeaderBehindAnUprightOne",
       inserted(inserted(plain, dht, turned), afterSoi, straight), false},
  };
  for (const Case& c : cases) {
    const LoadResult loaded = loadBytes(c.file);
    ASSERT_EQ(loaded.code, LoadCode::Complete) << c.name << ": " << loaded.reason;
    ASSERT_EQ(loaded.picture.width(), c.isTurned ? 3 : 5) << c.name;
    ASSERT_EQ(loaded.picture.height(), c.isTurned ? 5 : 3) << c.name;
    // Turned right: stored (x, y) lands at (h - 1 - y, x).
    EXPECT_EQ(pixelOf(loaded.picture, c.isTurned ? 2 : 0, 0), pixelOf(upright.picture, 0, 0))
        << c.name;
    EXPECT_EQ(pixelOf(loaded.picture, c.isTurned ? 0 : 4, c.isTurned ? 4 : 2),
              pixelOf(upright.picture, 4, 2))
        << c.name;
  }
}

// Segments whose length field says less than its own two bytes: libjpeg
// takes those of APPn, COM and DNL as empty and decodes the picture whole
// without a warning, and so does the walk; a table's is damage to both.
TEST(JpegReader, TakesShortApplicationAndCommentSegmentsAsEmpty) {
  const Bytes plain = jpeg(plan(12, 9));
  const LoadResult expected = loadBytes(plain);
  ASSERT_EQ(expected.code, LoadCode::Complete);
  const auto withField = [&plain](std::uint8_t marker, std::uint8_t length, std::size_t at) {
    return inserted(plain, at, {0xFF, marker, 0, length});
  };
  const std::size_t sof = markerAt(plain, 0xC0);
  struct Case {
    const char* name;
    Bytes file;
  };
  const Case whole[] = {
      {"CommentOfLength0", withField(0xFE, 0, 2)},
      {"CommentOfLength1", withField(0xFE, 1, 2)},
      {"App0OfLength1", withField(0xE0, 1, 2)},
      {"App1OfLength0", withField(0xE1, 0, 2)},
      {"App2OfLength1", withField(0xE2, 1, 2)},
      {"App14OfLength0", withField(0xEE, 0, 2)},
      {"App15OfLength1", withField(0xEF, 1, 2)},
      {"DnlOfLength0", withField(0xDC, 0, 2)},
      {"CommentOfLength0AfterTheFrameHeader", withField(0xFE, 0, markerAt(plain, 0xC4))},
  };
  for (const Case& c : whole) {
    const LoadResult loaded = loadBytes(c.file);
    ASSERT_EQ(loaded.code, LoadCode::Complete) << c.name << ": " << loaded.reason;
    EXPECT_EQ(pictureOf(loaded.picture), pictureOf(expected.picture)) << c.name;
  }
  expectJpegRefusal(loadBytes(withField(0xDB, 0, sof)), JpegCause::Broken,
                    "the JPEG data is damaged (a marker segment shorter than its length field)",
                    "QuantisationTableOfLength0");
}

// Progressive, arithmetic and optimised coding and restart markers code the
// same quantised coefficients as baseline: the same pixels, exactly.
TEST(JpegReader, ReadsEveryCodingOfEightBitsAlike) {
  struct Kind {
    const char* name;
    void (*set)(testenc::JpegPlan&);
  };
  const Kind kinds[] = {
      {"progressive", [](testenc::JpegPlan& p) { p.progressive = true; }},
      {"arithmetic", [](testenc::JpegPlan& p) { p.arithmetic = true; }},
      {"progressive arithmetic", [](testenc::JpegPlan& p) { p.progressive = p.arithmetic = true; }},
      {"optimised", [](testenc::JpegPlan& p) { p.optimised = true; }},
      {"restart markers", [](testenc::JpegPlan& p) { p.restartRows = 1; }},
  };
  // 33 x 17 is one more than a multiple of 16 both ways, so the last column and the last row lie
  // in blocks that are mostly padding, and each coding has to handle them.
  const Bytes samples = testenc::samplePixels(33, 17, 3);
  const LoadResult baseline = loadBytes(testenc::encodeJpeg(plan(33, 17), samples));
  ASSERT_EQ(baseline.code, LoadCode::Complete);
  for (const Kind& k : kinds) {
    testenc::JpegPlan p = plan(33, 17);
    k.set(p);
    const LoadResult loaded = loadBytes(testenc::encodeJpeg(p, samples));
    ASSERT_EQ(loaded.code, LoadCode::Complete) << k.name << ": " << loaded.reason;
    EXPECT_EQ(pictureOf(loaded.picture), pictureOf(baseline.picture)) << k.name;
  }
}

// Each sampling of the chroma decodes to the picture within its loss: 4:4:4
// at quality 100 nearly exactly.
TEST(JpegReader, ReadsEverySampling) {
  // h and v are the luma sampling factors: 2 and 2 halve the chroma both across and down, 2 and 1
  // only across, 1 and 1 not at all. meanError is the largest mean difference allowed for one
  // channel value, and shrinks as more chroma is kept.
  struct Kind {
    const char* name;
    int h;
    int v;
    long meanError;
  };
  const Bytes samples = testenc::samplePixels(33, 17, 3);
  for (const Kind& k : {Kind{"4:2:0", 2, 2, 20}, Kind{"4:2:2", 2, 1, 16}, Kind{"4:4:4", 1, 1, 2}}) {
    testenc::JpegPlan p = plan(33, 17);
    p.quality = 100;
    p.lumaH = k.h;
    p.lumaV = k.v;
    const LoadResult loaded = loadBytes(testenc::encodeJpeg(p, samples));
    ASSERT_EQ(loaded.code, LoadCode::Complete) << k.name << ": " << loaded.reason;
    long total = 0;
    for (int y = 0; y < 17; ++y) {
      for (int x = 0; x < 33; ++x) {
        const Pixel q = pixelOf(loaded.picture, x, y);
        // Three bytes a pixel, row by row: pixel (2, 1) starts at (33 + 2) * 3 = 105.
        const std::uint8_t* s = samples.data() + static_cast<std::ptrdiff_t>(y * 33 + x) * 3;
        total += std::abs(q.red - s[0]) + std::abs(q.green - s[1]) + std::abs(q.blue - s[2]);
      }
    }
    // The total covers 33 * 17 * 3 = 1683 channel values. The division drops the fraction, so a
    // limit of 2 admits totals up to 5048.
    EXPECT_LE(total / (long{33} * 17 * 3), k.meanError) << k.name;
  }
}

// Bits written most significant first, as the coded data of a scan: the
// last byte filled with 1s, and every 0xFF byte followed by a stuffed 0.
class ScanBits {
 public:
  void put(std::uint32_t value, int count) {
    for (int n = count - 1; n >= 0; --n) {
      byte_ = static_cast<std::uint8_t>(std::uint32_t{byte_} << 1 | (value >> n & 1));
      if (++filled_ == 8) flushByte();
    }
  }
  Bytes finish() {
    while (filled_ != 0) put(1, 1);
    return std::move(out_);
  }

 private:
  void flushByte() {
    out_.push_back(byte_);
    if (byte_ == 0xFF) out_.push_back(0);
    byte_ = 0;
    filled_ = 0;
  }
  Bytes out_;
  std::uint8_t byte_ = 0;
  int filled_ = 0;
};

// A progressive JPEG of `width` x `height` pixels, grey or 4:2:0 colour, in
// `scans` scans, all of whose coefficients are 0: a tiny file that costs a
// pass over the blocks for each scan. The DC scan comes first, then scans
// of one coefficient of one component each, in successive approximation
// from bit 13 down, every one coded as runs of empty blocks.
Bytes emptyProgressive(int width, int height, bool colour, int scans) {
  const int components = colour ? 3 : 1;
  const int most = colour ? 2 : 1;  // the luma's sampling, in both directions
  Bytes file = {0xFF, 0xD8};
  const auto put16 = [&file](std::size_t v) {
    file.push_back(static_cast<std::uint8_t>(v >> 8));
    file.push_back(static_cast<std::uint8_t>(v & 0xFF));
  };
  const auto segment = [&](std::uint8_t marker, const Bytes& payload) {
    file.push_back(0xFF);
    file.push_back(marker);
    put16(payload.size() + 2);
    file.insert(file.end(), payload.begin(), payload.end());
  };
  Bytes table(65, 1);
  table[0] = 0;
  segment(0xDB, table);
  Bytes frame = {8,
                 static_cast<std::uint8_t>(height >> 8),
                 static_cast<std::uint8_t>(height),
                 static_cast<std::uint8_t>(width >> 8),
                 static_cast<std::uint8_t>(width),
                 static_cast<std::uint8_t>(components)};
  for (int c = 0; c < components; ++c) {
    frame.push_back(static_cast<std::uint8_t>(c + 1));
    frame.push_back(c == 0 && colour ? 0x22 : 0x11);
    frame.push_back(0);
  }
  segment(0xC2, frame);
  // DC: category 0 alone, coded '0'. AC: the 15 end-of-band runs, 4 bits each.
  Bytes dc(18, 0);
  dc[1] = 1;
  Bytes ac(1 + 16, 0);
  ac[0] = 0x10;
  ac[4] = 15;
  for (std::uint8_t r = 0; r < 15; ++r) ac.push_back(static_cast<std::uint8_t>(r << 4));
  segment(0xC4, dc);
  segment(0xC4, ac);
  const auto scan = [&](const Bytes& ids, int first, int last, int high, int low,
                        const Bytes& data) {
    Bytes header = {static_cast<std::uint8_t>(ids.size())};
    for (const std::uint8_t id : ids) {
      header.push_back(id);
      header.push_back(0);
    }
    header.push_back(static_cast<std::uint8_t>(first));
    header.push_back(static_cast<std::uint8_t>(last));
    header.push_back(static_cast<std::uint8_t>(high << 4 | low));
    segment(0xDA, header);
    file.insert(file.end(), data.begin(), data.end());
  };
  const auto up = [](int n, int d) { return (n + d - 1) / d; };
  ScanBits dcBits;
  const int dcBlocks = up(width, 8 * most) * up(height, 8 * most) * (colour ? 6 : 1);
  for (int n = 0; n < dcBlocks; ++n) dcBits.put(0, 1);
  scan(colour ? Bytes{1, 2, 3} : Bytes{1}, 0, 0, 0, 0, dcBits.finish());
  int made = 1;
  for (int k = 1; k < 64 && made < scans; ++k) {
    for (int c = 0; c < components && made < scans; ++c) {
      const int factor = c == 0 ? most : 1;
      const int blocks = up(up(width * factor, most), 8) * up(up(height * factor, most), 8);
      ScanBits runs;
      for (int left = blocks; left > 0;) {
        const int run = std::min(left, 32767);
        const int r = static_cast<int>(std::bit_width(static_cast<unsigned>(run))) - 1;
        runs.put(static_cast<std::uint32_t>(r), 4);
        runs.put(static_cast<std::uint32_t>(run - (1 << r)), r);
        left -= run;
      }
      const Bytes data = runs.finish();
      for (int step = 0; step < 14 && made < scans; ++step, ++made) {
        scan({static_cast<std::uint8_t>(c + 1)}, k, k, step == 0 ? 0 : 14 - step, 13 - step, data);
      }
    }
  }
  file.push_back(0xFF);
  file.push_back(0xD9);
  return file;
}

// Each scan costs a pass over the blocks: a file may have 1000 of them, and
// a large picture as many as 2^33 pixels times scans allow, 512 at 4096 x
// 4096 pixels. A file past the bound is refused as soon as the scan past it
// starts, with the bound in its reason.
TEST(JpegReader, BoundsTheScansByThePicturesSize) {
  const struct {
    const char* name;
    int side;
    bool colour;
    int scans;
    JpegCode code;
    std::string reason;
  } cases[] = {
      {"ThousandScans", 256, true, 1000, LoadCode::Complete, ""},
      {"ThousandAndOne", 256, true, 1001, JpegCause::Broken,
       "the JPEG data is damaged (more than 1000 scans)"},
      {"AsManyAsItsSizeAllows", 4096, false, 512, LoadCode::Complete, ""},
      {"OneMore", 4096, false, 513, LoadCode::TooLarge,
       "picture of 4096 x 4096 pixels has more than 512 scans, the most its size allows"},
  };
  for (const auto& c : cases) {
    const LoadResult loaded = loadBytes(emptyProgressive(c.side, c.side, c.colour, c.scans));
    if (c.code != LoadCode::Complete) {
      expectJpegRefusal(loaded, c.code, c.reason, c.name);
      continue;
    }
    ASSERT_EQ(loaded.code, LoadCode::Complete) << c.name << ": " << loaded.reason;
    ASSERT_EQ(loaded.picture.width(), c.side) << c.name;
    // Every coefficient 0: mid-grey everywhere.
    EXPECT_EQ(pixelOf(loaded.picture, c.side - 1, c.side - 1), (Pixel{128, 128, 128, 0})) << c.name;
  }
}

// The scan bounds are the caller's: the same file passes or fails by the
// load's options alone, with the caller's bound in the reason.
TEST(JpegReader, TakesTheScanBoundsFromTheOptions) {
  const Bytes file = emptyProgressive(256, 256, true, 40);
  LoadOptions fewScans;
  fewScans.maxJpegScans = 39;
  LoadOptions fewScanPixels;
  fewScanPixels.maxJpegScanPixels = std::uint64_t{256} * 256 * 39;
  LoadOptions enough;
  enough.maxJpegScans = 40;
  enough.maxJpegScanPixels = std::uint64_t{256} * 256 * 40;
  expectJpegRefusal(loadBytes(file, fewScans), JpegCause::Broken,
                    "the JPEG data is damaged (more than 39 scans)", "FewScans");
  expectJpegRefusal(loadBytes(file, fewScanPixels), LoadCode::TooLarge,
                    "picture of 256 x 256 pixels has more than 39 scans, the most its size allows",
                    "FewScanPixels");
  EXPECT_EQ(loadBytes(file, enough).code, LoadCode::Complete);
}

struct Refusal {
  std::string name;
  Bytes file;
  JpegCode code;
  std::string reason;  // the whole reason, or its start when it ends in "..."
};

std::vector<Refusal> refusals() {
  const Bytes whole = jpeg(plan(40, 24));
  const std::size_t sof = markerAt(whole, 0xC0);
  const std::size_t sos = markerAt(whole, 0xDA);
  const auto cut = [&whole](std::size_t length) {
    return Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
  };
  const auto patched = [&whole](std::size_t at, std::uint8_t value) {
    Bytes file = whole;
    file[at] = value;
    return file;
  };
  const std::string ends = "file ends before the end of the JPEG data (its EOI marker)";
  Bytes damaged = whole;
  for (std::size_t i = sos + 20; i < sos + 60; ++i) damaged[i] = 0xFF;
  damaged[sos + 61] = 0xD5;
  Bytes huge = patched(sof + 5, 0xFF);  // height 0xFF18
  huge[sof + 7] = 0xFF;                 // width 0xFF28
  return {
      {"CutAfterSoi", cut(3), JpegCause::Truncated, ends},
      {"CutInTheHeaders", cut(sof - 10), JpegCause::Truncated, ends},
      {"CutInTheFrameHeader", cut(sof + 8), JpegCause::Truncated, ends},
      {"CutInTheScan", cut(sos + 40), JpegCause::Truncated, ends},
      {"CutBeforeEoi", cut(whole.size() - 2), JpegCause::Truncated, ends},
      {"CutInsideEoi", cut(whole.size() - 1), JpegCause::Truncated, ends},
      {"TwelveBits", patched(sof + 4, 12), JpegCause::TwelveBit,
       "JPEG pictures of 12 bits a sample are not read, only of 8"},
      {"Lossless", patched(sof + 1, 0xC3), JpegCause::Lossless,
       "lossless JPEG pictures are not read"},
      {"Hierarchical", patched(sof + 1, 0xC5), JpegCause::Broken,
       "the JPEG data is damaged (hierarchical coding)"},
      {"ZeroHeight",
       [&] {
         Bytes f = patched(sof + 5, 0);
         f[sof + 6] = 0;
         return f;
       }(),
       LoadCode::BadSize, "unsupported picture size 40 x 0 (width and height must be at least 1)"},
      {"PastThePixelLimit", huge, LoadCode::TooLarge,
       "picture of 65320 x 65304 pixels is larger than the limit of 268435456 pixels"},
      {"ScanBeforeFrame", patched(sof + 1, 0xDA), JpegCause::Broken,
       "the JPEG data is damaged (image data before the frame header)"},
      {"DamagedScan", damaged, JpegCause::Broken, "the JPEG data is damaged (..."},
  };
}

TEST(JpegReader, RefusesWhatDoesNotDecodeWhole) {
  for (const Refusal& r : refusals()) {
    expectJpegRefusal(loadBytes(r.file), r.code, r.reason, r.name);
  }
}

// The rows of an upright JPEG, handed over band by band from a file, are the
// pixels of its whole load, and a file that fails on the way fails with the
// whole load's code and words; a picture to be turned, a file refused in its
// headers and a file of another format give the whole load itself.
TEST(JpegReader, HandsOverTheRowsAndRefusalsOfAWholeLoad) {
  testenc::JpegPlan turned = plan(21, 30);
  turned.orientation = 6;
  testenc::JpegPlan progressive = plan(40, 37);
  progressive.progressive = true;
  testenc::JpegPlan cmyk = plan(19, 11);
  cmyk.channels = 4;
  std::vector<Refusal> files = refusals();
  files.push_back({"Baseline", jpeg(plan(40, 37)), LoadCode::Complete, ""});
  files.push_back({"Progressive", jpeg(progressive), LoadCode::Complete, ""});
  files.push_back({"Cmyk", jpeg(cmyk), LoadCode::Complete, ""});
  files.push_back({"Turned", jpeg(turned), LoadCode::Complete, ""});
  files.push_back(
      {"Gif",
       testenc::encodeGif(testenc::GifPlan{}, testenc::Bytes(64, 1), {0, 0, 0, 255, 255, 255}),
       LoadCode::Complete, ""});
  int streamed = 0;
  int failedOnTheWay = 0;
  for (const Refusal& f : files) {
    for (const int bandRows : {1, 7, 64}) {
      const std::string name = f.name + ", bands of " + std::to_string(bandRows);
      load_test::ScratchFile file;
      testbmp::writeFile(file.path(), f.file);
      const LoadResult whole = loadPictureFile(file.path());
      OpenedRows opened = openPictureRows(file.path());
      if (!opened.rows) {
        load_test::expectSameLoad(opened.whole, whole, name);
        continue;
      }
      ++streamed;
      EXPECT_EQ(opened.rows->width(), whole.loaded() ? whole.picture.width() : 40) << name;
      EXPECT_FALSE(opened.rows->mayHaveAlpha());
      const LoadResult got = load_test::decodedInBands(*opened.rows, bandRows, PictureFormat::Jpeg);
      if (!got.loaded()) ++failedOnTheWay;
      load_test::expectSameLoad(got, whole, name);
    }
    // The whole picture from the rows, for a writer that needs it after all.
    load_test::ScratchFile file;
    testbmp::writeFile(file.path(), f.file);
    OpenedRows opened = openPictureRows(file.path());
    if (opened.rows)
      load_test::expectSameLoad(opened.rows->readWhole(), loadPictureFile(file.path()), f.name);
  }
  // Cut in the scan, before EOI, inside EOI, damaged, and the three whole
  // upright files, at three band sizes.
  EXPECT_EQ(streamed, 3 * 7);
  EXPECT_EQ(failedOnTheWay, 3 * 4);
}

TEST(JpegReader, AnnouncesTheFrameHeadersSize) {
  const Bytes file = jpeg(plan(40, 24));
  std::istringstream in(std::string(file.begin(), file.end()));
  EXPECT_EQ(announcedPixels(in), 960U);
  // Turned as its Exif block says, wherever that stands.
  testenc::JpegPlan turned = plan(40, 24);
  turned.orientation = 6;
  for (const Bytes& t : {jpeg(turned), inserted(file, markerAt(file, 0xDA),
                                                segment(0xE1, testenc::exifBlock(8, true)))}) {
    std::istringstream turnedIn(std::string(t.begin(), t.end()));
    const AnnouncedSize size = announcedSize(turnedIn);
    EXPECT_EQ(size.width, 24U);
    EXPECT_EQ(size.height, 40U);
  }
  const Bytes lossless = refusals()[7].file;
  std::istringstream refused(std::string(lossless.begin(), lossless.end()));
  EXPECT_EQ(announcedPixels(refused), 0U);
}

}  // namespace
}  // namespace pixelvane
