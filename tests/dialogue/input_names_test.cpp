#include "input_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace pixelvane {

namespace {

struct NameCase {
  const char* typed;
  const char* used;
  friend std::ostream& operator<<(std::ostream& out, const NameCase& c) {
    return out << '"' << c.typed << "\" -> \"" << c.used << '"';
  }
};

class BitmapName : public testing::TestWithParam<NameCase> {};

TEST_P(BitmapName, GetsBmpUnlessItEndsInExactlyBmp) {
  EXPECT_EQ(bitmapNameFor(GetParam().typed), GetParam().used);
}

INSTANTIATE_TEST_SUITE_P(Names, BitmapName,
                         testing::Values(NameCase{"pic", "pic.bmp"}, NameCase{"pic.bmp", "pic.bmp"},
                                         NameCase{"PIC.BMP", "PIC.BMP.bmp"},
                                         NameCase{"pic.Bmp", "pic.Bmp.bmp"},
                                         NameCase{".bmp", ".bmp.bmp"}, NameCase{"a.bmp", "a.bmp"},
                                         NameCase{"a.b", "a.b.bmp"}, NameCase{"", ".bmp"},
                                         NameCase{"my pic", "my pic.bmp"},
                                         NameCase{" pic.bmp ", " pic.bmp .bmp"},
                                         NameCase{"dir/pic", "dir/pic.bmp"}));

// What a console or terminal types for a dropped file, and what is left of
// other answers; nullptr where the answer cannot be a dropped name.
struct DroppedCase {
  const char* typed;
  const char* dropped;
  friend std::ostream& operator<<(std::ostream& out, const DroppedCase& c) {
    return out << '"' << c.typed << "\" -> " << (c.dropped ? c.dropped : "nothing");
  }
};

class DroppedName : public testing::TestWithParam<DroppedCase> {};

TEST_P(DroppedName, LosesTrailingSpacesThenOnePairOfWrappingQuotes) {
  const char* const dropped = GetParam().dropped;
  EXPECT_EQ(droppedNameFor(GetParam().typed),
            dropped ? std::optional<std::string>(dropped) : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Drops, DroppedName,
    testing::Values(DroppedCase{"\"C:\\My Pictures\\pic.bmp\"", "C:\\My Pictures\\pic.bmp"},
                    DroppedCase{"'/home/me/my pic.bmp' ", "/home/me/my pic.bmp"},
                    DroppedCase{"/home/me/pic.bmp ", "/home/me/pic.bmp"},
                    DroppedCase{"'pic'   ", "pic"}, DroppedCase{"\"pic\"  ", "pic"},
                    DroppedCase{"'it''s.bmp'", "it''s.bmp"},
                    DroppedCase{"\"\"pic\"\"", "\"pic\""}));

INSTANTIATE_TEST_SUITE_P(SpacesInsideTheQuotesBelongToTheName, DroppedName,
                         testing::Values(DroppedCase{"'pic '", "pic "},
                                         DroppedCase{"\" pic \" ", " pic "},
                                         DroppedCase{"' '", " "}));

INSTANTIATE_TEST_SUITE_P(NotADrop, DroppedName,
                         testing::Values(DroppedCase{"pic", nullptr}, DroppedCase{"", nullptr},
                                         DroppedCase{"\"pic'", nullptr},
                                         DroppedCase{"'pic\"", nullptr},
                                         DroppedCase{"\"pic", nullptr},
                                         DroppedCase{"pic\"", nullptr}, DroppedCase{"\"", nullptr},
                                         DroppedCase{"'", nullptr}, DroppedCase{"\"\"", nullptr},
                                         DroppedCase{" 'pic'", nullptr},
                                         DroppedCase{"   ", nullptr}, DroppedCase{"pic\t", nullptr},
                                         DroppedCase{" 'pic", nullptr}));

// The names an answer is tried as, in order.
struct CandidatesCase {
  const char* typed;
  std::vector<std::string> names;
  friend std::ostream& operator<<(std::ostream& out, const CandidatesCase& c) {
    return out << '"' << c.typed << '"';
  }
};

class PictureNames : public testing::TestWithParam<CandidatesCase> {};

TEST_P(PictureNames, AreTheBmpRuleFirstThenTheNamesAsTyped) {
  EXPECT_EQ(pictureNameCandidates(GetParam().typed), GetParam().names);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PictureNames,
    testing::Values(CandidatesCase{"pic",
                                   {"pic.bmp", "pic", "pic.png", "pic.jpg", "pic.jpeg", "pic.gif",
                                    "pic.webp"}},
                    CandidatesCase{"'my pic' ",
                                   {"'my pic' .bmp", "my pic.bmp", "my pic", "my pic.png",
                                    "my pic.jpg", "my pic.jpeg", "my pic.gif", "my pic.webp"}},
                    CandidatesCase{"art/pic.v2",
                                   {"art/pic.v2.bmp", "art/pic.v2"}},
                    CandidatesCase{"pic.bmp", {"pic.bmp"}},
                    CandidatesCase{"pic.png", {"pic.png.bmp", "pic.png"}},
                    CandidatesCase{"PIC.BMP", {"PIC.BMP.bmp", "PIC.BMP"}},
                    CandidatesCase{"'my pic.png' ",
                                   {"'my pic.png' .bmp", "my pic.png.bmp", "my pic.png"}},
                    CandidatesCase{"\"pic.bmp\"", {"\"pic.bmp\".bmp", "pic.bmp", "\"pic.bmp\""}},
                    CandidatesCase{"'pic '",
                                   {"'pic '.bmp", "pic .bmp", "'pic '", "'pic '.png", "'pic '.jpg",
                                    "'pic '.jpeg", "'pic '.gif", "'pic '.webp"}},
                    CandidatesCase{"pic.", {"pic..bmp"}}, CandidatesCase{"", {".bmp"}}));

class ScriptName : public testing::TestWithParam<NameCase> {};

TEST_P(ScriptName, AlwaysGetsCfg) { EXPECT_EQ(scriptNameFor(GetParam().typed), GetParam().used); }

INSTANTIATE_TEST_SUITE_P(Names, ScriptName,
                         testing::Values(NameCase{"pic", "pic.cfg"},
                                         NameCase{"pic.cfg", "pic.cfg.cfg"}, NameCase{"", ".cfg"},
                                         NameCase{"my art", "my art.cfg"}));

}  // namespace

}  // namespace pixelvane
