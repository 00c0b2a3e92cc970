#include "batch.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "batch_messages.h"
#include "batch_progress.h"
#include "file_names.h"
#include "handled_failure.h"
#include "interrupt_cleanup.h"
#include "line_printer.h"
#include "load_picture.h"
#include "opened_file.h"
#include "picture_conversion.h"
#include "preview_file.h"
#include "script_names.h"
#include "show_terminal.h"
#include "similar_names.h"
#include "size_advice.h"
#include "standard_input_conversion.h"
#include "stream_head.h"
#include "terminal.h"

namespace pixelvane {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Each converting thread writes one temporary file at a time, and an
// interrupt removes every one of them from the cleanup's table.
static_assert(kMaxJobs <= kMaxFilesToRemove, "the interrupt cleanup needs a slot for each job");

// What the one look at a picture before the run finds: why it cannot be
// opened, or the size its headers announce, for the progress line's total
// and the pictures no script of which could load (0 x 0 when they describe
// nothing the reader would load); for a picture on a pipe, the pipe with
// the bytes the look read.
struct FirstLook {
  std::optional<Failure> failure;
  AnnouncedSize size;
  std::shared_ptr<StreamHead> stream;
  bool imageScript = false;  // the bytes start like an image script
};

// One picture to convert and where its script goes.
struct Job {
  fs::path path;
  fs::path script;
  std::string name;             // as shown in messages
  std::string scriptName;       // as shown in messages
  FirstLook look;               // made once, before the run
  fs::path preview;             // with --preview: where its preview goes
  std::string previewName;      // as shown in messages
  bool previewOnly = false;     // an image script given with --preview: its preview alone
  bool matchesNothing = false;  // a pattern (Windows) that no file matches
};

// What the options ask for beside each script.
struct Extras {
  bool preview = false;
  std::optional<int> showColumns;  // with --show: the cells a line of the drawing may take
  // How the scripts' buffers reach their files (writeScriptFile()).
  Draining draining = Draining::Aside;
};

// What became of one picture: its lines, ready to be written in turn.
struct Outcome {
  bool finished = false;
  bool converted = false;
  // Not converted for want of memory, with no memory left even for the line
  // that says so: the reporting thread writes it piece by piece.
  bool lineless = false;
  std::string warning;  // for standard error, before the line
  std::string note;     // for standard error, before the line, unless quiet
  PictureSize noted;    // with a note: the picture's size, for the run's one note
  std::string line;     // for standard output when converted, standard error otherwise
  std::string drawing;  // with --show: the picture for standard output, under the line
};

// The one look at a picture before the run. A file is opened again, once,
// by the load in the run; a pipe stays open, and its first bytes wait there
// for the load.
FirstLook lookAt(const fs::path& path) {
  OpenedFile file = OpenedFile::open(path);
  if (!file.isOpen()) {
    // A name that is not there may be a picture's without its extension.
    constexpr std::size_t kMostSuggested = 3;
    const std::string suggested = file.failure()->kind == FailureKind::NotFound
                                      ? didYouMean(similarPictureNames(path, kMostSuggested))
                                      : "";
    return {Failure{"cannot open it: " + file.failure()->reason + suggested}, {}, nullptr};
  }
  if (!file.isStream()) {
    std::istream& in = file.bytes();
    const bool script = holdsImageScript(in);
    // A file seeks back to its start for the second look.
    in.clear();
    in.seekg(0);
    return {std::nullopt, announcedSize(in), nullptr, script};
  }
  auto stream = std::make_shared<StreamHead>(std::move(file));
  std::istringstream head(stream->head());
  const bool script = holdsImageScript(head);
  head.clear();
  head.seekg(0);
  return {std::nullopt, announcedSize(head), std::move(stream), script};
}

// Loads the picture the look found: from the pipe it kept, or the file.
LoadResult loadLookedAt(const Job& job) {
  if (job.look.stream) return loadPicture(job.look.stream->whole());
  return loadPictureFile(job.path);
}

// The preview's length on the disk, when it can be told.
std::optional<std::uint64_t> fileLength(const fs::path& file) {
  std::error_code error;
  const std::uintmax_t bytes = fs::file_size(file, error);
  if (error) return std::nullopt;
  return bytes;
}

// Counts the pixels of the rows written for the progress line; one atomic
// addition per row keeps it out of the pixel loop.
class SharedPixelCount final : public PassProgress {
 public:
  explicit SharedPixelCount(std::atomic<std::uint64_t>& total) : total_(total) {}
  void startRow(int, int, std::size_t width) override {
    total_.fetch_add(width, std::memory_order_relaxed);
    counted_ += width;
  }
  // Brings the shared count to `announced` for this picture, whatever was
  // written, so that the line reaches 100% at the end of the run.
  void finish(std::uint64_t announced) {
    if (counted_ < announced) total_.fetch_add(announced - counted_, std::memory_order_relaxed);
  }

