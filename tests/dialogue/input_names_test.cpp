/*
 * Tables of typed answers and the file names expected from them, checked one row at a time. The
 * single rules come first: the bitmap name, the dropped name and the name decoded from a pasted
 * form. The candidate lists then show how those results combine into one ordered list, so a change
 * to a single rule usually shows up in its own table and in the lists. Script names, which follow
 * a simpler rule, close the file. Cases share no state and touch no files; they compare strings
 * alone.
 */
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
  // gtest finds this operator through the argument's type and uses it to describe a failing row.
  // Without it the report would show the struct's raw bytes, here two pointers.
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
    // Streaming a null char pointer is undefined, so a row without a dropped name prints a word
    // instead.
    return out << '"' << c.typed << "\" -> " << (c.dropped ? c.dropped : "nothing");
  }
};

// Instantiated several times below. The prefixes must differ, since gtest builds each test's full
// name from the prefix and this class.
class DroppedName : public testing::TestWithParam<DroppedCase> {};

TEST_P(DroppedName, LosesTrailingSpacesThenOnePairOfWrappingQuotes) {
  const char* const dropped = GetParam().dropped;
  // A std::string must not be built from a null pointer, so nullptr is turned into an empty
  // optional before the comparison.
  EXPECT_EQ(droppedNameFor(GetParam().typed),
            dropped ? std::optional<std::string>(dropped) : std::nullopt);
}

// Trailing spaces go first, which brings a closing quote to the end: "'pic'   " becomes "'pic'"
// and then "pic". Losing a space is enough to count as a drop, even without quotes. Just one pair
// comes off, so a doubled pair leaves one behind, and quotes inside the name stay.
INSTANTIATE_TEST_SUITE_P(
    Drops, DroppedName,
    testing::Values(DroppedCase{"\"C:\\My Pictures\\pic.bmp\"", "C:\\My Pictures\\pic.bmp"},
                    DroppedCase{"'/home/me/my pic.bmp' ", "/home/me/my pic.bmp"},
                    DroppedCase{"/home/me/pic.bmp ", "/home/me/pic.bmp"},
                    DroppedCase{"'pic'   ", "pic"}, DroppedCase{"\"pic\"  ", "pic"},
                    DroppedCase{"'it''s.bmp'", "it''s.bmp"},
                    DroppedCase{"\"\"pic\"\"", "\"pic\""}));

// Spaces are not trimmed again once the quotes are gone, so "' '" yields a name of one space, not
// an empty one.
INSTANTIATE_TEST_SUITE_P(SpacesInsideTheQuotesBelongToTheName, DroppedName,
                         testing::Values(DroppedCase{"'pic '", "pic "},
                                         DroppedCase{"\" pic \" ", " pic "},
                                         DroppedCase{"' '", " "}));

// There is no result when nothing was removed or nothing is left. Wrapping quotes must match and
// be two separate characters, so a lone quote does not pair with itself. A leading space hides the
// opening quote, and a tab does not count as a trailing space.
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

// A name reached by two rules is listed once, as "pic.bmp" shows. A name ending in a space or a
// dot is never listed bare: "'my pic' " and "pic." appear just with ".bmp" added. The other
// formats' extensions go to names that have none, so "art/pic.v2" gets no ".png".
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

