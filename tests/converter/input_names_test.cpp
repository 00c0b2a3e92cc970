/*
 * Pins down how a typed answer becomes a file name: a picture's name gets ".bmp" unless it already
 * ends so, a script's name gets ".cfg" whatever it ends in. Both suites feed pairs of typed and
 * expected names through the same case type.
 */
#include "input_names.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct NameCase {
  const char* typed;
  const char* used;
  // Lets GoogleTest show a failing case as "pic" -> "pic.bmp" in place of raw bytes.
  friend std::ostream& operator<<(std::ostream& out, const NameCase& c) {
    return out << '"' << c.typed << "\" -> \"" << c.used << '"';
  }
};

class BitmapName : public testing::TestWithParam<NameCase> {};

TEST_P(BitmapName, GetsBmpUnlessItEndsInExactlyBmp) {
  EXPECT_EQ(bitmapNameFor(GetParam().typed), GetParam().used);
}

// The comparison minds case, and nothing is trimmed: " pic.bmp " ends in a space, so it gets a
// second extension. A bare ".bmp" has no name before the extension and becomes ".bmp.bmp".
INSTANTIATE_TEST_SUITE_P(Names, BitmapName,
                         testing::Values(NameCase{"pic", "pic.bmp"},
                                         NameCase{"pic.bmp", "pic.bmp"},
                                         NameCase{"PIC.BMP", "PIC.BMP.bmp"},
                                         NameCase{"pic.Bmp", "pic.Bmp.bmp"},
                                         NameCase{".bmp", ".bmp.bmp"},
                                         NameCase{"a.bmp", "a.bmp"},
                                         NameCase{"a.b", "a.b.bmp"},
                                         NameCase{"", ".bmp"},
                                         NameCase{"my pic", "my pic.bmp"},
                                         NameCase{" pic.bmp ", " pic.bmp .bmp"},
                                         NameCase{"dir/pic", "dir/pic.bmp"}));

class ScriptName : public testing::TestWithParam<NameCase> {};

TEST_P(ScriptName, AlwaysGetsCfg) { EXPECT_EQ(scriptNameFor(GetParam().typed), GetParam().used); }

// An extension already typed is kept, so "pic.cfg" becomes "pic.cfg.cfg".
INSTANTIATE_TEST_SUITE_P(Names, ScriptName,
                         testing::Values(NameCase{"pic", "pic.cfg"},
                                         NameCase{"pic.cfg", "pic.cfg.cfg"},
                                         NameCase{"", ".cfg"},
                                         NameCase{"my art", "my art.cfg"}));

}  // namespace
