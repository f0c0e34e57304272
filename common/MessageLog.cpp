/*
 * Builds message lines and writes them to standard output, and appends serious errors to a file as
 * well. The logMessage forms check a set of texts already printed, the trace forms test traceMode
 * before they convert a value, and the print forms write unconditionally. The set, the log folder
 * and the error stream are function-local statics that last as long as the process. A folder given
 * to setLogFolder takes effect when the error file is next opened, so it has to be set before the
 * first critical error.
 */
#include "MessageLog.h"

#include "PathNumberText.h"
#include "ProcessState.h"
#include "TextConversion.h"

#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unordered_set>

// The extern declaration in the header gives this constant external linkage; a const pointer at
// namespace scope would otherwise be private to this file.
const char* const kMaskedSecret = "***";

namespace {

// Texts already printed under the once-per-line rule. Only membership
// matters, so a hash set gives the same output as a list search.
std::unordered_set<std::string>& printedLines()
{
  // Nothing empties the set, so "first time" means first in the process, even when it converts
  // several drawings.
  static std::unordered_set<std::string> lines;
  return lines;
}

OdString& logFolder()
{
  // Empty until setLogFolder runs; openCriticalErrorsLog then falls back to "./".
  static OdString folder;
  return folder;
}

std::ofstream& criticalErrorsLog()
{
  static std::ofstream file;
  return file;
}

void writeLine(const std::string& line)
{
  // std::endl flushes, so a line is out even if the process dies right after it.
  std::cout << line << std::endl;
}

std::string joinLine(const char* message, const std::string& value)
{
  std::string line = message ? message : "";
  line += ": ";
  line += value;
  return line;
}

// The once-per-line rule: every time in debug mode, otherwise only the first time.
void printOnce(const std::string& line)
{
  // Debug mode returns before the insert, so its lines are not remembered: once the switch is off,
  // the same line prints one more time.
  if (debugMode) {
    writeLine(line);
    return;
  }
  if (printedLines().insert(line).second)
    writeLine(line);
}

template <class T>
std::string streamed(const T& value)
{
  // Default stream formatting keeps six significant digits, so the double 1234567.0 becomes
  // "1.23457e+06".
  std::ostringstream s;
  s << value;
  return s.str();
}

// Wide values go out as UTF-8 on the one narrow stream: a C stream that has
// taken narrow output refuses wide output, which would lose the line.
std::string wideText(const wchar_t* value)
{
  return value ? odStringToUtf8(OdString(value)) : std::string();
}

// Position of the last "/" or "\" (-1 when none), as the folder rules read it.
int lastSlashOrBackslash(const OdString& path)
{
  const int back = path.reverseFind(L'\\');
  const int slash = path.reverseFind(L'/');
  return back > slash ? back : slash;
}

} // namespace

bool isDebugMode() { return debugMode; }
// CParseCommandLine::SetDefaults turns debugMode off but leaves traceMode alone, so a trace
// survives a parameter reset.
void enableTrace() { traceMode = true; }
bool isTraceOn() { return traceMode; }

void logMessage(const char* message) { printOnce(message ? message : ""); }
void logMessageText(const char* message, const char* value) { printOnce(joinLine(message, value ? value : "")); }
void logMessageString(const char* message, const std::string& value) { printOnce(joinLine(message, value)); }
void logMessageInt(const char* message, int value) { printOnce(joinLine(message, streamed(value))); }
void logMessageLong(const char* message, long value) { printOnce(joinLine(message, streamed(value))); }
void logMessageULong(const char* message, unsigned long value) { printOnce(joinLine(message, streamed(value))); }
// Lines are compared as text after rounding: 0.1234567 and 0.1234568 under one message both give
// 0.123457, and the second is not printed.
void logMessageDouble(const char* message, double value) { printOnce(joinLine(message, streamed(value))); }

void logMessageAnsiString(const char* message, const OdAnsiString& value)
{
  const std::string line = joinLine(message, value.str());
  if (printedLines().insert(line).second)
    writeLine(line);
}

void logMessageOdString(const char* message, const OdString& value)
{
  // The value is the key: once "a.shx" is logged under one message, logging it here under another
  // prints nothing.
  const std::string text = odStringToUtf8(value);
  if (printedLines().insert(text).second)
    writeLine(joinLine(message, text));
}

void traceMessage(const char* message)
{
  // Trace lines never enter the set of printed texts, so they repeat freely and do not suppress a
  // later logMessage of the same text.
  if (traceMode)
    writeLine(message ? message : "");
}

void traceText(const char* message, const char* value)
{
  if (traceMode)
    writeLine(joinLine(message, value ? value : ""));
}

void traceCString(const char* message, const char* value) { traceText(message, value); }

