// Black-box runs of the vt2020 program: exit statuses as a parent process
// sees them, what it prints, and the files it leaves behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "CliRun.h"
#include "../platform_dxf/DxfHostileFixtures.h"
#include "../platform_pdfimport/PdfTextFixtures.h"

namespace fs = std::filesystem;
using namespace clitest;

namespace {

TEST_F(Cli, RefusalsHaveTheirStatuses)
{
  ::mkdir(path("out").c_str(), 0755);
  std::ofstream(path("afile")) << "x";
  struct Case
  {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const Case cases[] = {
    {{}, 1, "usage: vt2020 <input file> <output file> <format> <parameters>\n"},
    {{path("missing.dwg"), path("out/plan.svg")}, 102, "Input File Does Not Exist: " + path("missing.dwg")},
    {{path("plan.dwg"), path("nofolder/plan.svg")}, 99, "Can not write to output directory. Check directory permissions: " + path("nofolder")},
    {{path("plan.dwg"), path("afile/plan.svg")}, 101, "Output Directory Does Not Exist: " + path("afile/")},
    {{"\"" + path("missing.dwg") + "\"", "\"" + path("out") + "//plan.svg\""}, 102, "Input File Does Not Exist: " + path("missing.dwg")},
  };
  for (const Case& c : cases) {
    const RunResult r = runVt(c.args, dir);
    EXPECT_EQ(r.status, c.status) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Elapsed Time"), std::string::npos) << r.output;
  }
  // No arguments: nothing but the usage line.
  EXPECT_EQ(runVt({}, dir).output, "usage: vt2020 <input file> <output file> <format> <parameters>\n\n");
}

TEST_F(Cli, MissingInputIsACriticalError)
{
  ::mkdir(path("out").c_str(), 0755);
  const RunResult r = runVt({path("missing.dwg"), path("out/plan.svg")}, dir);
  EXPECT_EQ(r.status, 102);
  EXPECT_EQ(r.output.find("====="), std::string::npos) << "no banner before the input check";
  const std::string log = readFile(path("out/critical_errors.log"));
  EXPECT_NE(log.find("  Input File Does Not Exist - " + path("missing.dwg") + "\n"), std::string::npos) << log;
  // A second run appends.
  runVt({path("missing.dwg"), path("out/plan.svg")}, dir);
  const std::string twice = readFile(path("out/critical_errors.log"));
  EXPECT_EQ(std::count(twice.begin(), twice.end(), '\n'), 2);
}

TEST_F(Cli, UnsupportedConversionEndsNonZero)
{
  ::mkdir(path("out").c_str(), 0755);
  const RunResult r = runVt({path("plan.dwg"), path("out/plan.svg")}, dir);
  EXPECT_EQ(r.status, 2) << r.output;
  EXPECT_NE(r.output.find("Error reading DWG file"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Quillmark 2022 V22.12.70"), std::string::npos);
  EXPECT_NE(r.output.find("Elapsed Time: "), std::string::npos);
  EXPECT_FALSE(fs::exists(path("out/plan.svg")));
  EXPECT_FALSE(fs::exists(path("out/critical_errors.log")));
  // Quiet: no banner.
  const RunResult quiet = runVt({path("plan.dwg"), path("out/plan.svg"), "-QUIET"}, dir);
  EXPECT_EQ(quiet.output.find("Quillmark 2022"), std::string::npos) << quiet.output;
}

TEST_F(Cli, HelpEndsSuccessfully)
{
  for (const std::vector<std::string>& args : {std::vector<std::string>{"?"}, {"-?"}, {"-HELP"}}) {
    const RunResult r = runVt(args, dir);
    EXPECT_EQ(r.status, 0) << args[0] << "\n" << r.output;
    EXPECT_EQ(r.output.find("Input File Does Not Exist"), std::string::npos) << args[0];
    EXPECT_GT(r.output.size(), 200u) << args[0];
    EXPECT_FALSE(fs::exists(path("critical_errors.log"))) << args[0];
  }
}

// A failed run removes what it wrote beside its output, but never the log it
// writes there itself nor the file its standard output was sent to, though
// both are named like the output.
TEST_F(Cli, AFailedRunKeepsItsLogAndItsRedirectedOutput)
{
  ::mkdir(path("out").c_str(), 0755);
  std::ofstream(path("empty.dxf")) << "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n";
  const std::string redirected = path("out/empty.txt");
  const pid_t pid = ::fork();
  if (pid == 0)
  {
    const int fd = ::open(redirected.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
      ::_exit(120);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::execl(kProgram.c_str(), kProgram.c_str(), path("empty.dxf").c_str(), path("out/empty.svg").c_str(), "-F=SVG",
            "-TRACE", "-LOG", (char*)nullptr);
    ::_exit(121);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_FALSE(fs::exists(path("out/empty.svg")));
  ASSERT_TRUE(fs::exists(path("out/empty.log")));
  EXPECT_NE(readFile(path("out/empty.log")).find("Quillmark 2022"), std::string::npos);
  ASSERT_TRUE(fs::exists(redirected));
  EXPECT_NE(readFile(redirected).find("Close TG Library"), std::string::npos) << readFile(redirected);
}

TEST_F(Cli, LogRedirection)
{
  ::mkdir(path("out").c_str(), 0755);
  const RunResult r = runVt({path("plan.dwg"), path("out/plan.svg"), "-LOG"}, dir);
  EXPECT_EQ(r.status, 2);
  const std::string log = readFile(path("out/plan.log"));
  EXPECT_NE(log.find("Quillmark 2022"), std::string::npos) << log;
  EXPECT_NE(log.find("Elapsed Time"), std::string::npos) << log;
  EXPECT_EQ(r.output.find("Quillmark 2022"), std::string::npos) << r.output;

  // A log named like the input or the output never replaces it.
  const std::string before = readFile(path("plan.dwg"));
  const RunResult same = runVt({path("plan.dwg"), path("out/plan.svg"), "-LOG=" + path("plan.dwg")}, dir);
  EXPECT_EQ(readFile(path("plan.dwg")), before);
  EXPECT_NE(readFile(path("plan.dwg.log")).find("Quillmark 2022"), std::string::npos);

  // Nor any other existing file that is not a log; an existing log is reused.
  std::ofstream(path("other.dxf")) << "0\nEOF\n";
  std::ofstream(path("old.log")) << "previous run\n";
  runVt({path("plan.dwg"), path("out/plan.svg"), "-LOG=" + path("other.dxf")}, dir);
  EXPECT_EQ(readFile(path("other.dxf")), "0\nEOF\n");
  EXPECT_TRUE(fs::exists(path("other.dxf.log")));
  runVt({path("plan.dwg"), path("out/plan.svg"), "-LOG=" + path("old.log")}, dir);
  EXPECT_NE(readFile(path("old.log")).find("Quillmark 2022"), std::string::npos);

  // Derived names: every "." + extension of the file name becomes ".log", the
  // folder stays as it is; a name without "." (which would be the output
  // itself) gets ".log"; without an output the input gives the name.
  ::mkdir(path("out.svg").c_str(), 0755);
  struct Derived { std::vector<std::string> args; std::string log; };
  const Derived derived[] = {
    {{path("plan.dwg"), path("out.svg/plan.svg.svg")}, "out.svg/plan.log.log"},
    {{path("plan.dwg"), path("out.svg/plan.SVG")}, "out.svg/plan.log"},
    {{path("plan.dwg"), path("out/noext")}, "out/noext.log"},
    {{path("plan.dwg"), path("out/plan.jpeg2000")}, "out/plan.logjpeg2000"},
    {{"plan.dwg"}, "plan.log"},
  };
  for (const Derived& d : derived) {
    std::vector<std::string> args = d.args;
    args.push_back("-LOG");
    const RunResult run = runVt(args, dir);
    EXPECT_EQ(run.status, 2) << d.log << "\n" << run.output;
    EXPECT_NE(readFile(path(d.log)).find("Elapsed Time"), std::string::npos) << d.log;
  }
  EXPECT_FALSE(fs::exists(path("out.log")));

  // A missing input with a log: the refusal is in the log too.
  const RunResult missing = runVt({path("none.dwg"), path("out/none.svg"), "-LOG", "-TRACE"}, dir);
  EXPECT_EQ(missing.status, 102);
  EXPECT_NE(readFile(path("out/none.log")).find("ERROR: Input File Does Not Exist, stopping conversion: " + path("none.dwg")),
            std::string::npos);
}

TEST_F(Cli, TraceMasksPasswords)
{
  ::mkdir(path("out").c_str(), 0755);
  const RunResult r = runVt({path("plan.dwg"), path("out/plan.pdf"), "-TRACE", "-UP=topsecret", "-MP=alsosecret"}, dir);
  EXPECT_NE(r.output.find("Parameter #1: " + path("plan.dwg")), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("topsecret"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("alsosecret"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("not protected"), std::string::npos) << r.output;

  // The value may also follow its option as a separate argument.
  const RunResult separate = runVt({path("plan.dwg"), path("out/plan.pdf"), "-TRACE", "-UP", "splitsecret"}, dir);
  EXPECT_EQ(separate.output.find("splitsecret"), std::string::npos) << separate.output;
}

TEST_F(Cli, JsonParameterErrors)
{
  ::mkdir(path("out").c_str(), 0755);
  std::ofstream(path("bad.json")) << "{\"General\": {\"Layout\": }";
  std::ofstream(path("empty.json")) << "";
  struct Case { std::string option; std::string message; };
  const Case cases[] = {
    {"-JSON=" + path("bad.json"), "bad.json"},
    {"-JSON=" + path("empty.json"), "JSON"},
    {"-JSON=" + path("missing.json"), "missing.json"},
  };
  for (const Case& c : cases) {
    const RunResult r = runVt({path("plan.dwg"), path("out/plan.svg"), c.option}, dir);
    EXPECT_EQ(r.status, 3) << c.option << "\n" << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(path("out/plan.svg")));
  }
}

namespace
{
// True once the process sleeps in an open call (a FIFO's open waiting for
// its reader), false when it has not got there within 30 seconds.
bool waitUntilBlockedInOpen(pid_t pid)
{
  const std::string proc = "/proc/" + std::to_string(pid) + "/";
  for (int i = 0; i < 1500; ++i)
  {
    std::ifstream wchan(proc + "wchan");
    std::string where;
    std::getline(wchan, where);
    std::ifstream syscall(proc + "syscall");
    std::string number;
    syscall >> number;
    // Where the kernel hides wait channels, the system call in progress
    // tells it (openat or open).
    const bool hidden = where.empty() || where == "0";
    if (where.find("partner") != std::string::npos || where.find("fifo") != std::string::npos ||
        (hidden && (number == "257" || number == "2")))
      return true;
    ::usleep(20000);
  }
  return false;
}
} // namespace

TEST_F(Cli, CrashHandlerReportsTheSignal)
{
  // The log file is a FIFO without a reader, so the run waits in its open;
  // a segmentation fault signal sent then goes through the crash handler.
  ::mkdir(path("out").c_str(), 0755);
  ASSERT_EQ(::mkfifo(path("wait.log").c_str(), 0666), 0);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 1);
    ::dup2(fds[1], 2);
    ::close(fds[0]);
    ::close(fds[1]);
    const std::string log = "-LOG=" + path("wait.log");
    const std::string input = path("plan.dwg");
    const std::string output = path("out/plan.svg");
    ::execl(kProgram.c_str(), kProgram.c_str(), input.c_str(), output.c_str(), log.c_str(), "-QUIET", (char*)nullptr);
    ::_exit(121);
  }
  ::close(fds[1]);
  // A fixed wait is too short for a sanitizer build on a busy machine: the
  // signal would then come before the handler is installed. Wait until the
  // run blocks in the FIFO's open instead.
  ASSERT_TRUE(waitUntilBlockedInOpen(pid)) << "the run never reached its log file";
  ::kill(pid, SIGSEGV);
  std::string output;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
    output.append(buffer, size_t(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << output;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // The converter's start-up lines may come first; the report opens a line.
  const size_t report = output.find("Error: signal 11:\n");
  ASSERT_NE(report, std::string::npos) << output;
  EXPECT_TRUE(report == 0 || output[report - 1] == '\n') << output;
  EXPECT_EQ(output.substr(0, report).find("Error"), std::string::npos) << output;
}

TEST_F(Cli, UnwritableOutputs)
{
  if (!canDropPrivileges())
    GTEST_SKIP() << "needs root and setpriv to run as an unprivileged user";
  ::mkdir(path("locked").c_str(), 0555);
  ::mkdir(path("open").c_str(), 0777);
  std::ofstream(path("open/readonly.svg")) << "old";
  ::chmod(path("open/readonly.svg").c_str(), 0444);
  ::chmod(path("plan.dwg").c_str(), 0644);

  const RunResult file = runVt({path("plan.dwg"), path("open/readonly.svg")}, dir, true);
  EXPECT_EQ(file.status, 100) << file.output;
  EXPECT_NE(file.output.find("Can not rewrite output file. Check if file is in use or directory permissions don't allow write: " +
                             path("open/readonly.svg")),
            std::string::npos);
  EXPECT_NE(file.output.find("File Permissions: r--r--r--"), std::string::npos) << file.output;
  EXPECT_NE(file.output.find("Current User: nobody"), std::string::npos) << file.output;
  EXPECT_EQ(readFile(path("open/readonly.svg")), "old");

  const RunResult folder = runVt({path("plan.dwg"), path("locked/plan.svg")}, dir, true);
  EXPECT_EQ(folder.status, 99) << folder.output;
  EXPECT_NE(folder.output.find("Can not write to output directory. Check directory permissions: " + path("locked")),
            std::string::npos);
  EXPECT_NE(folder.output.find("File Permissions: r-xr-xr-x"), std::string::npos) << folder.output;

  // The output check comes before the input check.
  const RunResult both = runVt({path("missing.dwg"), path("open/readonly.svg")}, dir, true);
  EXPECT_EQ(both.status, 100);
}

} // namespace

TEST_F(Cli, FileNamesAreTakenAsTheBytesGiven)
{
  // Names that are not UTF-8 (a byte 0xFF, a Latin-1 letter) name files that
  // exist: they must be found, checked and reported by those very bytes, as
  // their UTF-8 twins are.
  const std::string ff = "pl\xFF" "an.dwg";
  const std::string latin = "caf\xE9.dwg";
  const std::string folder = "out\xFF";
  ::mkdir(path("out").c_str(), 0755);
  ::mkdir(path(folder).c_str(), 0755);
  for (const std::string& name : {ff, latin})
    std::ofstream(path(name), std::ios::binary) << "AC1015 not really a drawing";

  struct Case
  {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const Case cases[] = {
    {"input with 0xFF", {path(ff), path("out/plan.svg")}, 2, "Error reading DWG file"},
    {"Latin-1 input", {path(latin), path("out/plan.svg")}, 2, "Error reading DWG file"},
    {"input given by option", {"-i=" + path(ff), "-o=" + path("out/plan.svg")}, 2, "Error reading DWG file"},
    {"output folder with 0xFF", {path("plan.dwg"), path(folder + "/plan.svg")}, 2, "Error reading DWG file"},
    {"missing input with 0xFF", {path("gone\xFF.dwg"), path("out/plan.svg")}, 102, "Input File Does Not Exist: " + path("gone\xFF.dwg")},
  };
  for (const Case& c : cases) {
    const RunResult r = runVt(c.args, dir);
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.what << "\n" << r.output;
  }
  // The log beside an output named with such a byte keeps the byte.
  const RunResult logged = runVt({path(ff), path("out/pl\xFF" "an.svg"), "-LOG"}, dir);
  EXPECT_EQ(logged.status, 2) << logged.output;
  EXPECT_NE(readFile(path("out/pl\xFF" "an.log")).find("Elapsed Time"), std::string::npos);
}

namespace {
// G4 (format 2102) has no writer: the run says so, writes nothing and does
// not pass for a success; the two group 4 formats next to it are written.
TEST_F(Cli, GroupFourFormatsWriteOrRefuseClearly)
{
  const std::string sample = VT_SOURCE_DIR "/examples/sample.dxf";
  if (!fs::exists(sample))
    GTEST_SKIP() << "no sample drawing at " << sample;
  ::mkdir(path("out").c_str(), 0755);
  struct Case
  {
    const char* format;
    const char* file;
    int status;
  };
  const Case cases[] = {{"-F=G4", "plan.g4", 2}, {"-F=CALS", "plan.cal", 0}, {"-F=CCITT", "plan.tif", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const RunResult r = runVt({sample, path(std::string("out/") + c.file), c.format, "-RWD=400", "-RHT=300"}, dir);
    EXPECT_EQ(r.status, c.status) << r.output;
    EXPECT_EQ(fs::exists(path(std::string("out/") + c.file)), c.status == 0) << r.output;
    if (c.status != 0)
    {
      EXPECT_NE(r.output.find("G4 output is not written: CALS (2101) or CCITT (2103) give group 4 images"),
                std::string::npos)
          << r.output;
    }
  }
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(path("out")))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"plan.cal", "plan.tif"}));
}
} // namespace

namespace {
// The image library with its codecs, and the zip library with the
// cryptography library behind it, are opened only by the runs that need them;
// a vector run of a DXF drawing starts without them.
TEST_F(Cli, HeavyLibrariesAreOpenedOnlyByRunsThatNeedThem)
{
  const std::string sample = VT_SOURCE_DIR "/examples/sample.dxf";
  if (!fs::exists(sample))
    GTEST_SKIP() << "no sample drawing at " << sample;
  const std::string dwf = VT_TESTDATA "/dwf/tika/testDWF2010.dwf";
  ::mkdir(path("out").c_str(), 0755);
  struct Case
  {
    std::string input;
    const char* format;
    const char* file;
    bool opensImageLibrary;
    bool opensZipLibrary;
  };
  std::vector<Case> cases = {{sample, "-F=SVG", "plan.svg", false, false},
                             {sample, "-F=PDF", "plan.pdf", false, false},
                             {sample, "-F=PNG", "plan.png", true, false}};
  if (fs::exists(dwf))
    cases.push_back({dwf, "-F=SVG", "sheet.svg", false, true});
  // The dynamic loader names every library it opens.
  ::setenv("LD_DEBUG", "files", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input + " " + c.format);
    const RunResult r = runVt({c.input, path(std::string("out/") + c.file), c.format, "-RWD=400", "-RHT=300"}, dir);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::exists(path(std::string("out/") + c.file)));
    EXPECT_NE(r.output.find("file=libc.so.6"), std::string::npos) << "the loader reports its files";
    EXPECT_EQ(r.output.find("file=libfreeimage.so") != std::string::npos, c.opensImageLibrary);
    EXPECT_EQ(r.output.find("file=libzip.so") != std::string::npos, c.opensZipLibrary);
    EXPECT_EQ(r.output.find("file=libcrypto.so") != std::string::npos, c.opensZipLibrary);
  }
  ::unsetenv("LD_DEBUG");
}
} // namespace

namespace {
// A DGN run builds its reference search list from the drawing's folder and
// the folder the run stands in, as a DWG run does: never from the drawing's
// parent, where the drawings of other jobs lie (the run does not move).
TEST_F(Cli, DgnSearchListsComeFromTheDrawingsFolderAndTheWorkingFolder)
{
  const std::string drawings = path("drawings/site");
  const std::string server = path("server/work");
  fs::create_directories(drawings);
  fs::create_directories(server);
  fs::create_directories(path("out"));
  std::ofstream(drawings + "/plan.dgn", std::ios::binary) << "not really a design file";
  const RunResult r = runVt({drawings + "/plan.dgn", path("out/plan.svg"), "-DEBUG=1"}, server);
  EXPECT_NE(r.status, 0);
  for (const std::string& listed : {drawings, path("server"), server})
    EXPECT_NE(r.output.find("DGN Services: addXrefItem - " + listed + "\n"), std::string::npos) << listed << "\n"
                                                                                               << r.output;
  EXPECT_EQ(r.output.find("DGN Services: addXrefItem - " + path("drawings") + "\n"), std::string::npos) << r.output;
  EXPECT_FALSE(fs::exists(path("out/plan.svg")));
}
} // namespace

namespace {
double secondsSince(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Blocks that hold themselves convert; blocks that multiply into more
// entities than may be drawn end the run with their message, status 2 and
// nothing left behind, in seconds (tens with sanitizers) instead of the
// hours ten thousand million lines would take.
TEST_F(Cli, BlockCyclesConvertAndRunawayExpansionsEndCleanly)
{
  fs::create_directories(path("out"));
  std::ofstream(path("cycles.dxf"), std::ios::binary) << dxftest::blockCyclesDxf();
  std::ofstream(path("nested3.dxf"), std::ios::binary) << dxftest::nestedBlocksDxf(3, 3);
  std::ofstream(path("nested10.dxf"), std::ios::binary) << dxftest::nestedBlocksDxf(10, 10);

  const RunResult cycles = runVt({path("cycles.dxf"), path("out/cycles.svg"), "-F=SVG"}, dir);
  EXPECT_EQ(cycles.status, 0) << cycles.output;
  EXPECT_TRUE(fs::exists(path("out/cycles.svg")));

  // Every line of a modest nesting, each once: "M<x>,<y>l<dx>,<dy>" pieces.
  const RunResult nested = runVt({path("nested3.dxf"), path("out/nested3.svg"), "-F=SVG"}, dir);
  EXPECT_EQ(nested.status, 0) << nested.output;
  const std::string svg = readFile(path("out/nested3.svg"));
  const std::regex segment("M-?[0-9.]+,-?[0-9.]+l");
  EXPECT_EQ(std::distance(std::sregex_iterator(svg.begin(), svg.end(), segment), std::sregex_iterator()), 27);

  for (const char* format : {"SVG", "PDF"}) {
    SCOPED_TRACE(format);
    const std::string out = path(std::string("out/nested10.") + (format[0] == 'S' ? "svg" : "pdf"));
    const auto start = std::chrono::steady_clock::now();
    const RunResult r = runVt({path("nested10.dxf"), out, std::string("-F=") + format}, dir);
    EXPECT_LT(secondsSince(start), 120.0);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("Drawing not converted: its blocks expand to more entities than the limit of"),
              std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(out));
    for (const auto& entry : fs::directory_iterator(path("out")))
      EXPECT_NE(entry.path().filename().string().rfind("nested10", 0), 0u) << entry.path();
  }
}

// A page tree that claims two thousand million pages ends the run at once,
// without sizing anything by the claim.
TEST_F(Cli, APdfClaimingMorePagesThanItHoldsEndsQuicklyInLittleMemory)
{
  fs::create_directories(path("out"));
  // The same drawing claiming the one page it holds: what the program
  // itself takes in this build (sanitizers take several times more).
  std::ofstream(path("honest.pdf"), std::ios::binary) << pdftest::pdfClaimingPages("1");
  const RunResult honest = runVt({path("honest.pdf"), path("out/honest.svg"), "-F=SVG"}, dir);
  ASSERT_EQ(honest.status, 0) << honest.output;
  std::ofstream(path("claims.pdf"), std::ios::binary) << pdftest::pdfClaimingPages("2147483647");
  const auto start = std::chrono::steady_clock::now();
  const RunResult r = runVt({path("claims.pdf"), path("out/claims.svg"), "-F=SVG"}, dir);
  EXPECT_LT(secondsSince(start), 30.0);
  EXPECT_EQ(r.status, 2) << r.output;
  EXPECT_NE(r.output.find("*** PDF Import Failed"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("the page tree claims 2147483647 pages"), std::string::npos) << r.output;
  // Nothing is sized by the claim: no more memory than the honest run.
  EXPECT_LT(r.maxResidentKb, honest.maxResidentKb + 64 * 1024);
  EXPECT_FALSE(fs::exists(path("out/claims.svg")));
}
} // namespace

// A DWG copy of a DXF drawing, and the DXF copy of that, keep the kinds the
// DWG writer has no form for; the run says how the DWG copy kept them.
TEST_F(Cli, CopiesKeepKindsWithoutADwgFormAndSaySo)
{
  ::mkdir(path("dwg").c_str(), 0755);
  ::mkdir(path("dxf").c_str(), 0755);
  std::ofstream(path("plan.dxf"), std::ios::binary)
    << "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1018\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
       "0\nLINE\n5\n2A\n100\nAcDbEntity\n8\n0\n100\nAcDbLine\n10\n0\n20\n0\n30\n0\n11\n5\n21\n5\n31\n0\n"
       "0\nLIGHT\n5\n2B\n100\nAcDbEntity\n8\n0\n100\nAcDbLight\n90\n1\n1\nLamp\n70\n1\n10\n3\n20\n4\n30\n5\n"
       "0\nMESH\n5\n2C\n100\nAcDbEntity\n8\n0\n100\nAcDbSubDMesh\n71\n2\n72\n0\n91\n0\n92\n3\n"
       "10\n0\n20\n0\n30\n0\n10\n1\n20\n0\n30\n0\n10\n0\n20\n1\n30\n0\n93\n4\n90\n3\n90\n0\n90\n1\n90\n2\n"
       "94\n0\n95\n0\n90\n0\n"
       "0\nENDSEC\n0\nEOF\n";
  const RunResult toDwg = runVt({path("plan.dxf"), path("dwg/plan.dwg"), "-F=DWG"}, dir);
  ASSERT_EQ(toDwg.status, 0) << toDwg.output;
  EXPECT_NE(toDwg.output.find("Copy warning: 2 records saved as proxies that keep their DXF data"), std::string::npos)
    << toDwg.output;
  EXPECT_NE(toDwg.output.find("1 LIGHT, 1 MESH"), std::string::npos) << toDwg.output;
  const RunResult toDxf = runVt({path("dwg/plan.dwg"), path("dxf/plan.dxf"), "-F=DXF"}, dir);
  ASSERT_EQ(toDxf.status, 0) << toDxf.output;
  // The copy's groups as "code=value;", without the padding of the codes.
  std::istringstream in(readFile(path("dxf/plan.dxf")));
  std::string code, value, back;
  while (std::getline(in, code) && std::getline(in, value))
    back += std::to_string(std::atoi(code.c_str())) + "=" + value + ";";
  for (const char* record : {"0=LINE;5=2A;", "0=LIGHT;5=2B;", "0=MESH;5=2C;", "100=AcDbLight;90=1;1=Lamp;70=1;",
                             "100=AcDbSubDMesh;71=2;72=0;91=0;92=3;"})
    EXPECT_NE(back.find(record), std::string::npos) << record;
}

// No road writes onto its input, whatever name leads there: the output named
// on the command line, or a file the road names after it, may be a hard or a
// symbolic link of the input. Such a run is refused as an output that cannot
// be rewritten, and the input keeps every byte.
TEST_F(Cli, NoRoadWritesOntoItsInputThroughALink)
{
  const std::string sample = VT_SOURCE_DIR "/examples/sample.dxf";
  if (!fs::exists(sample))
    GTEST_SKIP() << "no sample drawing at " << sample;
  fs::copy_file(sample, path("plan.dxf"));
  // The PDF road copies the bytes of its input: any bytes named .pdf will do.
  std::ofstream(path("plan.pdf"), std::ios::binary) << "%PDF-1.4\n% not a drawing, only bytes to copy\n%%EOF\n";
  struct Case
  {
    const char* input;
    const char* output;  // as given on the command line
    const char* linked;  // the name that leads to the input
    std::vector<std::string> options;
  };
  const Case cases[] = {
    {"plan.dxf", "out.svg", "out.svg", {"-F=SVG"}},
    {"plan.dxf", "out.svgz", "out.svgz", {"-F=SVGZ"}},
    {"plan.dxf", "out.svg", "out.svg", {"-F=SSVG"}},
    {"plan.dxf", "out.extents", "out.extents", {"-F=EXT"}},
    {"plan.dxf", "out.pdf", "out.pdf", {"-F=PDF"}},
    {"plan.dxf", "out.png", "out.png", {"-F=PNG", "-RWD=200", "-RHT=150"}},
    {"plan.dxf", "out.tif", "out.tif", {"-F=TIFF", "-RWD=200", "-RHT=150"}},
    {"plan.dxf", "out.pdf", "out.pdf", {"-F=RPDF", "-RWD=200", "-RHT=150"}},
    {"plan.dxf", "out.dwg", "out.dwg", {"-F=DWG"}},
    {"plan.pdf", "out.pdf", "out.pdf", {"-F=PDF"}},
    // Files the road names itself: the device's extension, a file per
    // layer, the layer list, a DWG copy beside a drawing of another kind.
    {"plan.dxf", "out.txt", "out.svg", {"-F=SVG"}},
    {"plan.dxf", "out.txt", "out.svg", {"-F=SSVG"}},
    {"plan.dxf", "out.txt", "out.extents", {"-F=EXT"}},
    {"plan.dxf", "out.txt", "out.pdf", {"-F=PDF"}},
    {"plan.dxf", "out.svg", "out__WALLS.svg", {"-F=SVG", "-BL"}},
    {"plan.dxf", "out.svg", "out.csv", {"-F=SVG", "-CSV"}},
    {"plan.dxf", "out.svg", "out.csv", {"-F=SVG", "-HLALL"}},
    {"plan.dxf", "out.pdf", "out.pdf.log", {"-F=PDF"}},
    {"plan.dxf", "out.svg", "out.dwg", {"-F=DWG"}},
  };
  for (const Case& c : cases) {
    const std::string before = readFile(path(c.input));
    ASSERT_FALSE(before.empty());
    for (const bool hard : {true, false}) {
      SCOPED_TRACE(std::string(c.input) + " -> " + c.output + " " + c.options[0] + " with " + c.linked + " a " +
                   (hard ? "hard" : "symbolic") + " link of the input");
      ::mkdir(path("out").c_str(), 0755);
      const std::string linked = path("out/") + c.linked;
      ASSERT_EQ(hard ? ::link(path(c.input).c_str(), linked.c_str()) : ::symlink(path(c.input).c_str(), linked.c_str()),
                0);
      std::vector<std::string> args = {path(c.input), path("out/") + c.output};
      args.insert(args.end(), c.options.begin(), c.options.end());
      const RunResult r = runVt(args, dir);
      EXPECT_EQ(r.status, 100) << r.output;
      EXPECT_TRUE(readFile(path(c.input)) == before) << "the input changed";
      EXPECT_TRUE(fs::equivalent(linked, path(c.input)));
      // Nothing of the refused run stays beside the link.
      std::vector<std::string> left;
      for (const auto& e : fs::directory_iterator(path("out")))
        left.push_back(e.path().filename().string());
      EXPECT_EQ(left, std::vector<std::string>{c.linked});
      fs::remove_all(path("out"));
    }
  }
  // A layer list named as the input itself is refused in the same way.
  const std::string before = readFile(path("plan.dxf"));
  const RunResult named = runVt({path("plan.dxf"), path("plan.svg"), "-F=SVG", "-CSV=" + path("plan.dxf")}, dir);
  EXPECT_EQ(named.status, 100) << named.output;
  EXPECT_NE(named.output.find("Output File is the Input File, not written: " + path("plan.dxf")), std::string::npos)
    << named.output;
  EXPECT_TRUE(readFile(path("plan.dxf")) == before) << "the input changed";
  EXPECT_FALSE(fs::exists(path("plan.svg")));
}

// A PDF converted to PDF is a copy of its bytes. The copy takes the place of
// the output only when whole, under any name the folder can hold, and leaves
// what writing the name would leave: an existing output's permissions, and a
// link at the output name in place with the file it leads to replaced.
TEST_F(Cli, ThePdfCopyReplacesItsOutputAsWritingTheNameWould)
{
  const std::string bytes = "%PDF-1.4\n% only bytes to copy\n%%EOF\n";
  std::ofstream(path("plan.pdf"), std::ios::binary) << bytes;
  ::mkdir(path("out").c_str(), 0755);
  std::ofstream(path("out/kept.pdf")) << "old";
  ::chmod(path("out/kept.pdf").c_str(), 0640);
  std::ofstream(path("out/real.pdf")) << "old";
  ASSERT_EQ(::symlink(path("out/real.pdf").c_str(), path("out/link.pdf").c_str()), 0);
  struct Case
  {
    std::string output;  // the name given
    std::string written; // the file that must hold the copy
  };
  const std::string longName = std::string(250, 'n') + ".pdf";
  const Case cases[] = {
    {longName, longName},
    {"kept.pdf", "kept.pdf"},
    {"link.pdf", "real.pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output.size() > 40 ? "a name of " + std::to_string(c.output.size()) + " bytes" : c.output);
    const RunResult r = runVt({path("plan.pdf"), path("out/") + c.output, "-F=PDF"}, dir);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("Error copying Input PDF file to Output PDF File"), std::string::npos) << r.output;
    EXPECT_EQ(readFile(path("out/") + c.written), bytes);
  }
  struct stat st;
  ASSERT_EQ(::stat(path("out/kept.pdf").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_TRUE(fs::is_symlink(path("out/link.pdf")));
  for (const auto& e : fs::directory_iterator(path("out")))
    EXPECT_NE(e.path().filename().string().rfind(".vt2020-", 0), 0u) << "a private file stayed behind";
}

namespace {
// An uncompressed little-endian TIFF of 16 bits a sample, 6 x 4 pixels, in
// grey (one sample) or RGB (three): pictures the image library reads but
// cannot write as PNG.
std::string sixteenBitTiff(int samples)
{
  const unsigned width = 6, height = 4, entries = 9;
  const unsigned ifd = 8, after = ifd + 2 + entries * 12 + 4;
  const unsigned bitsAt = after, dataAt = after + (samples > 1 ? 2 * samples : 0);
  const unsigned bytes = width * height * samples * 2;
  std::string t("II*\0", 4);
  auto u16 = [&](unsigned v) { t += char(v & 0xFF); t += char(v >> 8 & 0xFF); };
  auto u32 = [&](unsigned v) { u16(v & 0xFFFF); u16(v >> 16); };
  auto entry = [&](unsigned tag, unsigned type, unsigned count, unsigned value) {
    u16(tag); u16(type); u32(count);
    if (type == 3 && count == 1) { u16(value); u16(0); } else u32(value);
  };
  u32(ifd);
  u16(entries);
  entry(256, 3, 1, width);
  entry(257, 3, 1, height);
  entry(258, 3, samples, samples > 1 ? bitsAt : 16);
  entry(259, 3, 1, 1);                    // no compression
  entry(262, 3, 1, samples > 1 ? 2 : 1);  // RGB or grey, black is zero
  entry(273, 4, 1, dataAt);
  entry(277, 3, 1, samples);
  entry(278, 3, 1, height);
  entry(279, 4, 1, bytes);
  u32(0);
  for (int i = 0; samples > 1 && i < samples; ++i)
    u16(16);
  for (unsigned i = 0; i < bytes / 2; ++i)
    u16(i * 2500 & 0xFFFF);
  return t;
}
} // namespace

// A raster image of a format the image library cannot read (here an SVG
// picture beside the drawing), or one it reads but cannot write as PNG (16
// bits a sample), is converted by the external image program and embedded as
// PNG; one that nothing can read is left out, and the run goes on.
TEST_F(Cli, ImagesTheLibraryCannotReadAreConvertedByTheImageProgram)
{
  if (!fs::exists("/usr/bin/convert"))
    GTEST_SKIP() << "no image program at /usr/bin/convert";
  auto drawingOf = [](const std::string& image) {
    return "0\nSECTION\n2\nENTITIES\n0\nIMAGE\n5\n30\n100\nAcDbEntity\n8\n0\n100\nAcDbRasterImage\n"
           "10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n12\n0\n22\n1\n32\n0\n13\n6\n23\n4\n340\n2F\n70\n7\n"
           "0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n0\nIMAGEDEF\n5\n2F\n100\nAcDbRasterImageDef\n1\n" +
           image + "\n10\n6\n20\n4\n0\nENDSEC\n0\nEOF\n";
  };
  std::ofstream(path("mark.svg")) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"6\" height=\"4\">"
                                     "<rect width=\"6\" height=\"4\" fill=\"#c80000\"/></svg>";
  std::ofstream(path("junk.tif")) << "no image at all";
  std::ofstream(path("grey16.tif"), std::ios::binary) << sixteenBitTiff(1);
  std::ofstream(path("rgb48.tif"), std::ios::binary) << sixteenBitTiff(3);
  struct Case
  {
    const char* image;
    bool embedded;
  };
  for (const Case& c : {Case{"mark.svg", true}, Case{"grey16.tif", true}, Case{"rgb48.tif", true},
                        Case{"junk.tif", false}}) {
    SCOPED_TRACE(c.image);
    std::ofstream(path("plan.dxf")) << drawingOf(c.image);
    ::mkdir(path("out").c_str(), 0755);
    const RunResult r = runVt({path("plan.dxf"), path("out/plan.svg"), "-F=SVG"}, dir);
    EXPECT_EQ(r.status, 0) << r.output;
    const std::string svg = readFile(path("out/plan.svg"));
    // The PNG signature, base64-encoded, opens the embedded data.
    EXPECT_EQ(svg.find("xlink:href=\"data:image/png;base64,iVBORw0KGgo") != std::string::npos, c.embedded) << svg;
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(path("out")))
      left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"plan.svg"});
    fs::remove_all(path("out"));
  }
}

namespace {
// A drawing of underlays of one kind on one definition whose file is
// missing; each underlay is given by its groups after the definition handle.
std::string underlayDrawing(const std::string& kind, const std::vector<std::string>& underlays)
{
  std::string dxf = "0\nSECTION\n2\nENTITIES\n";
  int handle = 0x30;
  for (const std::string& groups : underlays) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", handle++);
    dxf += "0\n" + kind + "UNDERLAY\n5\n" + text + "\n100\nAcDbEntity\n8\n0\n100\nAcDbUnderlayReference\n340\n2F\n" +
           groups;
  }
  dxf += "0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n0\n" + kind +
         "DEFINITION\n5\n2F\n100\nAcDbUnderlayDefinition\n1\nmissing/sheet.file\n2\n1\n0\nENDSEC\n0\nEOF\n";
  return dxf;
}

// Width over height of an SVG document's canvas; 0 when it has none.
double canvasAspect(const std::string& svg)
{
  std::smatch m;
  if (!std::regex_search(svg, m, std::regex("<svg [^>]*width=\"([0-9.]+)\" height=\"([0-9.]+)\"")))
    return 0.0;
  const double height = std::stod(m[2].str());
  return height > 0 ? std::stod(m[1].str()) / height : 0.0;
}
} // namespace

// No renderer of underlaid files is built in, and here the file is missing
// anyway: an underlay draws as its frame, its clip boundary (two points are
// the corners of a rectangle) placed by position, scale and rotation (in
// degrees, as files hold it); one that is turned off draws nothing. The
// canvas takes the proportions of what is drawn.
TEST_F(Cli, UnderlaysWhoseFileIsMissingDrawTheirFrame)
{
  ::mkdir(path("out").c_str(), 0755);
  struct Case
  {
    const char* kind;
    std::vector<std::string> underlays;
    double aspect;
  };
  const Case cases[] = {
    // A 4 by 3 rectangle turned a quarter: 3 wide, 4 high.
    {"PDF", {"10\n10\n20\n20\n30\n0\n41\n2\n42\n2\n43\n2\n50\n90\n280\n3\n11\n0\n21\n0\n11\n4\n21\n3\n"}, 0.75},
    // A triangle kept while clipping is off still shows where the sheet is.
    {"DWF", {"10\n0\n20\n0\n30\n0\n280\n2\n11\n0\n21\n0\n11\n6\n21\n0\n11\n0\n21\n2\n"}, 3.0},
    // Only the underlay that is on is drawn.
    {"DGN",
     {"10\n0\n20\n0\n30\n0\n280\n3\n11\n0\n21\n0\n11\n2\n21\n1\n",
      "10\n50\n20\n50\n30\n0\n280\n1\n11\n0\n21\n0\n11\n1\n21\n9\n"},
     2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::string input = path(std::string("under_") + c.kind + ".dxf");
    std::ofstream(input, std::ios::binary) << underlayDrawing(c.kind, c.underlays);
    const std::string output = path(std::string("out/under_") + c.kind + ".svg");
    const RunResult r = runVt({input, output, "-F=SVG"}, dir);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("Empty View"), std::string::npos) << r.output;
    const std::string svg = readFile(output);
    EXPECT_NE(svg.find("<path"), std::string::npos) << svg;
    EXPECT_NEAR(canvasAspect(svg), c.aspect, 0.01) << svg.substr(0, 800);
  }
}

// A drawing of three PDF underlays whose PDF is not beside it converts:
// their frames are drawn.
TEST_F(Cli, ARealDrawingOfUnderlaysWithoutTheirPdfConverts)
{
  const std::string drawing = VT_TESTDATA "/dxf/libredwg/2004/Underlay.dxf";
  if (!fs::exists(drawing))
    GTEST_SKIP() << "no test drawing at " << drawing;
  ::mkdir(path("out").c_str(), 0755);
  const RunResult r = runVt({drawing, path("out/underlay.svg"), "-F=SVG"}, dir);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find("Empty View"), std::string::npos) << r.output;
  const std::string svg = readFile(path("out/underlay.svg"));
  EXPECT_NE(svg.find("<path"), std::string::npos);
  // Across, the frames span the width of the drawing's saved extents
  // (22.967, from the corner of the underlay turned 10 degrees to the right
  // edge of the unturned one); up, the 12.701 from the lowest to the
  // highest corner of their clip boundaries.
  EXPECT_NEAR(canvasAspect(svg), 22.966937 / 12.700897, 0.01) << svg.substr(0, 800);
}
