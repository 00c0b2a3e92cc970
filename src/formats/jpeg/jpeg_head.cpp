/*
 * Walks a JPEG's markers up to its first frame header and judges the picture from that header.
 * readHead() moves from segment to segment through Walk, which keeps the bytes in JpegHead because
 * the decoder needs them as the file's start. It collects the orientation on the way and ends in
 * frameProblem(), which fills JpegFacts. announcedJpegPixels() makes the same walk and keeps only
 * the pixel count.
 */
#include "jpeg_head.h"

#include <algorithm>
#include <span>

#include "jpeg_reader.h"

namespace pixelvane {

namespace jpeg_detail {

namespace {

constexpr std::uint8_t kApp1 = 0xE1;
constexpr std::uint8_t kSos = 0xDA;
constexpr std::uint8_t kEoi = 0xD9;

// The markers with no length field after them: TEM, the restart markers,
// SOI and EOI.
bool standsAlone(std::uint8_t marker) {
  return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9);
}

// The start-of-frame markers: C0 to CF but DHT (C4), JPG (C8) and DAC (CC).
bool startsFrame(std::uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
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

 private:
  ForwardReader& source_;
  JpegHead& head_;
};

LoadCode frameProblem(std::span<const std::uint8_t> payload, std::uint8_t marker,
                      JpegFacts& facts) {
  if (payload.size() < 6) {
    facts.detail = "a frame header too short for its fields";
    return LoadCode::JpegBroken;
  }
  // The fields are stored before any check, so that a refusal can still mention the size.
  JpegFrame& f = facts.frame;
  f.marker = marker;
  f.precision = payload[0];
  // Height comes before width, both high byte first: 04 38 is 1080.
  f.height = std::uint32_t{payload[1]} << 8 | payload[2];
  f.width = std::uint32_t{payload[3]} << 8 | payload[4];
  f.components = payload[5];
  // C7 and CF are both lossless and hierarchical; this order reports them as lossless.
  if (lossless(marker)) return LoadCode::JpegLossless;
  if (hierarchical(marker)) {
    facts.detail = "hierarchical coding";
    return LoadCode::JpegBroken;
  }
  if (f.precision == 12) return LoadCode::JpegTwelveBit;
  if (f.precision != 8) {
    facts.detail = "samples of " + std::to_string(f.precision) + " bits";
    return LoadCode::JpegBroken;
  }
  if (f.components != 1 && f.components != 3 && f.components != 4) {
    facts.detail = std::to_string(f.components) + " colour components";
    return LoadCode::JpegBroken;
  }
  // JPEG lets a height of 0 be settled later by a DNL marker; here it is refused like a zero
  // width.
  if (f.width == 0 || f.height == 0) return LoadCode::BadSize;
  if (f.pixels() > facts.maxPixels) return LoadCode::TooLarge;
  return LoadCode::Complete;
}

}  // namespace

LoadCode readHead(ForwardReader& source, JpegHead& head, JpegFacts& facts) {
  Walk walk(source, head);
  // Takes the SOI unchecked; startsJpeg() is the test for it.
  if (!walk.take(2)) return LoadCode::JpegTruncated;
  for (;;) {
    if (walk.size() > kDecoderMemory) {
      facts.detail = "more than " + std::to_string(kDecoderMemory >> 20) +
                     " MiB of markers before the frame header";
      return LoadCode::JpegBroken;
    }
    // Any bytes up to the next 0xFF are skipped, as the decoders skip them,
    // and so are the fill bytes 0xFF before a marker.
    if (!walk.take(1)) return LoadCode::JpegTruncated;
    if (walk.last() != 0xFF) continue;
    // Stops at the first byte that is not FF, so FF FF E1 yields marker E1.
    do {
      if (!walk.take(1)) return LoadCode::JpegTruncated;
    } while (walk.last() == 0xFF);
    const std::uint8_t marker = walk.last();
    // FF 00 is a stuffed data byte, not a marker. Neither it nor a lone marker has a length, and
    // reading one would swallow the bytes of what follows.
    if (marker == 0 || standsAlone(marker)) {
      if (marker == kEoi) {
        facts.detail = "the picture ends before its frame header";
        return LoadCode::JpegBroken;
      }
      continue;
    }
    if (!walk.take(2)) return LoadCode::JpegTruncated;
    const std::span<const std::uint8_t> field = walk.tail(2);
    // The length counts its own two bytes: 00 10 is 16, which leaves 14 of payload. Below 2, the
    // subtraction further down would wrap around.
    const std::size_t length = std::size_t{field[0]} << 8 | field[1];
    if (length < 2) {
      facts.detail = "a marker segment shorter than its length field";
      return LoadCode::JpegBroken;
    }
    if (marker == kSos) {
      facts.detail = "image data before the frame header";
      return LoadCode::JpegBroken;
    }
    if (!walk.take(length - 2)) return LoadCode::JpegTruncated;
    const std::span<const std::uint8_t> payload = walk.tail(length - 2);
    // The first frame header ends the walk, so `source` now stands right behind it and
    // `head.bytes` holds all that came before that point.
    if (startsFrame(marker)) return frameProblem(payload, marker, facts);
    // A segment that yields Upright leaves the question open for a later APP1; the first other
    // orientation stands.
    if (marker == kApp1 && head.orientation == Orientation::Upright) {
      head.orientation = exifOrientation(payload);
    }
  }
}

}  // namespace jpeg_detail

bool startsJpeg(std::span<const std::uint8_t> head) {
  return head.size() >= kJpegSignatureBytes && head[0] == 0xFF && head[1] == 0xD8 &&
         head[2] == 0xFF;
}

std::uint64_t announcedJpegPixels(ForwardReader& source, const LoadOptions& options) {
  jpeg_detail::JpegHead head;
  jpeg_detail::JpegFacts facts;
  facts.maxPixels = options.maxPixels;
  // The orientation is not needed here, as swapping the sides leaves their product unchanged.
  if (jpeg_detail::readHead(source, head, facts) != LoadCode::Complete) return 0;
  return facts.frame.pixels();
}

}  // namespace pixelvane