 private:
  std::atomic<std::uint64_t>& total_;
  std::uint64_t counted_ = 0;
};

std::string notConverted(const Job& job, const std::string& reason) {
  return failureLine(job.name, reason);
}

// The note of how long the game takes to draw a picture of `size`, where it
// takes long.
void notePictureSize(const Job& job, PictureSize size, Outcome& outcome) {
  if (const std::string note = drawingTimeNote(size); !note.empty()) {
    outcome.note = noteLine(job.name, note);
    outcome.noted = size;
  }
}

// Loads the picture, sizes it and writes its script and preview, filling
// in `outcome` as it goes.
void convertInto(const Job& job, const Scaling& scaling, const Extras& extras,
                 PassProgress& progress, Outcome& outcome) {
  if (job.matchesNothing) {
    outcome.line = messageLine("no file matches \"" + job.name + '"');
    return;
  }
  if (job.look.failure) {
    outcome.line = notConverted(job, job.look.failure->reason);
    return;
  }
  // Each thread has its own picture, so at most as many pictures as threads
  // are in memory at once.
  ScriptFileSink sink(job.script, job.scriptName, extras.draining);
  PictureSource source{job.look.size, [&job] { return loadLookedAt(job); }, {}};
  // A script alone, of a picture file, may be written as its rows are
  // decoded; a preview or a drawing needs the whole picture.
  if (!job.look.stream && !extras.preview && !extras.showColumns) {
    source.openRows = [&job] { return openPictureRows(job.path); };
  }
  const Conversion conversion = convertPicture(
      source, scaling, job.previewOnly ? nullptr : &sink, progress,
      [&](const std::string& warning) { outcome.warning = warningLine(job.name, warning); });
  if (!conversion.converted()) {
    outcome.line = notConverted(job, conversion.failure->reason);
    return;
  }
  if (conversion.streamed) {
    const PictureSize size = conversion.scriptSize();
    outcome.line = job.name + " -> " + job.scriptName + ": " +
                   preparedSummary(conversion.prepared, conversion.picture(), conversion.bytes) +
                   "\n";
    notePictureSize(job, size, outcome);
    outcome.converted = true;
    return;
  }
  const Picture& picture = conversion.picture();
  bool drawAlpha = conversion.drawAlpha;
  std::string written;  // the files named in the line
  std::optional<std::uint64_t> bytes = conversion.bytes;
  if (!job.previewOnly) written = job.scriptName;
  if (extras.preview) {
    const PreviewFileResult result = writePreviewFile(picture, job.preview);
    if (!result.written()) {
      // The script, written whole, stays.
      const std::string& reason = result.failure->reason;
      outcome.line = messageLine(job.name + ": preview not written: cannot write " +
                                 job.previewName + (reason.empty() ? "" : ": " + reason));
      return;
    }
    if (job.previewOnly) {
      drawAlpha = picture.anyAlpha();
      bytes = fileLength(job.preview);
    }
    written += (written.empty() ? "" : ", ") + job.previewName;
  }
  outcome.line = job.name + " -> " + written + ": " +
                 preparedSummary(conversion.prepared, picture, bytes) + "\n";
  notePictureSize(job, {picture.width(), picture.height()}, outcome);
  if (extras.showColumns)
    outcome.drawing = halfBlockPicture(picture, drawAlpha, *extras.showColumns);
  outcome.converted = true;
}

// The line of a picture that a failure stopped; making the line may itself
// run out of memory, which must not end the converting thread.
void stoppedBy(const Job& job, std::string_view reason, Outcome& outcome) {
  outcome.warning.clear();
  outcome.line.clear();
  outcome.drawing.clear();
  try {
    outcome.line = notConverted(job, std::string(reason));
  } catch (const std::bad_alloc&) {
    outcome.lineless = true;
  }
}

// A picture's line for want of memory, made of pieces that need none.
void writeNoMemoryLine(LinePrinter& printer, std::string_view name) {
  printer.errorPieces({kMessagePrefix, name, ": not converted: ", kNotEnoughMemory, "\n"});
}

Outcome convert(const Job& job, const Scaling& scaling, const Extras& extras,
                std::atomic<std::uint64_t>& pixelsDone) {
  Outcome outcome;
  SharedPixelCount progress(pixelsDone);
  try {
    convertInto(job, scaling, extras, progress, outcome);
  } catch (...) {
    stoppedBy(job, handledFailureWords(), outcome);
  }
  progress.finish(job.look.size.pixels());
  outcome.finished = true;
  return outcome;
}

int refuse(LinePrinter& printer, const Failure& failure) {
  printer.error(messageLine(failure.reason));
  return 2;
}

unsigned threadCount(unsigned asked, std::size_t pictures) {
  unsigned count = asked != 0 ? asked : std::thread::hardware_concurrency();
  count = std::max(count, 1U);
  count = std::min(count, kMaxJobs);
  return static_cast<unsigned>(std::min<std::size_t>(count, pictures));
}

// How the scripts' buffers reach their files when `threads` pictures are
// converted at once. A drain aside takes a processor of its own and more
// of the system's time: one conversion at a time gains by it, but with four
// at once a batch took 1.11 times as long, and 1.27 with fifteen.
Draining scriptDraining(unsigned threads) {
  return threads <= 1 ? Draining::Aside : Draining::InTurn;
}

// The work shared by the converting threads and the thread that reports.
class Run {
 public:
  // With `holdNotes`, the drawing-time notes wait for the end of the run,
  // where one note stands for them all.
  Run(std::vector<Job> pictures, Scaling scaling, Extras extras, bool holdNotes)
      : pictures_(std::move(pictures)),
        scaling_(scaling),
        extras_(extras),
        holdNotes_(holdNotes),
        outcomes_(pictures_.size()) {}

