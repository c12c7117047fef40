// The front-end: reads the options, finds the script (a file, or standard input
// copied to a temporary file), starts the package, registers its functions, the
// "dabrel" environment and the initialisation exit, runs the script and ends
// with its return code.
#include "frontend.h"
#include "rxpack/state.h"
#include "rxpack/trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

namespace {

constexpr const char* kOptions = "Dudivh?f:";

// The exit status of a command line that cannot be used: an unknown option, an
// option without its argument, or neither a script nor -i.
constexpr int kUsageError = 2;

// The version and usage text: asked for (-h, -?) on standard output with
// status 0, after a usage error on standard error with kUsageError.
[[noreturn]] void ShowUsage(const FrontEndInfo& info, bool asked) {
  std::fprintf(asked ? stdout : stderr,
               "\nVersion: %s %s %s %s %s\n\nUsage:   %s [-h]\n         %s [-idvDu] [-f tracefile] "
               "[REXX-script-name] [arguments...]\n\n",
               info.programName, info.version, info.date, info.platform, info.backendName, info.programName,
               info.programName);
  std::exit(asked ? 0 : kUsageError);
}

// The name of the temporary file that holds a script read from standard
// input, where a signal handler or an exit handler can remove it: neither may
// allocate. One such file exists per process.
char gStdinScriptPath[PATH_MAX];
volatile std::sig_atomic_t gStdinScriptExists = 0;

// Removes the file once; safe inside a signal handler.
void RemoveStdinScript() noexcept {
  if (gStdinScriptExists) {
    gStdinScriptExists = 0;
    unlink(gStdinScriptPath);
  }
}

// Removes the file, then lets the signal end the program as it would have:
// a fault recurs when the handler returns, any other signal is raised again.
void RemoveStdinScriptOnSignal(int signal, siginfo_t* info, void*) noexcept {
  const int savedErrno = errno;
  RemoveStdinScript();
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigaction(signal, &standard, nullptr);
  if (info->si_code <= 0) raise(signal);  // sent, not a fault
  errno = savedErrno;
}

// Arranges for the file to go on every way out that can be caught: exit()
// and every signal whose default ends the program (SIGQUIT, SIGPIPE, SIGABRT,
// a crash, ...). A signal that is ignored, or already has a handler (the
// interpreter turns some into HALT, which ends the script normally), is left
// alone.
void RemoveStdinScriptOnEveryExit() noexcept {
  static constexpr int kNotEnding[] = {SIGKILL, SIGSTOP, SIGCHLD, SIGCONT, SIGTSTP, SIGTTIN, SIGTTOU, SIGURG, SIGWINCH};
  std::atexit(RemoveStdinScript);
  struct sigaction removing {};
  removing.sa_sigaction = RemoveStdinScriptOnSignal;
  removing.sa_flags = SA_SIGINFO;
  sigfillset(&removing.sa_mask);
  for (int signal = 1; signal < NSIG; ++signal) {
    if (std::find(std::begin(kNotEnding), std::end(kNotEnding), signal) != std::end(kNotEnding)) continue;
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) != 0) continue;
    if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL) sigaction(signal, &removing, nullptr);
  }
}

// A script read from standard input, kept in a file readable only by its
// owner and removed on every way out of the program that can be caught.
class StdinScript {
 public:
  StdinScript() = default;
  StdinScript(const StdinScript&) = delete;
  StdinScript& operator=(const StdinScript&) = delete;
  ~StdinScript() { RemoveStdinScript(); }

  // Copies standard input into a new temporary file; false when it cannot be created.
  bool Create() {
    const char* dir = std::getenv("TMPDIR");
    int length =
        std::snprintf(gStdinScriptPath, sizeof gStdinScriptPath, "%s/dabrelXXXXXX", dir && *dir ? dir : "/tmp");
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof gStdinScriptPath) return false;
    RemoveStdinScriptOnEveryExit();
    int fd = mkstemp(gStdinScriptPath);
    if (fd < 0) return false;
    gStdinScriptExists = 1;
    FILE* out = fdopen(fd, "w");
    if (!out) {
      close(fd);
      return false;
    }
    for (int c; (c = std::getchar()) != EOF;) std::fputc(c, out);
    return std::fclose(out) == 0;
  }

  const char* path() const { return gStdinScriptPath; }
};

