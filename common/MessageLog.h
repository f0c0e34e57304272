#pragma once
// The message log: every progress, diagnostic and error line of a run goes
// through these free functions to standard output (which the LOG option may
// redirect into a log file). Three kinds of printers:
//  - logMessage*: once per distinct line (every time while debugMode is on);
//  - trace*: only while the trace switch is on, every call;
//  - printMessage*: always.
// A line is the message, and for the value forms ": " and the value.
// Serious errors are also appended to "critical_errors.log" beside the output.

#include <string>

#include "OdAnsiString.h"
#include "OdString.h"

// Switches.
bool isDebugMode();
void enableTrace();
bool isTraceOn();

// Once per distinct line.
void logMessage(const char* message);
void logMessageText(const char* message, const char* value);
void logMessageString(const char* message, const std::string& value);
void logMessageInt(const char* message, int value);
void logMessageLong(const char* message, long value);
void logMessageULong(const char* message, unsigned long value);
void logMessageDouble(const char* message, double value);
// Remembers the whole line but ignores the debug switch.
void logMessageAnsiString(const char* message, const OdAnsiString& value);
// Remembers the value text alone (not the line) and ignores the debug switch.
void logMessageOdString(const char* message, const OdString& value);

// Trace only.
void traceMessage(const char* message);
void traceText(const char* message, const char* value);
void traceCString(const char* message, const char* value);
void traceString(const char* message, const std::string& value);
void traceWide(const char* message, const wchar_t* value);
void traceInt(const char* message, int value);
void traceLong(const char* message, long value);
void traceDouble(const char* message, double value);
void traceAnsiString(const char* message, const OdAnsiString& value);
void traceOdString(const char* message, const OdString& value);

// Always.
void printMessage(const char* message);
void printMessageText(const char* message, const char* value);
void printMessageString(const char* message, const std::string& value);
void printMessageWide(const char* message, const wchar_t* value);

// Critical-error file.
void setLogFolder(const OdString& outputPath);
int openCriticalErrorsLog();   // 0 open, 1 cannot be opened
void closeCriticalErrorsLog();
int logCriticalError(const char* message, const OdAnsiString& value); // 0 written, 1 no file
int logCriticalError(const char* message, const char* value);
int logCriticalError(const char* message, const std::string& value);
int logCriticalError(const char* message, const OdString& value);
// Local time in asctime form, with its closing line feed.
std::string currentTimeText();

// Stand-in for secrets in every printed line.
extern const char* const kMaskedSecret;
