#include "jpeg_detail.h"

#include <algorithm>
#include <optional>
#include <span>

#include "jpeg_reader.h"

namespace pixelvane {

namespace jpeg_detail {

namespace {

constexpr std::uint8_t kApp1 = 0xE1;
constexpr std::uint8_t kDnl = 0xDC;
constexpr std::uint8_t kSos = 0xDA;
constexpr std::uint8_t kEoi = 0xD9;
constexpr std::uint8_t kCom = 0xFE;

// The markers with no length field after them: TEM, the restart markers,
// SOI and EOI.
bool standsAlone(std::uint8_t marker) {
  return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9);
}

// The start-of-frame markers: C0 to CF but DHT (C4), JPG (C8) and DAC (CC).
bool startsFrame(std::uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The segments libjpeg passes over unread, APPn, COM and DNL: one whose
// length field says less than its own two bytes is taken as empty, and the
// next marker looked for right after the field, as libjpeg does without a
// warning.
bool skippedUnread(std::uint8_t marker) {
  return (marker >= 0xE0 && marker <= 0xEF) || marker == kCom || marker == kDnl;
}

// SOF3, SOF7, SOF11 and SOF15 code losslessly.
bool lossless(std::uint8_t marker) { return (marker & 0x03) == 0x03; }

// SOF5 to SOF7 and SOF13 to SOF15: hierarchical, which no decoder here reads.
bool hierarchical(std::uint8_t marker) {
  return (marker >= 0xC5 && marker <= 0xC7) || (marker >= 0xCD && marker <= 0xCF);
}

class Walk {
 public:
  Walk(ForwardReader& source, JpegHead& head) : source_(source), head_(head) {}

  // Reads `count` more bytes onto the head; false when the file ends first.
  bool take(std::size_t count) {
    // The buffer grows first and is cut back to what arrived, so a short read leaves no invented
    // zero bytes at its end.
    const std::size_t at = head_.bytes.size();
    head_.bytes.resize(at + count);
    const std::size_t got = source_.read(head_.bytes.data() + at, count);
    head_.bytes.resize(at + got);
    return got == count;
  }
  std::uint8_t last() const { return head_.bytes.back(); }
  // The view points into the growing buffer, so the next take() may invalidate it. At least
  // `count` bytes must have been read.
  std::span<const std::uint8_t> tail(std::size_t count) const {
    return std::span<const std::uint8_t>(head_.bytes).last(count);
  }
  std::size_t size() const { return head_.bytes.size(); }

  // Reads up to the next marker, past any bytes before its 0xFF, as the
  // decoders skip them, and past the fill bytes 0xFF before it; false when
  // the file ends first.
  bool nextMarker(std::uint8_t& marker) {
    do {
      if (!take(1)) return false;
    } while (last() != 0xFF);
    do {
      if (!take(1)) return false;
    } while (last() == 0xFF);
    marker = last();
    return true;
  }

  // The first Exif block of the file decides the orientation, whatever it
  // holds, as Pillow and libjpeg's marker reader keep the first.
  void noteApp1(std::span<const std::uint8_t> payload) {
    if (sawExif_ || !isExifBlock(payload)) return;
    sawExif_ = true;
    head_.orientation = exifOrientation(payload);
  }

 private:
  ForwardReader& source_;
  JpegHead& head_;
  bool sawExif_ = false;
};

// Reads a segment's length field; `payload` gets the bytes after it, 0 for
// a segment libjpeg takes as empty, none for a length it refuses.
bool readLength(Walk& walk, std::uint8_t marker, std::optional<std::size_t>& payload) {
  if (!walk.take(2)) return false;
  const std::span<const std::uint8_t> field = walk.tail(2);
  const std::size_t length = std::size_t{field[0]} << 8 | field[1];
  if (length >= 2) {
    payload = length - 2;
  } else if (skippedUnread(marker)) {
    payload = 0;
  } else {
    payload.reset();
  }
  return true;
}

JpegCode frameProblem(std::span<const std::uint8_t> payload, std::uint8_t marker,
                      JpegFacts& facts) {
  if (payload.size() < 6) {
    facts.detail = "a frame header too short for its fields";
    return JpegCause::Broken;
  }
  JpegFrame& f = facts.frame;
  f.marker = marker;
  f.precision = payload[0];
  f.height = std::uint32_t{payload[1]} << 8 | payload[2];
  f.width = std::uint32_t{payload[3]} << 8 | payload[4];
  f.components = payload[5];
  if (lossless(marker)) return JpegCause::Lossless;
  if (hierarchical(marker)) {
    facts.detail = "hierarchical coding";
    return JpegCause::Broken;
  }
  if (f.precision == 12) return JpegCause::TwelveBit;
  if (f.precision != 8) {
    facts.detail = "samples of " + std::to_string(f.precision) + " bits";
    return JpegCause::Broken;
  }
  if (f.components != 1 && f.components != 3 && f.components != 4) {
    facts.detail = std::to_string(f.components) + " colour components";
    return JpegCause::Broken;
  }
  if (f.width == 0 || f.height == 0) return LoadCode::BadSize;
  if (f.pixels() > facts.maxPixels) return LoadCode::TooLarge;
  return LoadCode::Complete;
}

// The markers up to and with the frame header, which the walk judges.
JpegCode walkToFrame(Walk& walk, JpegFacts& facts) {
  if (!walk.take(2)) return JpegCause::Truncated;
  for (;;) {
    if (walk.size() > facts.decoderMemory) {
      facts.detail = "more than " + std::to_string(facts.decoderMemory >> 20) +
                     " MiB of markers before the frame header";
      return JpegCause::Broken;
    }
    std::uint8_t marker = 0;
    if (!walk.nextMarker(marker)) return JpegCause::Truncated;
    if (marker == 0 || standsAlone(marker)) {
      if (marker == kEoi) {
        facts.detail = "the picture ends before its frame header";
        return JpegCause::Broken;
      }
      continue;
    }
    std::optional<std::size_t> length;
    if (!readLength(walk, marker, length)) return JpegCause::Truncated;
    if (!length) {
      facts.detail = "a marker segment shorter than its length field";
      return JpegCause::Broken;
    }
    if (marker == kSos) {
      facts.detail = "image data before the frame header";
      return JpegCause::Broken;
    }
    if (!walk.take(*length)) return JpegCause::Truncated;
    const std::span<const std::uint8_t> payload = walk.tail(*length);
    if (startsFrame(marker)) return frameProblem(payload, marker, facts);
    if (marker == kApp1) walk.noteApp1(payload);
  }
}

// The markers after the frame header up to the first scan, read only for an
// Exif block among them. Whatever is wrong here the decoder finds and words
// as it always has, so the walk just stops at it; Complete then, as at the
// scan's marker.
JpegCode walkToScan(Walk& walk, const JpegFacts& facts) {
  while (walk.size() <= facts.decoderMemory) {
    std::uint8_t marker = 0;
    if (!walk.nextMarker(marker)) return JpegCause::Truncated;
    if (marker == kSos || marker == kEoi) return LoadCode::Complete;
    if (marker == 0 || standsAlone(marker)) continue;
    std::optional<std::size_t> length;
    if (!readLength(walk, marker, length)) return JpegCause::Truncated;
    if (!length || startsFrame(marker)) return LoadCode::Complete;
    if (!walk.take(*length)) return JpegCause::Truncated;
    if (marker == kApp1) walk.noteApp1(walk.tail(*length));
  }
  return LoadCode::Complete;
}

}  // namespace

JpegCode readHead(ForwardReader& source, JpegHead& head, JpegFacts& facts) {
  Walk walk(source, head);
  if (const JpegCode code = walkToFrame(walk, facts); code != LoadCode::Complete) return code;
  return walkToScan(walk, facts);
}

}  // namespace jpeg_detail

bool startsJpeg(std::span<const std::uint8_t> head) {
  return head.size() >= kJpegSignatureBytes && head[0] == 0xFF && head[1] == 0xD8 &&
         head[2] == 0xFF;
}

AnnouncedSize announcedJpegSize(ForwardReader& source, const LoadOptions& options) {
  jpeg_detail::JpegHead head;
  jpeg_detail::JpegFacts facts;
  facts.maxPixels = options.maxPixels;
  facts.decoderMemory = options.maxDecoderMemory;
  facts.maxScans = options.maxJpegScans;
  facts.maxScanPixels = options.maxJpegScanPixels;
  jpeg_detail::Walk walk(source, head);
  if (jpeg_detail::walkToFrame(walk, facts) != LoadCode::Complete) return {};
  // The head of a stream may end before the scan; the size stands anyway.
  static_cast<void>(jpeg_detail::walkToScan(walk, facts));
  return {jpeg_detail::uprightWidth(facts, head.orientation),
          jpeg_detail::uprightHeight(facts, head.orientation)};
}

}  // namespace pixelvane