  // Converts pictures until none is left.
  void work() {
    for (;;) {
      const std::size_t n = next_.fetch_add(1);
      if (n >= pictures_.size()) return;
      Outcome outcome = convert(pictures_[n], scaling_, extras_, pixelsDone_);
      const std::lock_guard lock(mutex_);
      outcomes_[n] = std::move(outcome);
      ++finished_;
      changed_.notify_one();
    }
  }

  // Writes each picture's lines in the order given, as soon as it and all
  // before it are done, and the printer's progress line meanwhile;
  // the lines of pictures converted only when `showConverted`. Held notes
  // come after every line: one picture's as it is, many pictures' as one.
  // Once standard output's reader has gone, no further picture is started;
  // the ones being converted are finished and kept. Returns the exit status.
  int report(LinePrinter& printer, bool showConverted) {
    std::size_t end = pictures_.size();  // the pictures to wait for
    std::uint64_t pixels = 0;
    for (const Job& picture : pictures_) pixels += picture.look.size.pixels();
    bool allConverted = true;
    std::size_t written = 0;
    HeldNotes held;
    std::unique_lock lock(mutex_);
    while (written < end) {
      changed_.wait_for(lock, kRedrawInterval, [&] { return outcomes_[written].finished; });
      const std::size_t firstReady = written;
      std::vector<Outcome> ready;
      while (written < end && outcomes_[written].finished) {
        ready.push_back(std::move(outcomes_[written]));
        ++written;
      }
      const std::size_t picturesDone = finished_;
      lock.unlock();

      for (std::size_t n = 0; n < ready.size(); ++n) {
        allConverted = allConverted && ready[n].converted;
        writeOutcome(printer, ready[n], pictures_[firstReady + n].name, showConverted, held);
      }
      if (printer.readerGone() && end == pictures_.size()) end = stopStarting();
      const Clock::time_point now = Clock::now();
      if (written < end && printer.progressDue(now)) {
        printer.drawProgress(progressLineText(picturesDone, pictures_.size(),
                                              pixelsDone_.load(std::memory_order_relaxed), pixels),
                             now);
      }
      lock.lock();
    }
    lock.unlock();
    printer.clearProgress();
    if (showConverted && !printer.outputFailed()) held.write(printer);
    return allConverted && !printer.outputFailed() ? 0 : 1;
  }

