/*
 * Builds a table of PNG files whose extra chunks are oversized, highly compressed, repeated,
 * malformed or cut off, for tests of how a reader copes with them. The files start from one 3 x 2
 * palette plan. Small helpers make the chunk data, withChunks puts the chunks in one of three
 * positions and has the file built, and cutInside truncates such a file and rewrites the length
 * its last chunk announces. Each table entry holds a function, so a file takes memory only once
 * that function is called.
 */
#include "png_metadata_files.h"

#include <algorithm>
#include <cstddef>

namespace pixelvane {

namespace testpng {

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// A 3 x 2 picture of palette indices 0, 1, 2 / 2, 1, 0; entry 1 half
// transparent, entry 2 opaque by default.
PngPlan plainPlan() {
  PngPlan plan;
  plan.width = 3;
  plan.height = 2;
  plan.bitDepth = 8;
  plan.colourType = 3;
  plan.before = {{"PLTE", {10, 20, 30, 40, 50, 60, 70, 80, 90}}, {"tRNS", {255, 128}}};
  plan.raw = scanlines({{{0}, {1}, {2}}, {{2}, {1}, {0}}}, 8, 3, false);
  return plan;
}

Bytes text(const std::string& words) { return Bytes(words.begin(), words.end()); }

Bytes joined(Bytes first, const Bytes& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// zTXt, iTXt and iCCP whose compressed part inflates to `inflated` bytes.
Chunk ztxt(std::size_t inflated) {
  // Nine bytes: the seven letters, the zero that ends the keyword, and compression method 0. The
  // explicit length matters, since a string made from the literal alone would stop at the first
  // zero.
  return {"zTXt", joined(text(std::string("Comment\0\0", 9)), zlibZeros(inflated))};
}
Chunk itxt(std::size_t inflated) {
  // After the keyword's zero come compression flag 1, method 0, and one zero each for an empty
  // language tag and an empty translated keyword: 7 + 5 = 12 bytes before the zlib stream.
  return {"iTXt", joined(text(std::string("Comment\0\1\0\0\0", 12)), zlibZeros(inflated))};
}
Chunk iccp(std::size_t inflated) {
  return {"iCCP", joined(text(std::string("profile\0\0", 9)), zlibZeros(inflated))};
}

// Before the palette (where the format puts iCCP), between palette and
// image data, or after the image data.
enum class Place { BeforePalette, BeforeData, AfterData };

Bytes withChunks(const std::vector<Chunk>& chunks, Place place) {
  PngPlan plan = plainPlan();
  if (place == Place::BeforePalette) {
    plan.before.insert(plan.before.begin(), chunks.begin(), chunks.end());
  } else if (place == Place::BeforeData) {
    plan.before.insert(plan.before.end(), chunks.begin(), chunks.end());
  } else {
    plan.after = chunks;
  }
  return build(plan);
}

// The file up to the end of `place`'s chunks, then the length and type of
// a chunk announcing `announced` bytes, and `present` bytes of its data.
Bytes cutInside(const std::string& type, std::uint32_t announced, std::size_t present,
                Place place) {
  const Bytes whole = withChunks({{type, Bytes(present, 0)}}, place);
  const std::vector<std::size_t> offsets = chunkOffsets(whole);
  // The chunk sits first, third or after the image data.
  std::size_t at = offsets[1];
  // The last offset is the file's end, where no chunk starts, so the loop stops one short. The
  // type lies 4 bytes past each offset, after the length.
  for (std::size_t n = 0; n + 1 < offsets.size(); ++n) {
    if (std::equal(type.begin(), type.end(),
                   whole.begin() + static_cast<std::ptrdiff_t>(offsets[n] + 4))) {
      at = offsets[n];
    }
  }
  // Keeps the 8 bytes of length and type plus the data, so the CRC and all later chunks are gone;
  // with 10 bytes present the file ends at `at` + 18.
  Bytes file(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(at + 8 + present));
  // The high byte goes first: 100 MiB becomes 06 40 00 00.
  for (int k = 0; k < 4; ++k)
    file[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(announced >> (24 - 8 * k));
  return file;
}

}  // namespace

Bytes plainPicture() { return build(plainPlan()); }

std::vector<MetadataFile> metadataFiles() {
  return {
      {"ZtxtInflatingTo70MiB", [] { return withChunks({ztxt(70 * kMiB)}, Place::BeforeData); }},
      {"ZtxtInflatingTo40MiBAfterTheData",
       [] { return withChunks({ztxt(40 * kMiB)}, Place::AfterData); }},
      {"ThreeZtxtOf15MiB",
       [] {
         return withChunks({ztxt(15 * kMiB), ztxt(15 * kMiB), ztxt(15 * kMiB)}, Place::BeforeData);
       }},
      {"ItxtInflatingTo40MiB", [] { return withChunks({itxt(40 * kMiB)}, Place::BeforeData); }},
      {"IccpInflatingTo40MiB", [] { return withChunks({iccp(40 * kMiB)}, Place::BeforePalette); }},
      {"ZtxtThatDoesNotInflate",
       [] {
         return withChunks({{"zTXt", text(std::string("Comment\0\0not zlib", 17))}},
                           Place::BeforeData);
       }},
      {"TextOf4MiB",
       [] {
         return withChunks({{"tEXt", joined(text(std::string("k\0", 2)), Bytes(4 * kMiB, 'x'))}},
                           Place::BeforeData);
       }},
      {"ExifOf4MiB",
       [] {
         return withChunks({{"eXIf", joined(text("MM"), Bytes(4 * kMiB, 1))}}, Place::AfterData);
       }},
      {"TwoExifChunks",
       [] {
         return withChunks(
             {{"eXIf", text(std::string("MM\0*", 4))}, {"eXIf", text(std::string("MM\0*", 4))}},
             Place::BeforeData);
       }},
      {"TwentyThousandTextChunks",
       [] {
         // Each chunk takes 12 bytes of framing and 3 of data, so these add 300,000 bytes.
         return withChunks(std::vector<Chunk>(20000, {"tEXt", text(std::string("k\0v", 3))}),
                           Place::BeforeData);
       }},
      {"UnknownAncillaryChunkOf4MiB",
       [] {
         return withChunks({{"prVt", Bytes(4 * kMiB, 7)}}, Place::BeforeData);
       }},
      {"GammaOfThreeBytes",
       [] {
         return withChunks({{"gAMA", {0, 1, 2}}}, Place::BeforePalette);
       }},
      {"CutExifAnnouncing100MiB",
       [] {
         // The 45-byte file: signature, IHDR, then eXIf's head and 4 bytes.
         PngPlan plan = plainPlan();
         plan.before.clear();
         Bytes head = build(plan);
         // Keeps 8 bytes of signature and 25 of IHDR (12 of framing, 13 of data).
         head.resize(33);
         const Bytes exif = chunk({"eXIf", text(std::string("MM\0*", 4))});
         // Leaves off the 4 CRC bytes, so 12 of the chunk's 16 follow: 33 + 12 = 45.
         head.insert(head.end(), exif.begin(), exif.end() - 4);
         head[33] = 0x06;  // 100 MiB, big-endian: 0x06400000
         head[34] = 0x40;
         head[35] = 0;
         head[36] = 0;
         return head;
       },
       false},
      {"CutZtxtAnnouncing100MiBAfterTheData",
       [] { return cutInside("zTXt", 100 * kMiB, 10, Place::AfterData); }, false},
      {"CutTextAnnouncing2GiBBeforeTheData",
       [] { return cutInside("tEXt", 0x7FFFFFFFU, 3, Place::BeforeData); }, false},
  };
}

}  // namespace testpng

}  // namespace pixelvane
