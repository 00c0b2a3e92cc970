// Rows decoded ahead on a thread of their own: every band in order and
// intact while it is held, a failure after the bands before it, a thrown
// want of memory handed to the caller, a ring given up early, and a picture
// of one band decoded without a thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "picture_rows.h"
#include "read_ahead.h"

namespace pixelvane {

namespace {

// Each pixel tells its own place, so a band decoded over one still held, or
// handed out in the wrong order, shows.
Picture numbered(int width, int height) {
  std::optional<Picture> picture = Picture::unfilled(width, height);
  EXPECT_TRUE(picture.has_value());
  std::size_t n = 0;
  for (Pixel& p : picture->pixels()) {
    p = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
         static_cast<std::uint8_t>(n >> 16), 0};
    ++n;
  }
  return std::move(*picture);
}

// Also from a source that learns its height on the way, knowing of no
// rows ahead of those decoded, or of some: its height is asked for only
// once it knows it.
TEST(ReadAhead, HandsOutEveryBandInOrderAndIntactWhileHeld) {
  const Picture picture = numbered(13, 50);
  for (const std::optional<int> countAhead :
       {std::optional<int>(), std::optional<int>(0), std::optional<int>(7)}) {
    for (const int bands : {2, 3, 4}) {
      for (const int bandRows : {1, 6, 50, 80}) {
        SCOPED_TRACE(countAhead ? "rows counted " + std::to_string(*countAhead) + " ahead"
                                : std::string("height known"));
        PictureRows rows(picture);
        if (countAhead) rows.countRowsAhead(*countAhead);
        // The band the caller holds, which no decoding may write.
        std::atomic<const Pixel*> held{nullptr};
        std::atomic<int> overwritten{0};
        rows.onDecode([&](std::span<const Pixel> into) {
          if (into.data() == held.load()) ++overwritten;
        });
        ReadAhead ahead(rows, bandRows, bands);
        std::vector<Pixel> seen;
        for (std::span<const Pixel> band = ahead.next(); !band.empty();) {
          held = band.data();
          EXPECT_EQ(band.size() % 13, 0u);
          seen.insert(seen.end(), band.begin(), band.end());
          held = nullptr;
          band = ahead.next();
        }
        EXPECT_EQ(overwritten.load(), 0);
        EXPECT_FALSE(ahead.failed());
        EXPECT_TRUE(ahead.next().empty()) << "nothing after the end";
        const std::span<const Pixel> all = picture.pixels();
        EXPECT_TRUE(std::equal(seen.begin(), seen.end(), all.begin(), all.end()))
            << bands << " bands of " << bandRows << " rows";
        EXPECT_EQ(rows.heightAskedEarly(), 0);
      }
    }
  }
}

TEST(ReadAhead, AFailureComesAfterTheBandsBeforeIt) {
  const Picture picture = numbered(5, 40);
  PictureRows rows(picture);
  rows.failAt(23);
  ReadAhead ahead(rows, 4, 3);
  std::size_t pixels = 0;
  for (std::span<const Pixel> band = ahead.next(); !band.empty(); band = ahead.next()) {
    pixels += band.size();
  }
  EXPECT_TRUE(ahead.failed());
  EXPECT_EQ(pixels, std::size_t{20} * 5);
  EXPECT_TRUE(ahead.next().empty());
}

TEST(ReadAhead, AThrownWantOfMemoryReachesTheCaller) {
  const Picture picture = numbered(5, 40);
  PictureRows rows(picture);
  rows.throwAt(9);
  ReadAhead ahead(rows, 4, 2);
  EXPECT_EQ(ahead.next().size(), 20u);
  EXPECT_EQ(ahead.next().size(), 20u);
  EXPECT_THROW(static_cast<void>(ahead.next()), std::bad_alloc);
  EXPECT_FALSE(ahead.failed());
}

// The decoding thread waits for a full ring's band to come back: the ring's
// end must stop it there, and before it decodes all the rows.
TEST(ReadAhead, AnEarlyEndStopsTheDecoding) {
  const Picture picture = numbered(7, 400);
  for (const int taken : {0, 1, 2}) {
    PictureRows rows(picture);
    {
      ReadAhead ahead(rows, 2, 2);
      for (int n = 0; n < taken; ++n) EXPECT_FALSE(ahead.next().empty());
    }
    EXPECT_LE(rows.rowsDecoded(), 2 * (taken + 3)) << taken << " taken";
  }
}

// A picture of one band has nothing to overlap with its writing: it is
// decoded on the thread that asks, a want of memory thrown there; with more
// bands the decoding has a thread of its own.
TEST(ReadAhead, OneBandIsDecodedOnTheThreadThatAsks) {
  const Picture picture = numbered(9, 12);
  struct Case {
    int bandRows;
    bool onCaller;
  };
  for (const Case c : {Case{12, true}, Case{40, true}, Case{4, false}}) {
    PictureRows rows(picture);
    std::atomic<int> onCaller{0};
    std::atomic<int> elsewhere{0};
    const std::thread::id caller = std::this_thread::get_id();
    rows.onDecode([&](std::span<const Pixel>) {
      ++(std::this_thread::get_id() == caller ? onCaller : elsewhere);
    });
    ReadAhead ahead(rows, c.bandRows, 3);
    std::size_t pixels = 0;
    for (std::span<const Pixel> band = ahead.next(); !band.empty(); band = ahead.next()) {
      pixels += band.size();
    }
    EXPECT_EQ(pixels, picture.pixels().size()) << c.bandRows << " rows a band";
    EXPECT_EQ(onCaller.load() > 0, c.onCaller) << c.bandRows << " rows a band";
    EXPECT_EQ(elsewhere.load() > 0, !c.onCaller) << c.bandRows << " rows a band";
  }
  PictureRows failing(picture);
  failing.throwAt(5);
  ReadAhead ahead(failing, 12, 3);
  EXPECT_THROW(static_cast<void>(ahead.next()), std::bad_alloc);
}

TEST(ReadAhead, BandsHoldSixtyFourThousandPixelsOrTheWholePicture) {
  EXPECT_EQ(ReadAhead::bandRowsFor(4096, 4096), 16);
  EXPECT_EQ(ReadAhead::bandRowsFor(1000, 4096), 66);
  EXPECT_EQ(ReadAhead::bandRowsFor(1000, 30), 30);
  EXPECT_EQ(ReadAhead::bandRowsFor(100000, 5), 1);
}

}  // namespace

}  // namespace pixelvane
