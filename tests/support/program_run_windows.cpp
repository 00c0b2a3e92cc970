// The Windows half of the program runs: CreateProcessW with pipes, the
// outputs polled from one thread, and TerminateProcess at the deadline.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <thread>

#include "program_run.h"

namespace pixelvane {

namespace {

using Clock = std::chrono::steady_clock;

// The input's length is passed explicitly, so no terminator is counted or written. The first call,
// given no buffer, only measures; the second fills a string of that size. Two UTF-8 bytes such as
// those of "é" become one wide character, so the byte count can't serve as the wide length.
std::wstring widened(const std::string& utf8) {
  const int size = static_cast<int>(utf8.size());
  const int wideSize = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(wideSize), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), wideSize);
  return wide;
}

// One argument as CommandLineToArgvW reads it back: in double quotes, with
// backslashes doubled where they come before a quote.
std::wstring quoted(const std::wstring& argument) {
  std::wstring text = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are held back until the next character shows what they mean. One backslash
    // before a quote becomes 1 * 2 + 1 = 3, which reads back as a backslash and a literal quote;
    // before any other character the count stays as it was.
    text.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    text += c;
  }
  // Trailing backslashes end up before the closing quote, so they are doubled: a folder ending in
  // one backslash gets two, and the quote still closes the argument.
  text.append(backslashes * 2, L'\\');
  return text + L"\"";
}

// The environment block for CreateProcessW: the test's own with the
// setup's changes, sorted as Windows keeps it. Empty when nothing changes.
std::wstring environmentFor(const ProgramSetup& setup) {
  if (setup.environment.empty()) return {};
  std::vector<std::wstring> entries;
  wchar_t* block = GetEnvironmentStringsW();
  // Each entry ends with a null character and an empty entry ends the block. The entries are
  // copied out, so the block can be freed before they are edited.
  for (const wchar_t* entry = block; *entry != L'\0'; entry += wcslen(entry) + 1) {
    entries.emplace_back(entry);
  }
  FreeEnvironmentStringsW(block);
  for (const auto& [name, value] : setup.environment) {
    // The equals sign is part of the prefix, so changing PATH leaves PATHEXT alone. Case is
    // ignored in the comparison, as Windows does for variable names.
    const std::wstring prefix = widened(name) + L"=";
    std::erase_if(entries, [&prefix](const std::wstring& entry) {
      return _wcsnicmp(entry.c_str(), prefix.c_str(), prefix.size()) == 0;
    });
    // A name without a value is only removed; one with a value replaces the entry erased above.
    if (value) entries.push_back(prefix + widened(*value));
  }
  std::sort(entries.begin(), entries.end());
  std::wstring text;
  for (const std::wstring& entry : entries) text += entry + L'\0';
  return text + L'\0';
}

}  // namespace

// Index 0 of the two arrays is standard output, index 1 standard error. A null handle marks a pipe
// that is closed or was never made, and the loops skip it. When both outputs share one pipe, index
// 1 stays null and its text empty.
struct RunningProgram::State {
  PROCESS_INFORMATION process{};
  bool started = false;
  bool ended = false;  // reaped: its exit code is known
  bool timedOut = false;
  bool inputLeftOpen = false;
  HANDLE inWrite = nullptr;
  HANDLE outputs[2] = {nullptr, nullptr};
  std::string text[2];
  std::thread feeder;
  Clock::time_point deadline;
  std::chrono::milliseconds allowed{0};

  bool outputOpen() const { return outputs[0] != nullptr || outputs[1] != nullptr; }

  void killAtDeadline() {
    if (timedOut) return;
    timedOut = true;
    TerminateProcess(process.hProcess, 1);
    ADD_FAILURE() << PIXELVANE_PROGRAM << " was still running after "
                  << static_cast<double>(allowed.count()) / 1000
                  << " s and was killed (PIXELVANE_TEST_DEADLINE sets the limit in seconds)";
  }