// The forms a file manager or a terminal hands a name over in, by each
// system's rules.
TEST(PastedNames, AreDecodedByTheSystemsRules) {
  const PastedNameRules posix{true, "/home/me", false};
  const PastedNameRules windows{false, {}, true};
  // Quotes and trailing spaces come off before decoding, but a space escaped by a backslash
  // belongs to the name. An incomplete escape such as "%2." stays as typed, while "%25" becomes
  // "%". A file URL needs "//" and an empty or "localhost" host. The slash before a drive letter
  // is dropped under the Windows rules alone.
  const struct {
    const char* typed;
    // A reference to one of the two rule sets above, which must outlive the table.
    const PastedNameRules& rules;
    const char* name;  // nullptr: none
  } cases[] = {
      {"file:///home/me/my%20pic.png", posix, "/home/me/my pic.png"},
      {"file://localhost/home/me/pic.png", posix, "/home/me/pic.png"},
      {"'file:///home/me/a%25b%2.png' ", posix, "/home/me/a%b%2.png"},
      {"file:///home/me/%E6%97%A5%E6%9C%AC.png", posix, "/home/me/\xE6\x97\xA5\xE6\x9C\xAC.png"},
      {"file://server/share/pic.png", posix, nullptr},
      {"file:pic.png", posix, nullptr},
      {"file:///C:/art/my%20pic.png", windows, "C:/art/my pic.png"},
      {"file:///C:/art/pic.png", posix, "/C:/art/pic.png"},
      {"/home/me/my\\ pic.png ", posix, "/home/me/my pic.png"},
      {"it\\'s\\ \\(1\\).png", posix, "it's (1).png"},
      {"pic\\ ", posix, "pic "},
      {"C:\\art\\pic.png", windows, nullptr},
      {"~/art/pic.png", posix, "/home/me/art/pic.png"},
      {"~/my\\ art/pic.png ", posix, "/home/me/my art/pic.png"},
      {"~/art/pic.png", windows, nullptr},
      {"~other/pic.png", posix, nullptr},
      {"pic.png", posix, nullptr},
      {"'my pic.png' ", posix, nullptr},
  };
  // A plain loop has no parameter names, so the typed text is added to each message.
  for (const auto& c : cases) {
    const std::optional<std::string> name = pastedNameFor(c.typed, c.rules);
    if (c.name == nullptr) {
      EXPECT_EQ(name, std::nullopt) << c.typed;
    } else {
      EXPECT_EQ(name, std::optional<std::string>(c.name)) << c.typed;
    }
  }
}

// The pasted name comes after the names tried before it existed, as it
// stands, then by the picture rule; an answer in none of its forms keeps
// the other names.
TEST(PastedNames, AreTriedAfterTodaysNames) {
  const PastedNameRules posix{true, "/home/me", false};
  EXPECT_EQ(pictureNameCandidates("file:///tmp/my%20pic.png", posix),
            (std::vector<std::string>{"file:///tmp/my%20pic.png.bmp", "file:///tmp/my%20pic.png",
                                      "/tmp/my pic.png", "/tmp/my pic.png.bmp"}));
  // A name without an extension then gets the other formats' extensions,
  // as typed and as pasted.
  EXPECT_EQ(pictureNameCandidates("~/pic", posix),
            (std::vector<std::string>{"~/pic.bmp", "~/pic", "/home/me/pic", "/home/me/pic.bmp",
                                      "~/pic.png", "~/pic.jpg", "~/pic.jpeg", "~/pic.gif",
                                      "~/pic.webp", "/home/me/pic.png", "/home/me/pic.jpg",
                                      "/home/me/pic.jpeg", "/home/me/pic.gif",
                                      "/home/me/pic.webp"}));
  // The pasted name already ends in ".bmp", so the picture rule adds no further entry.
  EXPECT_EQ(pictureNameCandidates("my\\ pic.bmp ", posix),
            (std::vector<std::string>{"my\\ pic.bmp .bmp", "my\\ pic.bmp", "my pic.bmp"}));
  // None of these is a pasted form, so passing the rules must change nothing.
  for (const char* typed : {"pic", "'my pic.png' ", "PIC.BMP", ""}) {
    EXPECT_EQ(pictureNameCandidates(typed, posix), pictureNameCandidates(typed)) << typed;
  }
}

class ScriptName : public testing::TestWithParam<NameCase> {};

// An ending already present is not looked at: "pic.cfg" becomes "pic.cfg.cfg".
TEST_P(ScriptName, AlwaysGetsCfg) { EXPECT_EQ(scriptNameFor(GetParam().typed), GetParam().used); }

INSTANTIATE_TEST_SUITE_P(Names, ScriptName,
                         testing::Values(NameCase{"pic", "pic.cfg"},
                                         NameCase{"pic.cfg", "pic.cfg.cfg"}, NameCase{"", ".cfg"},
                                         NameCase{"my art", "my art.cfg"}));

}  // namespace

}  // namespace pixelvane
