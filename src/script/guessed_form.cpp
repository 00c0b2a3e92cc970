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
#include "script_plan.h"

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
    const AtomicFile::Erasure oneConcat{at_, kOneMoreConcat.size()};
    static_cast<void>(deeper ? file_.insertAside(at_, kOneMoreConcat)
                             : file_.erase(std::span(&oneConcat, 1)));
  }

 private:
  AtomicFile& file_;
  BufferedWriter& script_;
  std::uint64_t at_;  // where the opening of the level above has its one more concat
  std::size_t nesting_;
};

// What a script that could not be started ends with: a whole load would
// have told a broken picture before the script was started, so the rows
// are decoded to their end, to tell the same.
ScriptFileResult unstarted(ReadAhead& ahead, Failure unmade) {
  while (!ahead.next().empty()) {
  }
  ScriptFileResult result;
  result.rowsFailed = ahead.failed();
  if (!result.rowsFailed) result.failure = std::move(unmade);
  return result;
}

// A line written as one block whose groups are counted into a concat's
// blocks, made a concat where it proves one, or a word says so, and one
// block again where a word proves wrong.
class GuessedConcat {
 public:
  // `opening` is the one block's, written to `file` through `script`.
  GuessedConcat(AtomicFile& file, BufferedWriter& script, const std::string& opening,
                std::size_t blockLimit, int width, int height, PassProgress& progress)
      : file_(file),
        script_(script),
        openingSize_(opening.size()),
        // "imgdata = [ " becomes "imgdata = (concat [ ".
        concatAt_(opening.size() - 2),
        unbroken_(DataLineForm::unbrokenConcat(blockLimit)),
        concat_(DataLineForm::concat(0, blockLimit)),
        pass_(script, progress, unbroken_, width, height) {
    pass_.recordBlockStarts(&blockStarts_);
  }

  ConversionPass& pass() { return pass_; }
  std::string_view closing() const { return (isConcat_ ? concat_ : unbroken_).closing(); }

  // The concat's texts go in where the line has been written as one block,
  // or come out again, and the pass writes the line's texts from then on.
  // A write that fails here is kept by the file and told at the end.
  void become(bool concat) {
    if (concat == isConcat_) return;
    isConcat_ = concat;
    pass_.setForm(isConcat_ ? concat_ : unbroken_);
    if (!script_.flush()) return;
    const std::string_view blockBreak = concat_.blockBreak(0);
    if (isConcat_ && blockStarts_.empty()) {
      // Learnt within the first block, as the count ahead mostly tells it:
      // only the concat's start goes in, and the bytes after it move beside
      // the writing, not in its way.
      static_cast<void>(file_.insertAside(concatAt_, kConcatStart));
      return;
    }
    if (isConcat_) {
      std::vector<AtomicFile::Insertion> insertions{{concatAt_, kConcatStart}};
      for (const std::uint64_t start : blockStarts_) {
        insertions.push_back({openingSize_ + start, blockBreak});
      }
      static_cast<void>(file_.insert(insertions));
      return;
    }
    // Each break stands after the groups before its block, the concat's
    // start and the breaks before it.
    std::vector<AtomicFile::Erasure> erasures{{concatAt_, kConcatStart.size()}};
    std::uint64_t breaksBefore = 0;
    for (const std::uint64_t start : blockStarts_) {
      erasures.push_back(
          {openingSize_ + kConcatStart.size() + start + breaksBefore, blockBreak.size()});
      breaksBefore += blockBreak.size();
    }
    static_cast<void>(file_.erase(erasures));
  }

 private:
  AtomicFile& file_;
  BufferedWriter& script_;
  std::uint64_t openingSize_;
  std::uint64_t concatAt_;
  DataLineForm unbroken_;
  DataLineForm concat_;
  std::vector<std::uint64_t> blockStarts_;
  ConversionPass pass_;
  bool isConcat_ = false;
};

}  // namespace

