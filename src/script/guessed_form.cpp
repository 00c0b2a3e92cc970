#include "guessed_form.h"

#include <cassert>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "atomic_file.h"
#include "buffered_writer.h"
#include "conversion_pass.h"
#include "form_look_ahead.h"
#include "line_break.h"
#include "read_ahead.h"

namespace pixelvane {

namespace {

// What a concat one level deeper has more in its opening.
constexpr std::string_view kOneMoreConcat = " (concat";
// What every concat's opening ends with: the start of its first block.
constexpr std::string_view kFirstBlock = " [ ";

// What a concat's opening has more than one block's, before its first
// block.
constexpr std::string_view kConcatStart = "(concat ";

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
  FormLookAhead lookAhead(rows, FormStep{lower, limits}, bandRows);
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
    } else if (const std::optional<LookAheadWord> word = lookAhead.word()) {
      guessed.settle(lower + word->level);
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

ScriptFileResult writeScriptGuessingConcat(RowSource& rows, const std::filesystem::path& target,
                                           PassProgress& progress, const BlockLimits& limits,
                                           int bandRows) {
  const int width = rows.width();
  const int height = rows.height();
  // Written as one block whose groups are counted into the concat's blocks,
  // so that where each would start is known when the line proves longer.
  const DataLineForm unbroken = DataLineForm::unbrokenConcat(limits.concatBlock);
  const DataLineForm concat = DataLineForm::concat(0, limits.concatBlock);
  ScriptFileResult result;
  AtomicFile file(target);
  BufferedWriter script(
      [&file](const char* data, std::size_t size) { return file.write(data, size); });
  // Both threads stop before the file and its buffer go, on every way out.
  FormLookAhead lookAhead(rows, FormStep{std::nullopt, limits}, bandRows);
  ReadAhead ahead(rows, bandRows, kBands);
  if (std::optional<Failure> unmade = file.create()) {
    while (!ahead.next().empty()) {
    }
    result.rowsFailed = ahead.failed();
    if (!result.rowsFailed) result.failure = std::move(unmade);
    return result;
  }
  const std::string opening = scriptOpening(width, false, hostLineBreak(), unbroken);
  // "imgdata = [ " becomes "imgdata = (concat [ ".
  const std::uint64_t concatAt = opening.size() - 2;
  assert(scriptOpening(width, false, hostLineBreak(), concat) ==
             opening.substr(0, concatAt) + std::string(kConcatStart) + opening.substr(concatAt) &&
         "a concat's opening has its concat before the one block's bracket");
  script.write(opening);
  std::vector<std::uint64_t> blockStarts;
  ConversionPass pass(script, progress, unbroken, width, height);
  pass.recordBlockStarts(&blockStarts);
  const std::string_view blockBreak = concat.blockBreak(0);
  bool isConcat = false;
  // The concat's texts go in where the line has been written as one block,
  // or come out again, and the pass writes the line's texts from then on.
  const auto become = [&](bool toConcat) {
    if (toConcat == isConcat) return;
    isConcat = toConcat;
    pass.setForm(isConcat ? concat : unbroken);
    if (!script.flush()) return;  // the failed write is told at the end
    if (isConcat) {
      std::vector<AtomicFile::Insertion> insertions{{concatAt, kConcatStart}};
      for (const std::uint64_t start : blockStarts) {
        insertions.push_back({opening.size() + start, blockBreak});
      }
      static_cast<void>(file.insert(insertions));
    } else {
      // Each break stands after the groups before its block, the concat's
      // start and the breaks before it.
      std::vector<AtomicFile::Erasure> erasures{{concatAt, kConcatStart.size()}};
      std::uint64_t breaksBefore = 0;
      for (const std::uint64_t start : blockStarts) {
        erasures.push_back(
            {opening.size() + kConcatStart.size() + start + breaksBefore, blockBreak.size()});
        breaksBefore += blockBreak.size();
      }
      static_cast<void>(file.erase(erasures));
    }
  };
  // Until the rows are longer than one block, the count ahead's latest word
  // is taken; the rows written decide at the end.
  bool decided = false;
  for (std::span<const Pixel> band = ahead.next(); !band.empty(); band = ahead.next()) {
    pass.writeRows(band);
    if (decided) continue;
    if (pass.groupBytes() + 2 > limits.oneBlock) {
      become(true);
      decided = true;
    } else if (const std::optional<LookAheadWord> word = lookAhead.word()) {
      become(word->level == 1);
    }
  }
  // The temporary file goes with `file`, and any old script stays.
  if (ahead.failed()) {
    result.rowsFailed = true;
    return result;
  }
  become(pass.groupBytes() + 2 > limits.oneBlock);
  script.write(isConcat ? concat.closing() : unbroken.closing());
  result.failure = script.flush() ? file.commit() : file.failure();
  return result;
}

}  // namespace pixelvane