int Run(int argc, char* argv[]) {
  const FrontEndInfo& info = GetFrontEndInfo();
  PackageState* state = CreateThreadPackageState(GetPackageDataType());
  if (!state) {
    std::fprintf(stderr, "%s: cannot create the package state\n", argv[0]);
    return 1;
  }
  state->traceFileName = "stderr";
  state->traceStream = stderr;
  std::strcpy(state->constantPrefix, "!");

  bool fromStdin = false;
  GetoptState options;
  for (int letter; (letter = info.parseOption(options, argc, argv, kOptions)) != -1;) {
    switch (letter) {
      case 'D': state->runFlags |= kRunTraceInternal; break;
      case 'd': state->runFlags |= kRunTraceVariables; break;
      case 'v': state->runFlags |= kRunTraceCalls; break;
      case 'i': fromStdin = true; break;
      case 'f': state->traceFileName = options.optarg; break;
      case 'u': DeregisterRxFunctions(state, GetFunctionTable(), 1); return 0;
      case 'h': ShowUsage(info, true);
      case '?': ShowUsage(info, !options.complained);
      default: ShowUsage(info, false);
    }
  }

  // RexxStart does not look in the current folder for a bare name, so the file
  // that passed the read test is named with its folder.
  std::string scriptName;
  StdinScript stdinScript;
  int next = options.optind;
  if (next < argc) {
    const char* name = argv[next++];
    if (access(name, R_OK) != 0) {
      std::fprintf(stderr, "Could not read file: %s\n", name);
      return 1;
    }
    scriptName = std::strchr(name, '/') ? name : std::string("./") + name;
  } else if (fromStdin) {
    if (!stdinScript.Create()) {
      std::fprintf(stderr, "Could not create temporary file for stdin\n");
      return 1;
    }
    scriptName = stdinScript.path();
  } else {
    ShowUsage(info, false);
  }

  std::string arguments;
  for (int i = next; i < argc; ++i) {
    if (i > next) arguments += ' ';
    arguments += argv[i];
  }

  int rc = 0;
  StartRxPackage(state, GetPackageInitializer(), &rc);
  if (rc != 0) return rc;
  if (RegisterRxFunctions(state, GetFunctionTable(), kEnvironmentName) != 0) return 1;
  if (RegisterRxSubcom(state, GetSubcomHandler()) != 0) return 1;
  std::string exitName = std::string(kEnvironmentName) + "INIT";
  if (RegisterRxInit(state, GetInitExitHandler(), exitName.c_str()) != 0) return 1;

  EnterRxFunction(state, kEnvironmentName, 0, nullptr);
  RXSTRING argument{static_cast<ULONG>(arguments.size()), arguments.data()};
  RXSYSEXIT exits[] = {{exitName.data(), RXINI}, {nullptr, RXENDLST}};
  SHORT returnCode = 0;
  char resultBuffer[250];
  RXSTRING result{sizeof resultBuffer, resultBuffer};
  APIRET started = RexxStart(arguments.empty() ? 0 : 1, arguments.empty() ? nullptr : &argument, scriptName.c_str(),
                             nullptr, kEnvironmentName, RXCOMMAND, exits, &returnCode, &result);
  if (result.strptr && result.strptr != resultBuffer) RexxFreeMemory(result.strptr);

  state = GetThreadPackageState();
  if (state && !state->terminated) {
    LeaveRxFunction(state, kEnvironmentName, returnCode);
    TermRxPackage(state, GetPackageTerminator(), GetFunctionTable(), kEnvironmentName, 0);
  }
  // A script that died of a REXX error leaves the return code at 0 and makes
  // RexxStart answer minus the error number: the program must not end with 0.
  if (static_cast<LONG>(started) < 0) return static_cast<int>(static_cast<LONG>(started));
  return static_cast<unsigned short>(returnCode);
}

}  // namespace

int main(int argc, char* argv[]) { return Run(argc, argv); }
