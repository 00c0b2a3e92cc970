// Runs the real program with arguments, in a folder, with text on its
// standard input, and collects its exit status, standard output and
// standard error apart. With `outputClosed` its standard output is a pipe
// whose reader has closed it before the program starts.
#pragma once

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace pixelvane {

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

#ifdef _WIN32
namespace program_run_detail {

inline std::wstring widened(const std::string& utf8) {
  const int size = static_cast<int>(utf8.size());
  const int wideSize = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(wideSize), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), wideSize);
  return wide;
}

// One argument as CommandLineToArgvW reads it back: in double quotes, with
// backslashes doubled where they come before a quote.
inline std::wstring quoted(const std::wstring& argument) {
  std::wstring text = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    text.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    text += c;
  }
  text.append(backslashes * 2, L'\\');
  return text + L"\"";
}

inline void readAll(HANDLE from, std::string& into) {
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(from, chunk, sizeof chunk, &got, nullptr) != 0 && got > 0)
    into.append(chunk, got);
}

}  // namespace program_run_detail

// Arguments are UTF-8. The program gets a console of its own with no window
// (as a user's console whose streams are redirected).
inline ProgramRun runProgramWith(const std::filesystem::path& dir,
                                 const std::vector<std::string>& arguments,
                                 const std::string& input = "", bool outputClosed = false) {
  using namespace program_run_detail;
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE inRead = nullptr, inWrite = nullptr, outRead = nullptr, outWrite = nullptr,
         errRead = nullptr, errWrite = nullptr;
  ProgramRun run;
  if (CreatePipe(&inRead, &inWrite, &inheritable, 0) == 0 ||
      CreatePipe(&outRead, &outWrite, &inheritable, 0) == 0 ||
      CreatePipe(&errRead, &errWrite, &inheritable, 0) == 0) {
    return run;
  }
  SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
  if (outputClosed) {
    CloseHandle(outRead);
    outRead = nullptr;
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inRead;
  startup.hStdOutput = outWrite;
  startup.hStdError = errWrite;
  PROCESS_INFORMATION process{};
  std::wstring commandLine = quoted(widened(PIXELVANE_PROGRAM));
  for (const std::string& argument : arguments) commandLine += L" " + quoted(widened(argument));
  const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                                      CREATE_NO_WINDOW, nullptr, dir.c_str(), &startup, &process);
  CloseHandle(inRead);
  CloseHandle(outWrite);
  CloseHandle(errWrite);
  if (started == 0) {
    CloseHandle(inWrite);
    if (outRead != nullptr) CloseHandle(outRead);
    CloseHandle(errRead);
    return run;
  }
  std::thread feeder([&input, inWrite] {
    DWORD written = 0;
    if (!input.empty()) {
      WriteFile(inWrite, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
    }
    CloseHandle(inWrite);
  });
  std::thread errors([&run, errRead] { readAll(errRead, run.err); });
  if (outRead != nullptr) {
    readAll(outRead, run.out);
    CloseHandle(outRead);
  }
  errors.join();
  feeder.join();
  CloseHandle(errRead);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 0;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  run.status = static_cast<int>(exitCode);
  return run;
}
#else
// Arguments are bytes, given as they are. The program gets SIGPIPE at its
// default, as a shell starts it.
inline ProgramRun runProgramWith(const std::filesystem::path& dir,
                                 const std::vector<std::string>& arguments,
                                 const std::string& input = "", bool outputClosed = false) {
  ProgramRun run;
  int in[2], out[2], err[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) return run;
  if (outputClosed) {
    ::close(out[0]);
    out[0] = -1;
  }
  std::vector<char*> argv;
  std::string program = PIXELVANE_PROGRAM;
  argv.push_back(program.data());
  std::vector<std::string> copies = arguments;
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    for (const int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
      if (fd >= 0) ::close(fd);
    }
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  // A program that ends without reading its input must not end the tests.
  ::signal(SIGPIPE, SIG_IGN);
  // The input comes from a thread of its own, so that no pipe can fill up
  // while another one waits.
  std::thread feeder([&input, fd = in[1]] {
    std::size_t sent = 0;
    while (sent < input.size()) {
      const ssize_t n = ::write(fd, input.data() + sent, input.size() - sent);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    ::close(fd);
  });
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* into[2] = {&run.out, &run.err};
  int open = outputClosed ? 1 : 2;
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int n = 0; n < 2; ++n) {
      if (fds[n].fd < 0 || fds[n].revents == 0) continue;
      char buffer[65536];
      const ssize_t got = ::read(fds[n].fd, buffer, sizeof buffer);
      if (got > 0) {
        into[n]->append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        ::close(fds[n].fd);
        fds[n].fd = -1;
        --open;
      }
    }
  }
  feeder.join();
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}
#endif

}  // namespace pixelvane
