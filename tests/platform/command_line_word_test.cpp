// A name as the user types it for one argument at the system's shell, as the
// dialogue's advice gives the command: plain names as they are, others in
// the quotes that keep them whole.
#include <gtest/gtest.h>

#include <string>

#include "file_names.h"

namespace pixelvane {

namespace {

TEST(CommandLineWord, QuotesOnlyWhatTheShellWouldSplitOrRead) {
  const struct {
    std::string name;
    std::string word;
  } cases[] = {
#ifdef _WIN32
      {"IMG_20240101_120000.jpg", "IMG_20240101_120000.jpg"},
      {"C:\\Games\\pics\\castle.png", "C:\\Games\\pics\\castle.png"},
      {"bild-\xC3\xBC.png", "bild-\xC3\xBC.png"},
      {"my photo.png", "\"my photo.png\""},
      {"Tom & Jerry.bmp", "\"Tom & Jerry.bmp\""},
      {"it's.png", "\"it's.png\""},
      {"a,b.png", "\"a,b.png\""},
      {"", "\"\""},
#else
      {"IMG_20240101_120000.jpg", "IMG_20240101_120000.jpg"},
      {"/home/me/pics/castle+1.png", "/home/me/pics/castle+1.png"},
      {"bild-\xC3\xBC.png", "bild-\xC3\xBC.png"},
      {"my photo.png", "'my photo.png'"},
      {"$HOME.png", "'$HOME.png'"},
      {"*.png", "'*.png'"},
      {"it's.png", "'it'\\''s.png'"},
      {"~/pic.png", "'~/pic.png'"},
      {"", "''"},
#endif
  };
  for (const auto& c : cases) EXPECT_EQ(commandLineWord(c.name), c.word) << c.name;
}

}  // namespace

}  // namespace pixelvane
