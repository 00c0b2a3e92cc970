// Starts the real program for a test, on POSIX systems and on Windows, and
// collects what it prints. Every run has a deadline: a program still running
// then is killed, and the test fails saying so, so that no hang can hold up
// the test run for its whole time limit.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pixelvane {

// What the program gets on its standard input.
enum class Input {
  Text,          // the setup's `input`, then the end of the input
  TextLeftOpen,  // the setup's `input`; the input ends only when the run is finished
  Descriptor,    // POSIX: the setup's `inputDescriptor`, as it is
  Closed,        // POSIX: no standard input at all
};

// Where its standard output and standard error go.
enum class Output {
  Apart,     // a pipe each: `out` and `err`
  Together,  // one pipe for both: `out`
  // POSIX: a new pseudo-terminal for all three streams, as a user's terminal
  // (it echoes what is typed and sends CR LF for a line feed); the input is
  // typed on it, and Input::Text ends with the end-of-input key.
  Terminal,
  // The same terminal without echo or line-feed translation, so that `out`
  // holds the program's own bytes.
  ExactTerminal,
  // POSIX: standard output a pipe (`out`), standard input and standard error
  // on a terminal as ExactTerminal's (`err`): a command typed at a terminal
  // with its output redirected, as in `pixelvane *.bmp > log`.
  ErrorTerminal,
  // POSIX: standard output on the setup's `outputDescriptor`, as it is (a
  // full device, or a pipe end the test holds); standard error a pipe: `err`.
  Descriptor,
};

// Which pipe has lost its reader before the program starts: its reading end
// is closed, so that every write there fails with a broken pipe. With
// Output::Together the one pipe takes both streams.
enum class ReaderGone { None, Output, Error };

// The dialogue pauses 1.25 s per conversion. On POSIX systems a run skips
// those pauses (a library preloaded into the program returns at once from
// sleeps of exactly their lengths) unless the test keeps them. Under Windows
// they always stay.
enum class Pauses { Skipped, Kept };

// How long a run may take before it is killed: 120 s, or as many seconds as
// the environment variable PIXELVANE_TEST_DEADLINE says.
std::chrono::milliseconds runDeadline();

struct ProgramSetup {
  // The program to start: a copy of the built one, say; empty for the built one.
  std::filesystem::path program;
  std::filesystem::path dir;  // the working folder; empty for the test's own
  std::vector<std::string> arguments;
  std::string input;
  Input inputKind = Input::Text;
  int inputDescriptor = -1;
  Output output = Output::Apart;
  int outputDescriptor = -1;
  // POSIX: the width in columns of the pseudo-terminal of the terminal
  // outputs; 0 leaves it unset, as a terminal that does not tell.
  unsigned short terminalColumns = 0;
  ReaderGone readerGone = ReaderGone::None;
  Pauses pauses = Pauses::Skipped;
  // POSIX: the library preloaded to skip the pauses: a copy of the built one,
  // say, that another user may read; empty for the built one.
  std::filesystem::path noPausesLibrary;
  // Variables given a value, or removed when there is none.
  std::vector<std::pair<std::string, std::optional<std::string>>> environment;
  // POSIX: a program the program is started under, with its arguments
  // (found on the PATH); the program's path and arguments follow them.
  std::vector<std::string> wrapper;
  // Windows: each argument in double quotes on the command line; when false,
  // only those with a space, a tab or a quote, as a user types them in
  // cmd.exe, so that a "*" reaches the program outside quotes.
  bool quoteEveryArgument = true;
  // Windows: a console of its own that shows no window, like a user's
  // console whose streams are redirected, or no console at all.
  bool ownConsole = true;
  std::chrono::milliseconds deadline = runDeadline();
};

struct ProgramRun {
  int status = -1;  // the exit status; -1 when the program did not exit by itself
  int signal = 0;   // POSIX: the signal that ended it
  bool timedOut = false;
  std::string out;
  std::string err;

  bool exitedWith(int code) const { return signal == 0 && !timedOut && status == code; }
  bool killedBy(int signalNumber) const { return !timedOut && signal == signalNumber; }
  // "exit status 3", "signal 15" or "killed at the deadline", for messages.
  std::string ending() const;
};

// A program while it runs. The destructor kills it when it is still running.
class RunningProgram {
 public:
  explicit RunningProgram(const ProgramSetup& setup);
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  // The process id, for signals and consoles.
  long id() const;
  // Takes what the program has written, waiting up to `wait` for the first
  // of it. False once all its output has ended, it could not be started or
  // the deadline has passed.
  bool read(std::chrono::milliseconds wait);
  const std::string& out() const;
  // Closes the reading end of standard output's pipe, as a reader that goes
  // away: the program's later writes there fail with a broken pipe.
  void closeOutput();
  // Reads the output to its end and waits for the program, killing it at
  // the deadline; then ends an input left open.
  ProgramRun finish();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

ProgramRun runProgram(const ProgramSetup& setup);

// The program the build made, which runs start unless told otherwise.
std::filesystem::path builtProgram();
// The program a setup starts.
std::filesystem::path programToStart(const ProgramSetup& setup);
// POSIX: the library the build made to skip the pauses, which runs preload
// unless told otherwise.
std::filesystem::path builtNoPausesLibrary();

// The program with arguments (UTF-8 on Windows, bytes elsewhere) in `dir`,
// `input` on its standard input, and its two outputs apart.
inline ProgramRun runProgramWith(const std::filesystem::path& dir,
                                 const std::vector<std::string>& arguments,
                                 const std::string& input = "") {
  ProgramSetup setup;
  setup.dir = dir;
  setup.arguments = arguments;
  setup.input = input;
  return runProgram(setup);
}

// What a run wrote without the lines that note a big picture's drawing time
// ("pixelvane: big.bmp: note: ..."), for tests of other things that convert
// pictures of more than a million pixels. On a terminal a line is what
// follows the last carriage return before its line feed; what comes before
// that is kept.
inline std::string withoutNotes(const std::string& text) {
  std::string kept;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t feed = text.find('\n', start);
    const std::size_t end = feed == std::string::npos ? text.size() : feed + 1;
    const std::string_view segment(text.data() + start, end - start);
    // A terminal that translates line feeds ends the line with CR LF.
    std::string_view body = segment;
    if (body.ends_with('\n')) body.remove_suffix(1);
    if (body.ends_with('\r')) body.remove_suffix(1);
    const std::size_t lastReturn = body.find_last_of('\r');
    const std::size_t lineStart = lastReturn == std::string_view::npos ? 0 : lastReturn + 1;
    const std::string_view line = body.substr(lineStart);
    if (line.starts_with("pixelvane: ") && line.find(": note: ") != std::string_view::npos) {
      kept.append(segment.substr(0, lineStart));
    } else {
      kept.append(segment);
    }
    start = end;
  }
  return kept;
}

}  // namespace pixelvane