ScriptFileResult writeScriptGuessingNesting(RowSource& rows, const std::filesystem::path& target,
                                            PassProgress& progress, const BlockLimits& limits,
                                            int bandRows, std::size_t lower,
                                            ScriptBuffer buffer) {
  const int width = rows.width();
  const int height = rows.height();
  // Breaks between the blocks are those of the deeper form; the shallower
  // one has them too, for as many blocks as it can hold.
  const DataLineForm deeper = DataLineForm::concat(lower + 1, limits.concatBlock);
  const std::uint64_t lowerMost = mostBlocksAtNesting(lower);
  ScriptFileResult result;
  AtomicFile file(target);
  BufferedWriter script = scriptFileBuffer(file, buffer.draining, buffer.bytes);
  // Both threads stop before the file and its buffer go, on every way out.
  FormLookAhead lookAhead(rows, FormStep{lower, limits}, bandRows);
  ReadAhead ahead(rows, bandRows, kBands);
  if (std::optional<Failure> unmade = file.create()) return unstarted(ahead, std::move(*unmade));
  const std::string opening =
      scriptOpening(width, false, hostLineBreak(), DataLineForm::concat(lower, limits.concatBlock));
  const std::uint64_t at = opening.size() - kFirstBlock.size();
  assert(scriptOpening(width, false, hostLineBreak(), deeper) ==
             opening.substr(0, at) + std::string(kOneMoreConcat) + opening.substr(at) &&
         "a level deeper, the opening has one more concat before its first block");
  expectGroupsOf(script, width, rows.height());
  script.write(opening);
  GuessedOpening guessed(file, script, at, lower);
  ConversionPass pass(script, progress, deeper, width, height);
  // Once the rows written are past what the lower level holds, they
  // decide; until then, the count ahead's latest word is taken.
  bool decided = false;
  for (std::span<const Pixel> band = ahead.next(); !band.empty(); band = ahead.next()) {
    pass.writeRows(band);
    script.offer();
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
                                           int bandRows, ScriptBuffer buffer) {
  const int width = rows.width();
  ScriptFileResult result;
  AtomicFile file(target);
  BufferedWriter script = scriptFileBuffer(file, buffer.draining, buffer.bytes);
  // Both threads stop before the file and its buffer go, on every way out.
  FormLookAhead lookAhead(rows, FormStep{std::nullopt, limits}, bandRows);
  ReadAhead ahead(rows, bandRows, kBands);
  if (std::optional<Failure> unmade = file.create()) return unstarted(ahead, std::move(*unmade));
  const std::string opening =
      scriptOpening(width, false, hostLineBreak(), DataLineForm::oneBlock());
  assert(
      scriptOpening(width, false, hostLineBreak(), DataLineForm::concat(0, limits.concatBlock)) ==
          opening.substr(0, opening.size() - 2) + std::string(kConcatStart) +
              opening.substr(opening.size() - 2) &&
      "a concat's opening has its concat before the one block's bracket");
  expectGroupsOf(script, width, rows.height());
  script.write(opening);
  GuessedConcat line(file, script, opening, limits.concatBlock, width, rows.height(), progress);
  ConversionPass& pass = line.pass();
  // Until the rows are longer than one block, the count ahead's latest word
  // is taken; the rows written decide at the end.
  bool decided = false;
  for (std::span<const Pixel> band = ahead.next(); !band.empty(); band = ahead.next()) {
    pass.writeRows(band);
    script.offer();
    if (decided) continue;
    if (pass.groupBytes() + 2 > limits.oneBlock) {
      line.become(true);
      decided = true;
    } else if (const std::optional<LookAheadWord> word = lookAhead.word()) {
      line.become(word->level == 1);
    }
  }
  // The temporary file goes with `file`, and any old script stays.
  if (ahead.failed()) {
    result.rowsFailed = true;
    return result;
  }
  line.become(pass.groupBytes() + 2 > limits.oneBlock);
  script.write(line.closing());
  result.failure = script.flush() ? file.commit() : file.failure();
  return result;
}

}  // namespace pixelvane