  // Takes what is waiting in the pipes; true when anything came.
  bool take() {
    bool any = false;
    for (int n = 0; n < 2; ++n) {
      if (outputs[n] == nullptr) continue;
      DWORD available = 0;
      // Peeking first keeps the single polling thread from blocking in ReadFile on a pipe that is
      // empty while the other one has data.
      if (PeekNamedPipe(outputs[n], nullptr, 0, nullptr, &available, nullptr) == 0) {
        CloseHandle(outputs[n]);  // the program's end is closed: it has gone
        outputs[n] = nullptr;
        continue;
      }
      if (available == 0) continue;
      char chunk[65536];
      DWORD got = 0;
      // At most one chunk is read per pipe and call: with 100000 bytes waiting, 65536 are taken
      // now and the other 34464 are left for the next call.
      const DWORD wanted = available < sizeof chunk ? available : DWORD{sizeof chunk};
      if (ReadFile(outputs[n], chunk, wanted, &got, nullptr) != 0 && got > 0) {
        text[n].append(chunk, got);
        any = true;
      }
    }
    return any;
  }

  // Returns as soon as some output has come, when both pipes are closed, or when the given time is
  // reached, so callers loop if they need more.
  void step(Clock::time_point until) {
    while (outputOpen()) {
      if (take()) return;
      const auto now = Clock::now();
      if (now >= deadline && !timedOut) killAtDeadline();
      // After a kill the pipes can stay open if another process holds their write ends, so polling
      // stops 5 s past the deadline even when the caller allows longer.
      if (now >= until || (timedOut && now >= deadline + std::chrono::seconds(5))) return;
      Sleep(1);
    }
  }

  // The feeder is joined before its handle is looked at, because that thread may still be writing
  // to it or closing it. The program must have ended by then, or a feeder blocked on a full pipe
  // might never return.
  void closeAll() {
    if (feeder.joinable()) feeder.join();
    if (inWrite != nullptr) CloseHandle(inWrite);  // closed here unless the feeder closed it
    inWrite = nullptr;
    for (HANDLE& output : outputs) {
      if (output != nullptr) CloseHandle(output);
      output = nullptr;
    }
  }
};