  // Leaves the pictures not yet taken untouched. Returns how many were
  // taken: those are converted, or being converted, in any case.
  std::size_t stopStarting() {
    return std::min(next_.exchange(pictures_.size()), pictures_.size());
  }

 private:
  struct HeldNotes;

  // One picture's lines: its warning, its note (or the note held for the
  // end), and its line and drawing, or why it was not converted.
  void writeOutcome(LinePrinter& printer, const Outcome& outcome, const std::string& name,
                    bool showConverted, HeldNotes& held) const {
    if (!outcome.warning.empty()) printer.error(outcome.warning);
    // The note goes with the converted picture's line: not when that is
    // left out, nor once standard output has failed.
    if (showConverted && !printer.outputFailed() && !outcome.note.empty()) {
      if (holdNotes_) {
        held.add(outcome, name);
      } else {
        printer.error(outcome.note);
      }
    }
    if (outcome.converted) {
      if (showConverted) printer.output(outcome.line);
      // Asked for by name, the drawing comes even without the line.
      if (!outcome.drawing.empty()) printer.output(outcome.drawing);
    } else if (outcome.lineless) {
      writeNoMemoryLine(printer, name);
    } else {
      printer.error(outcome.line);
    }
  }

  // The drawing-time notes of a run that holds them.
  struct HeldNotes {
    std::size_t count = 0;
    std::string only;  // the note itself, while there is one
    std::string largestName;
    PictureSize largest;

    void add(const Outcome& outcome, const std::string& name) {
      if (++count == 1) only = outcome.note;
      const auto pixels = [](PictureSize size) {
        return static_cast<std::uint64_t>(size.width) * static_cast<std::uint64_t>(size.height);
      };
      if (count == 1 || pixels(outcome.noted) > pixels(largest)) {
        largestName = name;
        largest = outcome.noted;
      }
    }
    void write(LinePrinter& printer) const {
      if (count == 1) printer.error(only);
      if (count > 1) {
        printer.error(messageLine("note: " + manyDrawingTimesNote(count, largestName, largest)));
      }
    }
  };

  std::vector<Job> pictures_;
  Scaling scaling_;
  Extras extras_;
  bool holdNotes_;
  std::atomic<std::size_t> next_{0};
  std::atomic<std::uint64_t> pixelsDone_{0};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Outcome> outcomes_;
  std::size_t finished_ = 0;
};

// The pictures of the run, each with where its script and preview go; the
// looks come first, as a pipe's script is named by what the look finds.
// `outputs` gets every file the run would write.
std::vector<Job> jobsFor(const BatchOptions& options, const fs::path& outputDir,
                         std::vector<fs::path>& picturePaths, std::vector<RunOutput>& outputs) {
  std::vector<Job> pictures;
  for (std::size_t givenAt = 0; givenAt < options.pictures.size(); ++givenAt) {
    const std::string& given = options.pictures[givenAt];
    const fs::path path = pathFromArgument(given);
    const bool matchesNothing =
        std::find(options.patternsMatchingNothing.begin(), options.patternsMatchingNothing.end(),
                  givenAt) != options.patternsMatchingNothing.end();
    FirstLook look = matchesNothing ? FirstLook{} : lookAt(path);
    const fs::path script =
        look.stream ? streamScriptPathFor(path, outputDir) : scriptPathFor(path, outputDir);
    const bool previewOnly = options.preview && look.imageScript;
    Job job{path, script, given, displayName(script), std::move(look), {}, {}, previewOnly};
    job.matchesNothing = matchesNothing;
    const std::size_t n = pictures.size();
    if (options.preview) {
      job.preview = previewNameFor(script);
      job.previewName = displayName(job.preview);
    }
    // A pattern that matches nothing writes nothing, and clashes with nothing.
    if (!job.previewOnly && !matchesNothing) outputs.push_back({script, n, OutputKind::Script});
    if (options.preview && !matchesNothing) {
      outputs.push_back({job.preview, n, OutputKind::Preview});
    }
    pictures.push_back(std::move(job));
    picturePaths.push_back(path);
  }
  return pictures;
}

// Why the run writes nothing at all: two of its files of one name, or one
// that would replace a picture of the run; nothing when there is no clash.
[[nodiscard]] std::optional<Failure> nameClashProblem(const std::vector<Job>& pictures,
                                                      const std::vector<fs::path>& picturePaths,
                                                      const std::vector<RunOutput>& outputs) {
  const auto clash = findNameClash(picturePaths, outputs);
  if (!clash) return std::nullopt;
  const Job& first = pictures[clash->first];
  const Job& second = pictures[clash->second];
  const bool ofPreview = clash->kind == OutputKind::Preview;
  if (clash->replacesPicture) {
    return Failure{std::string(ofPreview ? "the preview" : "the script") + " of '" + first.name +
                   "' would replace the picture '" + second.name +
                   "'; nothing was converted; write the scripts into another folder with -o"};
  }
  return Failure{"'" + first.name + "' and '" + second.name + "' would both write '" +
                 (ofPreview ? first.previewName : first.scriptName) +
                 "'; nothing was converted; rename one of them, or convert them in two runs "
                 "with different -o folders"};
}

// What the run adds to each script: the preview, and the drawing of --show
// where the terminal can take it, with a warning where it cannot.
Extras extrasFor(const BatchOptions& options, LinePrinter& printer) {
  Extras extras;
  extras.preview = options.preview;
  if (options.show) {
    const ShowTerminal terminal = prepareShowTerminal();
    if (terminal.available) {
      extras.showColumns = terminal.columns;
    } else {
      printer.error(
          messageLine("warning: --show needs a console that takes colour sequences "
                      "(Windows 10 or later); the pictures are not drawn"));
    }
  }
  return extras;
}

}  // namespace

