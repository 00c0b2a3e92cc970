// The one way a name is opened for reading: a regular file gives its bytes,
// with reads of any size and seeks; a folder and a missing name are refused
// with their reason, on every system.
#include "opened_file.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "temp_dir.h"

namespace pixelvane {

namespace {

// More than the buffer's 64 KiB, so that reads cross its pieces.
std::string someBytes() {
  std::string bytes(200'000, '\0');
  for (std::size_t n = 0; n < bytes.size(); ++n) bytes[n] = static_cast<char>(n * 7 + n / 251);
  return bytes;
}

TEST(OpenedFile, AFileGivesItsBytesInReadsOfAnySize) {
  TempDir dir;
  const std::string bytes = someBytes();
  writeWholeFile(dir / "pic.bmp", bytes);
  for (const std::size_t piece : {std::size_t{1}, std::size_t{4096}, std::size_t{100'000}}) {
    OpenedFile file = OpenedFile::open(dir / "pic.bmp");
    ASSERT_TRUE(file.isOpen()) << file.failure()->reason;
    EXPECT_FALSE(file.isStream());
    std::string read;
    std::string chunk(piece, '\0');
    while (file.bytes().read(chunk.data(), static_cast<std::streamsize>(piece)) ||
           file.bytes().gcount() > 0) {
      read.append(chunk.data(), static_cast<std::size_t>(file.bytes().gcount()));
    }
    EXPECT_TRUE(read == bytes) << "pieces of " << piece << ": " << read.size() << " bytes";
  }
}

TEST(OpenedFile, AFileSeeksAndTellsWhereItIs) {
  TempDir dir;
  const std::string bytes = someBytes();
  writeWholeFile(dir / "pic.bmp", bytes);
  OpenedFile file = OpenedFile::open(dir / "pic.bmp");
  ASSERT_TRUE(file.isOpen());
  std::istream& in = file.bytes();
  char first[10];
  in.read(first, 10);
  EXPECT_EQ(in.tellg(), std::streampos(10));
  in.seekg(150'000);
  EXPECT_EQ(in.tellg(), std::streampos(150'000));
  EXPECT_EQ(in.get(), static_cast<unsigned char>(bytes[150'000]));
  in.seekg(-100, std::ios_base::cur);
  EXPECT_EQ(in.get(), static_cast<unsigned char>(bytes[149'901]));
}

// Reads at offsets, from threads at once, between the reads in order: each
// gets its own bytes, and the reads in order go on where they were.
TEST(OpenedFile, AFileReadsAtOffsetsFromThreadsWithoutMovingItsReadsInOrder) {
  TempDir dir;
  const std::string bytes = someBytes();
  writeWholeFile(dir / "pic.bmp", bytes);
  OpenedFile file = OpenedFile::open(dir / "pic.bmp");
  ASSERT_TRUE(file.isOpen());
  EXPECT_EQ(file.size(), bytes.size());
  std::istream& in = file.bytes();
  std::string head(70'000, '\0');
  in.read(head.data(), 70'000);
  constexpr std::size_t kThreads = 4;
  constexpr std::size_t kPiece = 50'000;
  std::array<std::string, kThreads> pieces;
  {
    std::vector<std::jthread> threads;
    for (std::size_t n = 0; n < kThreads; ++n) {
      threads.emplace_back([&file, &pieces, n] {
        std::string piece(kPiece, '\0');
        piece.resize(file.readAt(n * kPiece, piece.data(), piece.size()));
        pieces[n] = std::move(piece);
      });
    }
  }
  for (std::size_t n = 0; n < kThreads; ++n) {
    EXPECT_TRUE(pieces[n] == bytes.substr(n * kPiece, kPiece)) << "piece " << n;
  }
  std::string past(10, '\0');
  EXPECT_EQ(file.readAt(bytes.size() - 4, past.data(), past.size()), 4u);
  EXPECT_EQ(past.substr(0, 4), bytes.substr(bytes.size() - 4));
  EXPECT_EQ(file.readAt(bytes.size() + 1000, past.data(), past.size()), 0u);
  std::string rest(bytes.size(), '\0');
  in.read(rest.data(), static_cast<std::streamsize>(rest.size()));
  rest.resize(static_cast<std::size_t>(in.gcount()));
  EXPECT_TRUE(head + rest == bytes);
}

TEST(OpenedFile, AFolderAndAMissingNameAreRefused) {
  TempDir dir;
  std::filesystem::create_directory(dir / "folder.bmp");
  const OpenedFile folder = OpenedFile::open(dir / "folder.bmp");
  EXPECT_FALSE(folder.isOpen());
  EXPECT_EQ(folder.failure()->reason, "it is a folder");
  EXPECT_EQ(folder.failure()->kind, FailureKind::Other);
  for (const auto& missing : {dir / "none.bmp", dir / "none" / "pic.bmp"}) {
    const OpenedFile none = OpenedFile::open(missing);
    EXPECT_FALSE(none.isOpen());
    EXPECT_EQ(none.failure()->kind, FailureKind::NotFound) << none.failure()->reason;
    EXPECT_FALSE(none.failure()->reason.empty());
  }
  EXPECT_EQ(OpenedFile::open({}).failure()->reason, "the name is empty or holds a NUL character");
  // The one check the dialogue asks: the same reasons.
  EXPECT_EQ(whyNotReadable(dir / "folder.bmp")->reason, "it is a folder");
  EXPECT_EQ(whyNotReadable(dir / "none.bmp")->kind, FailureKind::NotFound);
}

}  // namespace

}  // namespace pixelvane
