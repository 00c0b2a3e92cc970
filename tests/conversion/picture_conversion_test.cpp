// The command line's one conversion: refused before the load when no script
// of the picture could load, refused with the load's reason, a sink that
// fails, the same script bytes in a stream as in a file, and rows written
// as they come only into a script file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "picture_conversion.h"
#include "picture_rows.h"
#include "size_advice.h"
#include "temp_dir.h"

namespace pixelvane {

namespace {

class NoProgress final : public PassProgress {
 public:
  void startRow(int, int, std::size_t) override {}
};

// A 2 x 1 picture, one pixel of it with alpha, as a load gives it.
LoadResult loadedPicture(LoadCode code = LoadCode::Complete, std::string reason = {}) {
  std::optional<Picture> picture = Picture::unfilled(2, 1);
  if (!picture) throw std::bad_alloc();
  picture->pixels()[0] = {10, 20, 30, 0};
  picture->pixels()[1] = {40, 50, 60, 128};
  return {code, std::move(*picture), PictureFormat::Unknown, std::move(reason)};
}

// What the conversion asked of its load and its sink, in order.
struct Recorded {
  std::vector<std::string> events;
  std::string bytes;

  PictureSource source(const LoadResult& result, AnnouncedSize announced = {2, 1}) {
    return {announced,
            [this, result] {
              events.emplace_back("load");
              return result;
            },
            {}};
  }
  ScriptStreamSink sink(bool takes = true) {
    return ScriptStreamSink([this, takes](std::string_view text) {
      events.emplace_back("write");
      bytes += text;
      return takes;
    });
  }
  std::function<void(const std::string&)> warn() {
    return [this](const std::string& warning) { events.push_back("warn: " + warning); };
  }
};

// The refusals that come before any script byte: the announced size, then
// the load's own reason (the file's "cannot open" in the command line's
// words, a load without a reason in general words).
TEST(PictureConversion, RefusesBeforeTheSinkIsWritten) {
  struct Case {
    const char* name;
    AnnouncedSize announced;
    LoadResult load;
    std::string problem;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"never loads", {16384, 16384}, loadedPicture(), neverLoadsReason({16384, 16384}), {}},
      {"cannot open",
       {},
       {LoadCode::CannotOpen, {}, PictureFormat::Unknown, "cannot open \"x\" for reading"},
       "cannot open it for reading",
       {"load"}},
      {"not a picture",
       {},
       {LoadCode::NotAPicture, {}, PictureFormat::Unknown, "not a picture\nPixelvane reads\n"},
       "not a picture Pixelvane reads",
       {"load"}},
      {"no reason",
       {},
       {LoadCode::BadSize, {}, PictureFormat::Unknown, ""},
       "not a picture this program reads",
       {"load"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorded recorded;
    ScriptStreamSink sink = recorded.sink();
    NoProgress progress;
    const Conversion conversion =
        convertPicture(recorded.source(c.load, c.announced), {}, &sink, progress, recorded.warn());
    ASSERT_FALSE(conversion.converted());
    EXPECT_EQ(conversion.failure->reason, c.problem);
    EXPECT_EQ(conversion.failure->kind, FailureKind::Other);
    EXPECT_EQ(recorded.events, c.events);
  }
}

// With a size bound the announced size refuses nothing: the picture is
// scaled, which its headers cannot tell.
TEST(PictureConversion, ABoundLoadsAPictureThatWouldNeverLoadWhole) {
  Recorded recorded;
  ScriptStreamSink sink = recorded.sink();
  NoProgress progress;
  const Scaling bound{SizeBound{1, 1}, ScaleFilter::Nearest};
  const Conversion conversion = convertPicture(recorded.source(loadedPicture(), {16384, 16384}),
                                               bound, &sink, progress, recorded.warn());
  ASSERT_TRUE(conversion.converted()) << conversion.failure->reason;
  EXPECT_EQ(conversion.picture().width(), 1);
  ASSERT_TRUE(conversion.prepared.scaledWith);
}

// A stream that stops taking bytes has told its own failure: the failure
// says so, with no words of its own. The warning of a picture read in part
// comes before the first byte.
TEST(PictureConversion, AStreamThatFailsLeavesTheTellingToItsWriter) {
  Recorded recorded;
  ScriptStreamSink sink = recorded.sink(false);
  NoProgress progress;
  const Conversion conversion =
      convertPicture(recorded.source(loadedPicture(LoadCode::Truncated, "file ends early")), {},
                     &sink, progress, recorded.warn());
  ASSERT_FALSE(conversion.converted());
  EXPECT_EQ(conversion.failure->kind, FailureKind::AlreadyTold);
  EXPECT_EQ(conversion.failure->reason, "");
  ASSERT_GE(recorded.events.size(), 3U);
  EXPECT_EQ(recorded.events[0], "load");
  EXPECT_EQ(recorded.events[1], "warn: file ends early");
  EXPECT_EQ(recorded.events[2], "write");
}

// A script file that cannot be written is named, with the reason.
TEST(PictureConversion, AScriptFileThatCannotBeWrittenIsNamed) {
  const TempDir dir;
  Recorded recorded;
  ScriptFileSink sink(dir.path() / "missing" / "out.cfg", "missing/out.cfg");
  NoProgress progress;
  const Conversion conversion =
      convertPicture(recorded.source(loadedPicture()), {}, &sink, progress, recorded.warn());
  ASSERT_FALSE(conversion.converted());
  EXPECT_EQ(conversion.failure->reason.rfind("cannot write missing/out.cfg: ", 0), 0U)
      << conversion.failure->reason;
  EXPECT_EQ(conversion.failure->kind, FailureKind::Other);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
}

// A stream holds the bytes of the script file, and both tell their length
// and the alpha switch.
TEST(PictureConversion, AStreamGetsTheScriptFilesBytes) {
  const TempDir dir;
  const std::filesystem::path file = dir.path() / "out.cfg";
  Recorded toFile;
  ScriptFileSink fileSink(file, "out.cfg");
  NoProgress progress;
  const Conversion written =
      convertPicture(toFile.source(loadedPicture()), {}, &fileSink, progress, toFile.warn());
  ASSERT_TRUE(written.converted()) << written.failure->reason;

  Recorded toStream;
  ScriptStreamSink streamSink = toStream.sink();
  const Conversion streamed =
      convertPicture(toStream.source(loadedPicture()), {}, &streamSink, progress, toStream.warn());
  ASSERT_TRUE(streamed.converted()) << streamed.failure->reason;

  std::ifstream in(file, std::ios::binary);
  const std::string onDisk{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(toStream.bytes, onDisk);
  EXPECT_NE(onDisk.find("drawalpha"), std::string::npos);
  EXPECT_TRUE(written.drawAlpha);
  EXPECT_TRUE(streamed.drawAlpha);
  EXPECT_EQ(written.bytes, onDisk.size());
  EXPECT_EQ(streamed.bytes, onDisk.size());
}

// An image script given only for its preview is loaded and made ready, and
// nothing is written.
TEST(PictureConversion, WithoutASinkOnlyMakesThePictureReady) {
  Recorded recorded;
  NoProgress progress;
  const Conversion conversion =
      convertPicture(recorded.source(loadedPicture()), {}, nullptr, progress, recorded.warn());
  ASSERT_TRUE(conversion.converted());
  EXPECT_EQ(recorded.events, std::vector<std::string>{"load"});
  EXPECT_EQ(conversion.bytes, std::nullopt);
  EXPECT_EQ(conversion.picture().width(), 2);
}

// An opaque 3 x 2 picture, for rows handed over as they are decoded.
Picture opaquePicture() {
  std::optional<Picture> picture = Picture::unfilled(3, 2);
  if (!picture) throw std::bad_alloc();
  std::uint8_t value = 0;
  for (Pixel& p : picture->pixels()) {
    p = {value, static_cast<std::uint8_t>(value + 100), 7, 0};
    value = static_cast<std::uint8_t>(value + 50);
  }
  return std::move(*picture);
}

// The rows a source opens: written as they come into a script file, with
// the words and length of the whole picture's conversion; a damaged
// picture refused in the reader's words; and for a sink that cannot take
// rows (a stream), or with a size bound, the whole picture as before.
TEST(PictureConversion, RowsGoStraightIntoAScriptFileAndWholeEverywhereElse) {
  const TempDir dir;
  NoProgress progress;
  LoadResult whole;
  whole.picture = opaquePicture();
  ScriptFileSink wholeSink(dir.path() / "whole.cfg", "whole.cfg");
  Recorded recorded;
  const Conversion reference =
      convertPicture(recorded.source(whole), {}, &wholeSink, progress, recorded.warn());
  ASSERT_TRUE(reference.converted()) << reference.failure->reason;

  const auto sourceOf = [&](std::vector<std::string>& events, int failAt) {
    PictureSource source = recorded.source(whole);
    source.load = [&events, whole] {
      events.emplace_back("load");
      return whole;
    };
    source.openRows = [&events, failAt] {
      events.emplace_back("rows");
      auto rows = std::make_unique<PictureRows>(opaquePicture());
      if (failAt >= 0) rows->failAt(failAt);
      return OpenedRows{std::move(rows), {}};
    };
    return source;
  };

  for (const int failAt : {1, -1}) {
    SCOPED_TRACE(failAt);
    std::vector<std::string> events;
    ScriptFileSink sink(dir.path() / "streamed.cfg", "streamed.cfg");
    const Conversion conversion =
        convertPicture(sourceOf(events, failAt), {}, &sink, progress, recorded.warn());
    EXPECT_EQ(events, std::vector<std::string>{"rows"});
    if (failAt >= 0) {
      ASSERT_TRUE(conversion.failure);
      EXPECT_EQ(conversion.failure->reason, PictureRows::kReason);
      EXPECT_EQ(conversion.failure->kind, FailureKind::Other);
      EXPECT_FALSE(std::filesystem::exists(dir.path() / "streamed.cfg"));
      continue;
    }
    ASSERT_TRUE(conversion.converted()) << conversion.failure->reason;
    EXPECT_TRUE(conversion.streamed);
    EXPECT_EQ(conversion.bytes, reference.bytes);
    EXPECT_FALSE(conversion.drawAlpha);
    EXPECT_EQ(conversion.scriptSize(), (PictureSize{3, 2}));
    EXPECT_EQ(preparedSummary(conversion.prepared, conversion.picture(), conversion.bytes),
              preparedSummary(reference.prepared, reference.picture(), reference.bytes));
    std::ifstream streamed(dir.path() / "streamed.cfg", std::ios::binary);
    std::ifstream written(dir.path() / "whole.cfg", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(streamed), {}),
              std::string(std::istreambuf_iterator<char>(written), {}));
  }

  std::vector<std::string> events;
  ScriptStreamSink stream = recorded.sink();
  const Conversion toStream =
      convertPicture(sourceOf(events, -1), {}, &stream, progress, recorded.warn());
  ASSERT_TRUE(toStream.converted());
  EXPECT_FALSE(toStream.streamed);
  EXPECT_EQ(toStream.picture().width(), 3);
  EXPECT_EQ(events, std::vector<std::string>{"rows"});

  events.clear();
  ScriptFileSink bounded(dir.path() / "bounded.cfg", "bounded.cfg");
  const Conversion scaled =
      convertPicture(sourceOf(events, -1), {SizeBound{3, 2}, ScaleFilter::Area}, &bounded, progress,
                     recorded.warn());
  ASSERT_TRUE(scaled.converted());
  EXPECT_FALSE(scaled.streamed);
  EXPECT_EQ(events, std::vector<std::string>{"load"});
}

}  // namespace

}  // namespace pixelvane
