#include "guessed_nesting.h"

#include <cassert>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "atomic_file.h"
#include "buffered_writer.h"
#include "conversion_pass.h"
#include "line_break.h"
#include "nesting_look_ahead.h"
#include "read_ahead.h"

namespace pixelvane {

namespace {

// What a concat one level deeper has more in its opening.
constexpr std::string_view kOneMoreConcat = " (concat";
// What every concat's opening ends with: the start of its first block.
constexpr std::string_view kFirstBlock = " [ ";

// The bands in the ring: one being written, one being decoded, one between.
constexpr int kBands = 3;

// The opening written so far, and the level it was written for.
class GuessedOpening {
 public:
  GuessedOpening(AtomicFile& file, BufferedWriter& script, std::uint64_t at, std::size_t nesting)
      : file_(file), script_(script), at_(at), nesting_(nesting) {}

  // Makes the opening that of `nesting` levels, a level away from the one
  // written, moving the bytes written after it: one level deeper on a
  // thread of its own while the writing goes on, since that is learnt
  // midway; one level less, which only the end tells, here. A write that
  // fails here is kept by the file and told when the script is finished.
  void settle(std::size_t nesting) {
    if (nesting == nesting_) return;
    const bool deeper = nesting > nesting_;
    nesting_ = nesting;
    if (!script_.flush()) return;
    static_cast<void>(deeper ? file_.insertAside(at_, kOneMoreConcat)
                             : file_.erase(at_, kOneMoreConcat.size()));
  }

 private:
  AtomicFile& file_;
  BufferedWriter& script_;
  std::uint64_t at_;  // where the opening of the level above has its one more concat
  std::size_t nesting_;
};

}  // namespace

ScriptFileResult writeScriptGuessingNesting(RowSource& rows, const std::filesystem::path& target,
                                            PassProgress& progress, const BlockLimits& limits,
                                            int bandRows, std::size_t lower) {
  const int width = rows.width();
  const int height = rows.height();
  // Breaks between the blocks are those of the deeper form; the shallower
  // one has them too, for as many blocks as it can hold.
  const DataLineForm deeper = DataLineForm::concat(lower + 1, limits.concatBlock);
  const std::uint64_t lowerMost = mostBlocksAtNesting(lower);
  ScriptFileResult result;
  AtomicFile file(target);
  BufferedWriter script(
      [&file](const char* data, std::size_t size) { return file.write(data, size); });
  // Both threads stop before the file and its buffer go, on every way out.
  NestingLookAhead lookAhead(rows, limits.concatBlock, bandRows, lower);
  ReadAhead ahead(rows, bandRows, kBands);
  if (std::optional<Failure> unmade = file.create()) {
    // A whole load would have told a broken picture before the script was
    // started: so the rows are decoded to their end, to tell the same.
    while (!ahead.next().empty()) {
    }
    result.rowsFailed = ahead.failed();
    if (!result.rowsFailed) result.failure = std::move(unmade);
    return result;
  }
  const std::string opening =
      scriptOpening(width, false, hostLineBreak(), DataLineForm::concat(lower, limits.concatBlock));
  const std::uint64_t at = opening.size() - kFirstBlock.size();
  assert(scriptOpening(width, false, hostLineBreak(), deeper) ==
             opening.substr(0, at) + std::string(kOneMoreConcat) + opening.substr(at) &&
         "a level deeper, the opening has one more concat before its first block");
  script.write(opening);
  GuessedOpening guessed(file, script, at, lower);
  ConversionPass pass(script, progress, deeper, width, height);
  // Once the rows written are past what the lower level holds, they
  // decide; until then, the count ahead's latest word is taken.
  bool decided = false;
  for (std::span<const Pixel> band = ahead.next(); !band.empty(); band = ahead.next()) {
    pass.writeRows(band);
    if (decided) continue;
    if (pass.blocks() > lowerMost) {
      guessed.settle(lower + 1);
      decided = true;
    } else if (const std::optional<std::size_t> counted = lookAhead.nesting();
               counted && (*counted == lower || *counted == lower + 1)) {
      guessed.settle(*counted);
    }
  }
  // The temporary file goes with `file`, and any old script stays.
  if (ahead.failed()) {
    result.rowsFailed = true;
    return result;
  }
  // The rows written decide, whatever the count ahead read.
  const std::size_t nesting = concatNesting(pass.blocks());
  assert((nesting == lower || nesting == lower + 1) && "the size bounds the nesting");
  guessed.settle(nesting);
  script.write(DataLineForm::concat(nesting, limits.concatBlock).closing());
  result.failure = script.flush() ? file.commit() : file.failure();
  return result;
}

}  // namespace pixelvane