RunningProgram::RunningProgram(const ProgramSetup& setup) : state_(std::make_unique<State>()) {
  State& state = *state_;
  state.allowed = setup.deadline;
  state.deadline = Clock::now() + setup.deadline;
  if (setup.inputKind == Input::Descriptor || setup.inputKind == Input::Closed ||
      setup.output == Output::Terminal || setup.output == Output::ExactTerminal ||
      setup.output == Output::ErrorTerminal || setup.output == Output::Descriptor ||
      !setup.wrapper.empty()) {
    ADD_FAILURE() << "this way of starting the program is for POSIX systems only";
    return;
  }
  if (setup.output == Output::Together && setup.readerGone == ReaderGone::Error) {
    ADD_FAILURE() << "standard error has no pipe of its own here";
    return;
  }
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE inRead = nullptr, outWrite = nullptr, errWrite = nullptr;
  const bool apart = setup.output == Output::Apart;
  if (CreatePipe(&inRead, &state.inWrite, &inheritable, 0) == 0 ||
      CreatePipe(&state.outputs[0], &outWrite, &inheritable, 0) == 0 ||
      (apart && CreatePipe(&state.outputs[1], &errWrite, &inheritable, 0) == 0)) {
    ADD_FAILURE() << "cannot create pipes: error " << GetLastError();
    return;
  }
  // The ends kept here must not be inherited. If the program held a copy of its own input's write
  // end, it would never see the end of its input.
  SetHandleInformation(state.inWrite, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(state.outputs[0], HANDLE_FLAG_INHERIT, 0);
  if (apart) SetHandleInformation(state.outputs[1], HANDLE_FLAG_INHERIT, 0);
  // A reader that has gone before the start: the program only ever sees the
  // pipe without one.
  HANDLE& gone = state.outputs[setup.readerGone == ReaderGone::Error ? 1 : 0];
  if (setup.readerGone != ReaderGone::None) {
    CloseHandle(gone);
    gone = nullptr;
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inRead;
  startup.hStdOutput = outWrite;
  startup.hStdError = apart ? errWrite : outWrite;
  std::wstring commandLine = quoted(programToStart(setup).wstring());
  for (const std::string& argument : setup.arguments) {
    // An empty argument needs quotes or it would vanish from the command line. Backslashes in a
    // bare argument need no doubling, since no quote follows them.
    const bool plain = !argument.empty() && argument.find_first_of(" \t\"") == std::string::npos;
    commandLine += L" " + (plain && !setup.quoteEveryArgument ? widened(argument)
                                                               : quoted(widened(argument)));
  }
  std::wstring environment = environmentFor(setup);
  const DWORD flags = (setup.ownConsole ? CREATE_NO_WINDOW : DETACHED_PROCESS) |
                      (environment.empty() ? 0 : CREATE_UNICODE_ENVIRONMENT);
  const std::wstring folder = setup.dir.empty() ? std::wstring() : setup.dir.wstring();
  // CreateProcessW may write into the command line, hence the mutable buffer. A null environment
  // or folder means the test's own.
  state.started =
      CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, flags,
                     environment.empty() ? nullptr : environment.data(),
                     folder.empty() ? nullptr : folder.c_str(), &startup, &state.process) != 0;
  // The program has its own copies of these ends now. While a write end stayed open here, peeking
  // would never report the pipe as closed, and an open read end would keep the feeder's writes
  // from failing once the program is gone.
  CloseHandle(inRead);
  CloseHandle(outWrite);
  if (errWrite != nullptr) CloseHandle(errWrite);
  if (!state.started) {
    ADD_FAILURE() << "cannot start " << programToStart(setup).string() << ": error "
                  << GetLastError();
    state.closeAll();
    return;
  }
  // The input goes in from a thread of its own, so that no pipe can fill up
  // while another one waits.
  state.inputLeftOpen = setup.inputKind == Input::TextLeftOpen;
  // The thread refers to the state on the heap and owns a copy of the input; closeAll joins it
  // before the state is destroyed.
  state.feeder = std::thread([&state, input = setup.input] {
    std::size_t sent = 0;
    while (sent < input.size()) {
      DWORD written = 0;
      if (WriteFile(state.inWrite, input.data() + sent, static_cast<DWORD>(input.size() - sent),
                    &written, nullptr) == 0) {
        break;
      }
      sent += written;
    }
    // Closing the write end is what tells the program its input is over. Otherwise it stays open
    // until closeAll.
    if (!state.inputLeftOpen) {
      CloseHandle(state.inWrite);
      state.inWrite = nullptr;
    }
  });
}

RunningProgram::~RunningProgram() {
  State& state = *state_;
  // A program that finish has not waited for is killed first, which also releases a feeder blocked
  // on its input.
  if (state.started && !state.ended) {
    TerminateProcess(state.process.hProcess, 1);
    WaitForSingleObject(state.process.hProcess, INFINITE);
  }
  state.closeAll();
  if (state.started) {
    CloseHandle(state.process.hProcess);
    CloseHandle(state.process.hThread);
  }
}

long RunningProgram::id() const { return static_cast<long>(state_->process.dwProcessId); }

// True means more output may come, not that some came; the wait is an upper limit.
bool RunningProgram::read(std::chrono::milliseconds wait) {
  State& state = *state_;
  if (!state.started || state.timedOut) return false;
  state.step(Clock::now() + wait);
  return state.outputOpen() && !state.timedOut;
}

const std::string& RunningProgram::out() const { return state_->text[0]; }

void RunningProgram::closeOutput() {
  HANDLE& output = state_->outputs[0];
  if (output != nullptr) CloseHandle(output);
  output = nullptr;
}

ProgramRun RunningProgram::finish() {
  State& state = *state_;
  ProgramRun run;
  if (!state.started) return run;
  while (state.outputOpen() && !state.timedOut) state.step(state.deadline);
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(state.deadline - Clock::now());
  // Time already past counts as zero, since a negative count would turn into a huge unsigned wait.
  const DWORD wait = left.count() > 0 ? static_cast<DWORD>(left.count()) : 0;
  if (!state.timedOut && WaitForSingleObject(state.process.hProcess, wait) == WAIT_TIMEOUT) {
    state.killAtDeadline();
  }
  // TerminateProcess returns before the process is gone, so the exit code is asked for only after
  // this wait.
  WaitForSingleObject(state.process.hProcess, INFINITE);
  state.ended = true;
  state.closeAll();
  DWORD exitCode = 0;
  GetExitCodeProcess(state.process.hProcess, &exitCode);
  run.timedOut = state.timedOut;
  // After a kill the exit code is the 1 given to TerminateProcess, not the program's own, so the
  // status is left at its default.
  if (!state.timedOut) run.status = static_cast<int>(exitCode);
  run.out = state.text[0];
  run.err = state.text[1];
  return run;
}

}  // namespace pixelvane
