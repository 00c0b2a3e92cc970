// The orientation a camera or phone records in a picture's Exif block: how
// the stored rows must be turned to show the picture upright.
#pragma once

#include <cstdint>
#include <span>

namespace pixelvane {

// The eight Exif orientations (tag 0x0112), as the stored picture must be
// turned to be seen as taken.
enum class Orientation : std::uint8_t {
  Upright = 1,      // as stored
  Mirrored = 2,     // flipped left to right
  UpsideDown = 3,   // turned 180 degrees
  Flipped = 4,      // flipped top to bottom
  Transposed = 5,   // rows become columns: flipped about the main diagonal
  TurnedRight = 6,  // turned 90 degrees clockwise
  Transversed = 7,  // flipped about the other diagonal
  TurnedLeft = 8,   // turned 90 degrees anticlockwise
};

// True for the orientations that swap width and height.
inline bool swapsSides(Orientation o) {
  return o == Orientation::Transposed || o == Orientation::TurnedRight ||
         o == Orientation::Transversed || o == Orientation::TurnedLeft;
}

// True when the payload of a JPEG APP1 segment (the bytes after its length
// field) is an Exif block: it starts with "Exif\0\0". Other APP1 segments
// hold other data, XMP for one.
bool isExifBlock(std::span<const std::uint8_t> payload);

// The orientation that the payload of a JPEG APP1 segment (the bytes after
// its length field) records: "Exif\0\0", a TIFF header, and tag 0x0112 in
// its first IFD. Anything else, anything cut short or out of range, gives
// Upright: a damaged Exif block never costs the picture. Reads only inside
// `payload`, and at most one IFD of it.
Orientation exifOrientation(std::span<const std::uint8_t> payload);

}  // namespace pixelvane