void traceString(const char* message, const std::string& value)
{
  if (traceMode)
    writeLine(joinLine(message, value));
}

void traceWide(const char* message, const wchar_t* value)
{
  if (traceMode)
    writeLine(joinLine(message, wideText(value)));
}

void traceInt(const char* message, int value)
{
  if (traceMode)
    writeLine(joinLine(message, streamed(value)));
}

void traceLong(const char* message, long value)
{
  if (traceMode)
    writeLine(joinLine(message, streamed(value)));
}

void traceDouble(const char* message, double value)
{
  if (traceMode)
    writeLine(joinLine(message, streamed(value)));
}

void traceAnsiString(const char* message, const OdAnsiString& value)
{
  if (traceMode)
    writeLine(joinLine(message, value.str()));
}

void traceOdString(const char* message, const OdString& value)
{
  if (traceMode)
    writeLine(joinLine(message, odStringToUtf8(value)));
}

void printMessage(const char* message) { writeLine(message ? message : ""); }
void printMessageText(const char* message, const char* value) { writeLine(joinLine(message, value ? value : "")); }
void printMessageString(const char* message, const std::string& value) { writeLine(joinLine(message, value)); }
void printMessageWide(const char* message, const wchar_t* value) { writeLine(joinLine(message, wideText(value))); }

void setLogFolder(const OdString& outputPath)
{
  // Takes the path of an output file and keeps its folder with the separator: "/data/out/plan.svg"
  // has its last one at 9, so left(10) gives "/data/out/". A bare file name gives -1 and selects
  // "./".
  const int b = lastSlashOrBackslash(outputPath);
  if (b > 0 && b < outputPath.getLength())
    logFolder() = outputPath.left(b + 1);
  else
    logFolder() = OdString("./");
}

int openCriticalErrorsLog()
{
  std::ofstream& file = criticalErrorsLog();
  // An open file is kept, so a new log folder is used only after closeCriticalErrorsLog.
  if (file.is_open())
    return 0;
  OdString folder = logFolder();
  if (folder.isEmpty())
    folder = OdString("./");
  const int b = lastSlashOrBackslash(folder);
  // Cuts off text after the last separator. Folders stored by setLogFolder already end in one and
  // pass unchanged.
  if (b > 0 && b < folder.getLength() - 1)
    folder = folder.left(b + 1);
  std::string path = odStringToUtf8(folder);
  // A backslash is an ordinary file name character on this platform, so it must become "/" to
  // separate folders.
  replaceAll(path, "\\", "/");
  if (path.empty() || path.back() != '/')
    path += '/';
  path += "critical_errors.log";
  // Append: the file collects the errors of every run and is never truncated.
  file.open(path, std::ios::out | std::ios::app);
  if (!file.is_open()) {
    // Drops the failure state so that a later call can try again. The message below is keyed by
    // the path, so repeated failures on one path are reported once.
    file.clear();
    logMessageOdString("Unable to open Critical Errors Log", utf8ToOdString(path));
    return 1;
  }
  return 0;
}

void closeCriticalErrorsLog()
{
  std::ofstream& file = criticalErrorsLog();
  if (file.is_open())
    file.close();
  file.clear();
}

int logCriticalError(const char* message, const OdAnsiString& value)
{
  // Opens the file on demand. On failure it returns 1 before either line of this error is written.
  if (openCriticalErrorsLog() != 0)
    return 1;
  std::string time = currentTimeText();
  // currentTimeText ends in a line feed, which would split the stamp from its message.
  replaceAll(time, "\n", "");
  std::string text = message ? message : "";
  // Only the copy for the file loses its line feeds; the line on standard output keeps the message
  // as given.
  std::string oneLine = text;
  replaceAll(oneLine, "\n", "");
  std::string line = time + "  " + oneLine;
  // An empty value leaves out the " - " in the file, while the printed line still ends in ": ".
  if (!value.isEmpty())
    line += " - " + value.str();
  criticalErrorsLog() << line << std::endl;
  writeLine(joinLine(text.c_str(), value.str()));
  return 0;
}

int logCriticalError(const char* message, const char* value)
{
  // The overloads all end in the OdAnsiString form; a null value becomes an empty one.
  return logCriticalError(message, OdAnsiString(value ? value : ""));
}

int logCriticalError(const char* message, const std::string& value)
{
  return logCriticalError(message, OdAnsiString(value));
}

int logCriticalError(const char* message, const OdString& value)
{
  return logCriticalError(message, OdAnsiString(odStringToUtf8(value)));
}

std::string currentTimeText()
{
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // asctime_r needs room for at least 26 characters.
  char buffer[64];
  if (!asctime_r(&local, buffer))
    return std::string();
  return buffer;
}
