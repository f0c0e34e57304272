// The program: one command line, one conversion, one exit status.
//
// Exit statuses (as the shell sees them, the low 8 bits in brackets):
//     0        a conversion ran and succeeded, or help was printed
//     1        no arguments; also a crash (segmentation fault)
//     2        the input could not be read or converted
//     3        the parameters could not be read (JSON parameter document)
//  -666 (102)  the input file does not exist
//  -667 (101)  the folder part of the output path is not a folder
//  -668 (100)  the output file exists and cannot be rewritten
//  -669  (99)  the output file does not exist and its folder cannot be written

#include "CommonRoutines.h"
#include "DrawingConverter.h"
#include "OutputFiles.h"
#include "ParameterHandOver.h"
#include "ParseCommandLine.h"

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <execinfo.h>
#include <iostream>
#include <malloc.h>
#include <unistd.h>

namespace {

enum ExitStatus
{
  kExitConverted = 0,
  kExitUsage = 1,
  kExitNotConverted = 2,
  kExitBadParameters = 3,
  kExitInputMissing = -666,
  kExitOutputFolderMissing = -667,
  kExitOutputNotWritable = -668,
  kExitOutputFolderNotWritable = -669,
};

const char* const kUsage = "usage: vt2020 <input file> <output file> <format> <parameters>\n";

// Only async-signal-safe calls: the process state is unknown after a fault.
void onSegmentationFault(int signalNumber)
{
  void* frames[10];
  const int count = backtrace(frames, 10);
  char text[32] = "Error: signal ";
  size_t length = 14;
  char digits[12];
  int n = 0;
  unsigned value = static_cast<unsigned>(signalNumber);
  do {
    digits[n++] = char('0' + value % 10);
    value /= 10;
  } while (value != 0 && n < 11);
  while (n > 0)
    text[length++] = digits[--n];
  text[length++] = ':';
  text[length++] = '\n';
  ssize_t ignored = ::write(STDERR_FILENO, text, length);
  (void)ignored;
  backtrace_symbols_fd(frames, count, STDERR_FILENO);
  _exit(1);
}

// The heap grows and shrinks at its top in steps of this much beyond what a
// request needs. With the default (a page or so) a large drawing's reading
// and import, which free and take back memory at the top of the heap over
// and over, hand pages back to the system and fault them in again each
// time. It keeps at most this much more resident at the top between two
// trims, and the explicit trims after the reads still hand back all of it.
// Not more: what a V7 design file's reading frees at the top stays resident
// up to this much while its elements are made, which is the run's peak, and
// 16 MB saves nearly all the faults that 64 MB saves over the default.
constexpr int kHeapTopStep = 16 * 1024 * 1024;

void installCrashHandler()
{
  // backtrace loads its unwinder on first use, which is not safe inside a
  // signal handler; one call here does it in advance.
  void* frames[1];
  backtrace(frames, 1);
  struct sigaction action = {};
  action.sa_handler = onSegmentationFault;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  sigaction(SIGSEGV, &action, nullptr);
}

// Quotes around a path are dropped and doubled separators made single.
OdString cleanPath(const OdString& path)
{
  std::wstring text = path.toStdWString();
  while (!text.empty() && text.front() == L'"')
    text.erase(0, 1);
  while (!text.empty() && text.back() == L'"')
    text.pop_back();
  replaceAll(text, L"//", L"/");
  return OdString(text);
}

bool sameFile(const std::string& a, const std::string& b)
{
  return a == b || isSameExistingFile(a, b);
}

// The log goes beside the output (or the input): every "." + extension of its
// file name becomes ".log" (plan.svg.svg gives plan.log.log), and without an
// extension of at most four characters every "." becomes ".log". Only the
// file name is rewritten: a folder such as out.svg/ must stay the folder the
// log is written into.
// The log file is truncated when opened, so it must never be the input, the
// output or any other existing file that is not a log: such a name gets
// ".log" appended (so does a derived name without any ".").
std::string logFileName(const CParseCommandLine& params)
{
  const std::string input = odStringToUtf8(params.InputFile);
  const std::string output = odStringToUtf8(params.OutputFile);
  std::string name = odStringToUtf8(params.LogFile);
  if (name.empty()) {
    name = output.empty() ? input : output;
    const int separator = lastSeparatorPosition(name);
    const std::string folder = separator >= 0 ? leftPart(name, size_t(separator) + 1) : std::string();
    std::string file = name.substr(folder.size());
    const std::string extension = odStringToUtf8(getExtension(odFileNameToString(file)));
    replaceAll(file, "." + extension, ".log");
    name = folder + file;
  }
  const std::string extension = getLowerExtension(name);
  if (fileExists(name, false) && extension != ".log" && extension != ".txt")
    name += ".log";
  while ((!input.empty() && sameFile(name, input)) || (!output.empty() && sameFile(name, output)))
    name += ".log";
  return name;
}

void printBanner()
{
  std::cout << "                 Quillmark 2022 " << versionText << "\n"
            << "Command-line converter for CAD drawings\n"
            << "Converts DWG, DXF, DWF, PDF and DGN drawings to SVG, PDF and raster images\n"
            << "\n"
            << "Run with ? for the list of parameters\n"
            << std::string(75, '=') << std::endl;
}

// The writability checks of the output path; 0 when it may be written.
int checkOutputPath(const std::string& output)
{
  int error = 0;
  if (fileExistsWithError(output, error)) {
    if (::access(output.c_str(), W_OK) != 0) {
      logMessageString("Can not rewrite output file. Check if file is in use or directory permissions don't allow write", output);
      logMessageString("File Permissions", permissionText(output.c_str()));
      logMessageString("Current User", currentUserName());
      return kExitOutputNotWritable;
    }
    return 0;
  }
  std::string folder, name, extension;
  splitPath(output, folder, name, extension);
  while (!folder.empty() && folder.front() == '"')
    folder.erase(0, 1);
  while (!folder.empty() && (folder.back() == '"' || folder.back() == '/' || folder.back() == '\\'))
    folder.pop_back();
  if (folder.empty())
    folder = ".";
  if (::access(folder.c_str(), W_OK) != 0) {
    logMessageString("Can not write to output directory. Check directory permissions", folder);
    logMessageString("File Permissions", permissionText(folder.c_str()));
    logMessageString("Current User", currentUserName());
    return kExitOutputFolderNotWritable;
  }
  return 0;
}

int run(int argc, char** argv, std::clock_t startClock)
{
  if (argc <= 1) {
    logMessage(kUsage);
    return kExitUsage;
  }

  programFolder = argv[0] ? argv[0] : "";
  const int separator = lastSeparatorPosition(programFolder);
  programFolder = separator > 0 ? leftPart(programFolder, size_t(separator) + 1) : std::string();

  CDrawingConverter converter;
  CParseCommandLine params;
  params.SetDefaults();
  const int parsed = params.ParseArguments(argc, argv);
  if (parsed != kParseOk || params.HasJSONError()) {
    logMessage("Parameters could not be read, stopping conversion");
    return kExitBadParameters;
  }

  params.InputFile = cleanPath(params.InputFile);
  params.OutputFile = cleanPath(params.OutputFile);
  const std::string output = odStringToUtf8(params.OutputFile);

  // A help request without a drawing to convert ends here, successfully.
  if (params.HelpRequested() && !fileExists(params.InputFile))
    return kExitConverted;

  if (const int refused = checkOutputPath(output))
    return refused;

  setLogFolder(params.OutputFile);

  if (isDebugMode()) {
    fileExists(output, true);
    logMessageString("File Permissions", permissionText(output.c_str()));
    logMessageString("Current User", currentUserName());
  }

  bool inputMissing = false;
  if (!fileExists(params.InputFile)) {
    if (logCriticalError("Input File Does Not Exist", params.InputFile) == 1) {
      // The critical-error file could not take the line: say it here.
      printMessageString("Input File Does Not Exist", odStringToUtf8(params.InputFile));
      traceOdString("ERROR: Input File Does Not Exist, stopping conversion", params.InputFile);
      traceString("File Permissions", permissionText(odStringToUtf8(params.InputFile).c_str()));
      logMessageString("Current User", currentUserName());
    }
    inputMissing = true;
  }

  if (params.Log) {
    converter.OpenLogFile(odFileNameToString(logFileName(params)));
    if (inputMissing)
      traceOdString("ERROR: Input File Does Not Exist, stopping conversion", params.InputFile);
  }

  if (inputMissing)
    return kExitInputMissing;

  if (params.Quiet == 0)
    printBanner();

  // A password may also come as a separate argument after its option, so the whole
  // list is masked at once.
  const std::vector<std::string> shownArguments = maskSecretArguments(argc, argv);
  for (size_t i = 0; i < shownArguments.size(); ++i)
    traceString(("Parameter #" + intToString(int(i) + 1)).c_str(), shownArguments[i]);

  OdString folder, name, extension;
  splitPath(params.OutputFile, folder, name, extension);
  if (!folder.isEmpty() && !isDirectory(odStringToUtf8(folder))) {
    logMessageOdString("Output Directory Does Not Exist", folder);
    return kExitOutputFolderMissing;
  }

  params.ReadWorkspaceFile();

  if (params.HasPdfProtectionRequest())
    logMessage(CParseCommandLine::GetPdfProtectionWarning());

  handOverParameters(params, converter);

  int status = kExitNotConverted;
  converter.readyToConvert = true;
  int result = converter.ReadInputFile(params.InputFile);
  if (result == 0) {
    result = converter.StartConversion();
    if (result == 0)
      status = kExitConverted;
    converter.ReleaseDatabase();
  }
  // An output named as the input, or leading to it through a link, was not
  // written: to the caller that output exists and cannot be rewritten.
  if (result == kSameInputAndOutputName || inputFileRefused())
    status = kExitOutputNotWritable;

  const double seconds = double(std::clock() - startClock) / CLOCKS_PER_SEC;
  std::cout << "\nElapsed Time: " << seconds << " seconds" << std::endl;
  traceMessage("\nDone.\n");
  closeCriticalErrorsLog();
  return status;
}

} // namespace

int main(int argc, char** argv)
{
  installCrashHandler();
  mallopt(M_TOP_PAD, kHeapTopStep);
  const std::clock_t startClock = std::clock();
  return run(argc, argv, startClock);
}
