#include "consolegraphics.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "console_recorder.h"

namespace {

struct ColourCase {
  int font;
  int back;
  std::uint16_t attribute;
  friend std::ostream& operator<<(std::ostream& out, const ColourCase& c) {
    return out << "txtColor(" << c.font << ", " << c.back << ") -> " << c.attribute;
  }
};

class TxtColorSets : public testing::TestWithParam<ColourCase> {};

TEST_P(TxtColorSets, TheAttributeOfThePair) {
  ConsoleRecorder device;
  {
    Console console(device);
    txtColor(console, GetParam().font, GetParam().back);
  }
  ASSERT_EQ(device.attributes().size(), 1U);
  EXPECT_EQ(device.attributes()[0], GetParam().attribute);
  EXPECT_EQ(device.text(), "");
}

INSTANTIATE_TEST_SUITE_P(PlainPairs, TxtColorSets,
                         testing::Values(ColourCase{7, 0, 7}, ColourCase{14, 1, 30},
                                         ColourCase{15, 15, 255}, ColourCase{0, 0, 0},
                                         ColourCase{12, 0, 12}, ColourCase{0, 15, 240},
                                         ColourCase{9, 4, 73}));

// 16 on one side picks the colour that contrasts with the other side.
INSTANTIATE_TEST_SUITE_P(ContrastPairs, TxtColorSets,
                         testing::Values(ColourCase{16, 0, 15}, ColourCase{16, 15, 240},
                                         ColourCase{0, 16, 240}, ColourCase{15, 16, 15},
                                         ColourCase{16, 1, 30}, ColourCase{14, 16, 30},
                                         ColourCase{16, 7, 120}));

// The names stand for the numbers a default console gives those colours.
TEST(TxtColorByName, SetsTheAttributeOfTheNumbers) {
  ConsoleRecorder device;
  {
    Console console(device);
    txtColor(console, Colour::LightRed, Colour::Black);
    txtColor(console, Colour::Yellow, Colour::Blue);
    txtColor(console, Colour::DarkYellow, Colour::LightCyan);
    txtColor(console, Colour::Contrast, Colour::LightGrey);
    txtColor(console, Colour::DarkGrey, Colour::Contrast);
    txtColor(console, Colour::BrightWhite, Colour::LightMagenta);
  }
  EXPECT_EQ(device.attributes(), (std::vector<std::uint16_t>{12, 30, 6 + 16 * 11, 120, 8 + 16 * 7,
                                                             15 + 16 * 13}));
  EXPECT_EQ(device.text(), "");
}

class TxtColorRejects : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(TxtColorRejects, OutOfRangeNumbersWithoutChangingColours) {
  ConsoleRecorder device;
  {
    Console console(device);
    console.write("<");
    txtColor(console, GetParam().first, GetParam().second);
    console.write(">");
  }
  EXPECT_EQ(device.transcript(), "< Invalid Color >");
}

INSTANTIATE_TEST_SUITE_P(Invalid, TxtColorRejects,
                         testing::Values(std::pair{17, 0}, std::pair{0, 17}, std::pair{-1, 0},
                                         std::pair{0, -1}, std::pair{17, -1}, std::pair{-5, 99},
                                         std::pair{16, -1}, std::pair{-1, 16}));

TEST(TxtColorChart, ShowsEveryAttributeInItsOwnColoursThenTheTip) {
  ConsoleRecorder device;
  {
    Console console(device);
    txtColor(console, 16, 16);
  }
  std::string expected = "\n";
  for (int attribute = 0; attribute < 256; ++attribute) {
    expected += "{" + std::to_string(attribute) + "}" + std::to_string(attribute) + " ";
  }
#ifdef _WIN32
  const std::string shades = "176= \xB0  177= \xB1  178= \xB2";
#else
  const std::string shades = "176= \u2591  177= \u2592  178= \u2593";
#endif
  expected += "{7}\n*TIP* Use these characters for shading: " + shades + "{7}\n\n";
  EXPECT_EQ(device.transcript(), expected);
  EXPECT_EQ(device.attributes().back(), 7);
}

}  // namespace