int runBatch(const BatchOptions& options) {
  if (readsStandardInput(options)) return convertStandardInput(options);
  LinePrinter printer =
      LinePrinter::onStandardStreams(!options.quiet && isTerminal(StandardStream::Error));
  const fs::path outputDir = pathFromArgument(options.outputDir);
  if (!options.outputDir.empty()) {
    if (const auto problem = outputFolderProblem(options.outputDir, outputDir)) {
      return refuse(printer, *problem);
    }
  }

  std::vector<fs::path> picturePaths;
  std::vector<RunOutput> outputs;
  std::vector<Job> pictures = jobsFor(options, outputDir, picturePaths, outputs);
  if (const auto clash = nameClashProblem(pictures, picturePaths, outputs)) {
    return refuse(printer, *clash);
  }
  Extras extras = extrasFor(options, printer);

  // The notes wait for one note at the end when more than one picture may
  // get one: any whose headers announce more than kNotedPixels pixels, or
  // announce nothing (an image script tells its height only at its end).
  const auto mayBeNoted = std::count_if(pictures.begin(), pictures.end(), [](const Job& job) {
    return !job.matchesNothing && !job.look.failure &&
           (job.look.size.pixels() == 0 || job.look.size.pixels() > kNotedPixels);
  });
  const unsigned threads = threadCount(options.jobs, pictures.size());
  // A single picture, with no progress line to draw while it is converted,
  // is converted on this thread, which then reports it: the same lines,
  // without the start of a thread and of its memory arena. With more
  // pictures the lines come as each one is done.
  const bool alone = pictures.size() == 1 && !printer.progressShown();
  extras.draining = scriptDraining(threads);
  Run run(std::move(pictures), {options.size, options.filter}, extras, mayBeNoted > 1);
  const unsigned started = alone ? 0 : threads;
  std::vector<std::thread> workers;
  for (unsigned n = 0; n < started; ++n) {
    try {
      workers.emplace_back([&run] { run.work(); });
    } catch (const std::system_error&) {
      break;  // the threads already started share the pictures out
    }
  }
  // A failure of the report (no memory for a line, say) goes on to main's
  // handler, but only once the workers have ended: a thread still running
  // would otherwise end the program on the spot.
  const auto joinAll = [&workers] {
    for (std::thread& worker : workers) worker.join();
  };
  try {
    if (workers.empty()) run.work();
    const int status = run.report(printer, !options.quiet);
    joinAll();
    return status;
  } catch (...) {
    run.stopStarting();
    joinAll();
    throw;
  }
}

}  // namespace pixelvane
