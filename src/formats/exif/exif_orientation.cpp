/*
 * Looks up a single tag in a TIFF structure: the name prefix is stripped, the byte order read, and
 * the first IFD's entries scanned in stored order. The number readers of Tiff check no bounds, so
 * each read at an offset taken from the data has to follow a has() that covers it.
 */
#include "exif_orientation.h"

#include <algorithm>
#include <array>

namespace pixelvane {

namespace {

constexpr std::array<std::uint8_t, 6> kExifName = {'E', 'x', 'i', 'f', 0, 0};
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;
constexpr std::size_t kEntryBytes = 12;

// The TIFF structure inside the block, in its own byte order.
class Tiff {
 public:
  Tiff(std::span<const std::uint8_t> bytes, bool bigEndian) : bytes_(bytes), big_(bigEndian) {}

  // Subtracts rather than adds, so a huge offset cannot wrap round. With 20 bytes, has(18, 2)
  // holds, while has(19, 2) fails because only 1 byte is left.
  bool has(std::size_t at, std::size_t count) const {
    return at <= bytes_.size() && count <= bytes_.size() - at;
  }
  std::uint16_t u16(std::size_t at) const {
    const auto a = bytes_[at];
    const auto b = bytes_[at + 1];
    return static_cast<std::uint16_t>(big_ ? (a << 8 | b) : (b << 8 | a));
  }
  std::uint32_t u32(std::size_t at) const {
    const std::uint32_t high = u16(at);
    const std::uint32_t low = u16(at + 2);
    return big_ ? (high << 16 | low) : (low << 16 | high);
  }

 private:
  std::span<const std::uint8_t> bytes_;
  bool big_;
};

}  // namespace

bool isExifBlock(std::span<const std::uint8_t> payload) {
  return payload.size() >= kExifName.size() &&
         std::equal(kExifName.begin(), kExifName.end(), payload.begin());
}

Orientation exifOrientation(std::span<const std::uint8_t> payload) {
  // The 8 bytes beyond the name are the TIFF header, so the fixed reads at 0 to 7 below need no
  // has().
  if (payload.size() < kExifName.size() + 8 || !isExifBlock(payload)) return Orientation::Upright;
  const std::span<const std::uint8_t> bytes = payload.subspan(kExifName.size());
  const bool big = bytes[0] == 'M' && bytes[1] == 'M';
  if (!big && !(bytes[0] == 'I' && bytes[1] == 'I')) return Orientation::Upright;
  const Tiff tiff(bytes, big);
  if (tiff.u16(2) != 42) return Orientation::Upright;
  const std::uint32_t ifd = tiff.u32(4);
  if (!tiff.has(ifd, 2)) return Orientation::Upright;
  const std::uint16_t entries = tiff.u16(ifd);
  for (std::uint32_t n = 0; n < entries; ++n) {
    // Offsets count from the TIFF header, not from the payload: with the IFD at 8, entry 1 starts
    // at 8 + 2 + 12 = 22.
    const std::size_t at = ifd + 2 + std::size_t{n} * kEntryBytes;
    if (!tiff.has(at, kEntryBytes)) break;
    if (tiff.u16(at) != kOrientationTag) continue;
    // One SHORT, held in the entry's own value field.
    if (tiff.u16(at + 2) != kShortType || tiff.u32(at + 4) != 1) break;
    // A SHORT fills the first two of the four value bytes in either byte order; read as u32, a
    // big-endian 6 would come out as 6 << 16.
    const std::uint16_t value = tiff.u16(at + 8);
    if (value < 1 || value > 8) break;
    return static_cast<Orientation>(value);
  }
  return Orientation::Upright;
}

}  // namespace pixelvane
