// Named pipes and devices when a name is opened for reading on POSIX
// systems: a pipe opens at once, writer or not, and is a stream; a device is
// refused; the dialogue's check refuses the pipe too.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "opened_file.h"
#include "temp_dir.h"

namespace pixelvane {

namespace {

TEST(OpenedFile, ANamedPipeWithoutAWriterOpensAtOnceAndIsEmpty) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "pipe.bmp").c_str(), 0600), 0);
  OpenedFile pipe = OpenedFile::open(dir / "pipe.bmp");
  ASSERT_TRUE(pipe.isOpen()) << pipe.failure()->reason;
  EXPECT_TRUE(pipe.isStream());
  EXPECT_EQ(pipe.bytes().get(), std::char_traits<char>::eof());
  const std::optional<Failure> refusal = whyNotReadable(dir / "pipe.bmp");
  ASSERT_TRUE(refusal.has_value());
  EXPECT_EQ(refusal->reason, "it is not a regular file");
}

TEST(OpenedFile, ADeviceIsRefused) {
  const OpenedFile device = OpenedFile::open("/dev/zero");
  EXPECT_FALSE(device.isOpen());
  EXPECT_EQ(device.failure()->reason, "it is not a regular file");
}

}  // namespace

}  // namespace pixelvane
