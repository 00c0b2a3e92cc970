// A printer without a progress line is made, and writes a line in pieces,
// without taking any memory: main's last line, for want of memory, goes
// through one. Every allocation of this test program is counted
// (counted_allocations.h), which is why it is a program of its own.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "counted_allocations.h"
#include "line_printer.h"

namespace pixelvane {

namespace {

// The counting is live: a printer with a progress line takes memory for it.
TEST(PrinterMemory, APrinterWithProgressIsCounted) {
  const std::size_t before = allocationsSoFar();
  { const LinePrinter printer = LinePrinter::onStandardStreams(true); }
  EXPECT_GT(allocationsSoFar(), before);
}

TEST(PrinterMemory, TheStandardStreamsPrinterWithoutProgressTakesNone) {
  const std::size_t before = allocationsSoFar();
  {
    const LinePrinter printer = LinePrinter::onStandardStreams(false);
    EXPECT_FALSE(printer.progressShown());
  }
  EXPECT_EQ(allocationsSoFar(), before);
}

// The pieces reach the stream one by one, and neither the printer nor its
// writing takes memory; only the test's own writer is made beforehand.
TEST(PrinterMemory, PiecesAreWrittenWithoutMemory) {
  std::string written;
  written.reserve(64);
  LinePrinter::Write write = [&written](StandardStream stream,
                                        std::string_view text) -> std::optional<Failure> {
    if (stream == StandardStream::Error) written.append(text).push_back('|');
    return std::nullopt;
  };
  LinePrinter::Columns columns = [] { return std::size_t{80}; };
  const std::size_t before = allocationsSoFar();
  {
    LinePrinter printer(false, std::move(write), std::move(columns));
    printer.clearProgress();
    printer.errorPieces({"pixelvane: ", "not enough memory", "\n"});
  }
  EXPECT_EQ(allocationsSoFar(), before);
  EXPECT_EQ(written, "pixelvane: |not enough memory|\n|");
}

}  // namespace

}  // namespace pixelvane
