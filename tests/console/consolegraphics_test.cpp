/*
 * Checks txtColor through a Console that writes to a ConsoleRecorder. A plain pair of numbers from
 * 0 to 15 becomes one attribute, font plus 16 times background, and prints nothing. The number 16
 * on one side asks for a contrasting colour, and on both sides it prints a chart of the attributes
 * instead. Numbers outside 0 to 16 print a message and leave the colours alone. Each test closes
 * the Console before reading the recorder, so that text still in the buffer has arrived.
 */
#include "consolegraphics.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "console_recorder.h"

namespace pixelvane {

namespace {

// A font and background as passed to txtColor, and the attribute they should give. With 16 on one
// side the attribute shows which colour was picked: 16 on 7 gives 120, which is 8 + 16 * 7, so the
// font became 8.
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
  // Stops the test here on a wrong count, because the next line reads element 0.
  ASSERT_EQ(device.attributes().size(), 1U);
  EXPECT_EQ(device.attributes()[0], GetParam().attribute);
  EXPECT_EQ(device.text(), "");
}

// The font fills the low four bits and the background the next four: 14 on 1 is 14 + 16 = 30, 9 on
// 4 is 9 + 64 = 73, and 15 on 15 reaches the top value, 255.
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
  // Contrast is resolved by name as well: against LightGrey (7) it becomes 8, giving 8 + 16 * 7 =
  // 120, and as the background of DarkGrey (8) it becomes 7, giving 120 again.
  EXPECT_EQ(device.attributes(),
            (std::vector<std::uint16_t>{12, 30, 6 + 16 * 11, 120, 8 + 16 * 7, 15 + 16 * 13}));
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
  // A colour change would appear here as a number in braces. There is none, so a valid half of the
  // pair is not applied on its own, and the message lands between the two marks in the order
  // written.
  EXPECT_EQ(device.transcript(), "< Invalid Color >");
}

// Covers the first number past each end of the range, 17 and -1, on either side. The pairs with 16
// and -1 make sure that asking for contrast does not let a bad partner through.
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
  // Every attribute's number in its own colours, written out.
  std::string expected =
      "\n"
      "{0}0 {1}1 {2}2 {3}3 {4}4 {5}5 {6}6 {7}7 {8}8 {9}9 {10}10 {11}11 {12}12 {13}13 {14}14 "
      "{15}15 {16}16 {17}17 {18}18 {19}19 {20}20 {21}21 {22}22 {23}23 {24}24 {25}25 {26}26 "
      "{27}27 {28}28 {29}29 {30}30 {31}31 {32}32 {33}33 {34}34 {35}35 {36}36 {37}37 {38}38 "
      "{39}39 {40}40 {41}41 {42}42 {43}43 {44}44 {45}45 {46}46 {47}47 {48}48 {49}49 {50}50 "
      "{51}51 {52}52 {53}53 {54}54 {55}55 {56}56 {57}57 {58}58 {59}59 {60}60 {61}61 {62}62 "
      "{63}63 {64}64 {65}65 {66}66 {67}67 {68}68 {69}69 {70}70 {71}71 {72}72 {73}73 {74}74 "
      "{75}75 {76}76 {77}77 {78}78 {79}79 {80}80 {81}81 {82}82 {83}83 {84}84 {85}85 {86}86 "
      "{87}87 {88}88 {89}89 {90}90 {91}91 {92}92 {93}93 {94}94 {95}95 {96}96 {97}97 {98}98 "
      "{99}99 {100}100 {101}101 {102}102 {103}103 {104}104 {105}105 {106}106 {107}107 "
      "{108}108 {109}109 {110}110 {111}111 {112}112 {113}113 {114}114 {115}115 {116}116 "
      "{117}117 {118}118 {119}119 {120}120 {121}121 {122}122 {123}123 {124}124 {125}125 "
      "{126}126 {127}127 {128}128 {129}129 {130}130 {131}131 {132}132 {133}133 {134}134 "
      "{135}135 {136}136 {137}137 {138}138 {139}139 {140}140 {141}141 {142}142 {143}143 "
      "{144}144 {145}145 {146}146 {147}147 {148}148 {149}149 {150}150 {151}151 {152}152 "
      "{153}153 {154}154 {155}155 {156}156 {157}157 {158}158 {159}159 {160}160 {161}161 "
      "{162}162 {163}163 {164}164 {165}165 {166}166 {167}167 {168}168 {169}169 {170}170 "
      "{171}171 {172}172 {173}173 {174}174 {175}175 {176}176 {177}177 {178}178 {179}179 "
      "{180}180 {181}181 {182}182 {183}183 {184}184 {185}185 {186}186 {187}187 {188}188 "
      "{189}189 {190}190 {191}191 {192}192 {193}193 {194}194 {195}195 {196}196 {197}197 "
      "{198}198 {199}199 {200}200 {201}201 {202}202 {203}203 {204}204 {205}205 {206}206 "
      "{207}207 {208}208 {209}209 {210}210 {211}211 {212}212 {213}213 {214}214 {215}215 "
      "{216}216 {217}217 {218}218 {219}219 {220}220 {221}221 {222}222 {223}223 {224}224 "
      "{225}225 {226}226 {227}227 {228}228 {229}229 {230}230 {231}231 {232}232 {233}233 "
      "{234}234 {235}235 {236}236 {237}237 {238}238 {239}239 {240}240 {241}241 {242}242 "
      "{243}243 {244}244 {245}245 {246}246 {247}247 {248}248 {249}249 {250}250 {251}251 "
      "{252}252 {253}253 {254}254 {255}255 ";
#ifdef _WIN32
  // One byte per shade here, against a Unicode character in the other branch. The space after each
  // escape matters: a hex escape runs on through any hex digits that follow it.
  const std::string shades = "176= \xB0  177= \xB1  178= \xB2";
#else
  const std::string shades = "176= \u2591  177= \u2592  178= \u2593";
#endif
  // Attribute 7 is set twice, once before the tip so that it does not appear in the colours of
  // 255, and once after it, so the console is left light grey on black.
  expected += "{7}\n*TIP* Use these characters for shading: " + shades + "{7}\n\n";
  EXPECT_EQ(device.transcript(), expected);
  EXPECT_EQ(device.attributes().back(), 7);
}

}  // namespace

}  // namespace pixelvane
