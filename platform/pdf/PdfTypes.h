// Plain value types shared by the PDF writing kit's classes.
#pragma once

#include <string>
#include <utility>
#include <vector>

// Results of the kit's document operations: 0 success, -1 failure.
enum EStatusCode
{
  eSuccess = 0,
  eFailure = -1
};

// The version written into the file header ("%PDF-1.x").
enum EPDFVersion
{
  ePDFVersion10 = 10,
  ePDFVersion11 = 11,
  ePDFVersion12 = 12,
  ePDFVersion13 = 13,
  ePDFVersion14 = 14,
  ePDFVersion15 = 15,
  ePDFVersion16 = 16,
  ePDFVersion17 = 17
};

struct PDFRectangle
{
  double LowerLeftX = 0;
  double LowerLeftY = 0;
  double UpperRightX = 0;
  double UpperRightY = 0;

  PDFRectangle() = default;
  PDFRectangle(double left, double bottom, double right, double top)
    : LowerLeftX(left), LowerLeftY(bottom), UpperRightX(right), UpperRightY(top) {}
};

// The kit's own log of what it wrote. Off unless a caller asks for it, so that
// an unattended converter leaves nothing beside its output by default.
struct LogConfiguration
{
  bool ShouldLog = false;
  bool StartWithBOM = true;
  std::string LogFileLocation = "PDFWriterLog.txt";

  LogConfiguration() = default;
  LogConfiguration(bool shouldLog, bool startWithBOM, const std::string& location)
    : ShouldLog(shouldLog), StartWithBOM(startWithBOM), LogFileLocation(location) {}

  static LogConfiguration DefaultLogConfiguration() { return LogConfiguration(); }
};

struct PDFCreationSettings
{
  bool CompressStreams = true;
  bool EmbedFonts = true;

  PDFCreationSettings() = default;
  PDFCreationSettings(bool compressStreams, bool embedFonts)
    : CompressStreams(compressStreams), EmbedFonts(embedFonts) {}
};

// Document information dictionary; empty fields are left out of the file.
struct DocumentInformation
{
  std::string Title;     // UTF-8
  std::string Author;
  std::string Subject;
  std::string Keywords;
  std::string Creator;
  std::string Producer;
};

typedef std::pair<double, double> DoubleAndDoublePair;
typedef std::vector<DoubleAndDoublePair> DoubleAndDoublePairList;
