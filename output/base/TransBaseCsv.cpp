// The per-entity CSV side file: one row per written element that carries a
// handle, linking its SVG id to the drawing entity behind it.
#include "CommonRoutines.h"
#include "FileServices.h"
#include "OutputText.h"
#include "OutputFiles.h"
#include "TRANS_BASE2.h"

std::string TRANS_BASE2::CsvFileName() const
{
  // The viewer looks for the rows beside the drawing as "<base>.csv". Only
  // when the driver's layer list takes that name in the same run do the rows
  // move aside, so that neither file replaces the other.
  std::string name = odStringToUtf8(outputFileName);
  const size_t separator = name.find_last_of('/');
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && (separator == std::string::npos || dot > separator))
    name.resize(dot);
  const std::string rows = name + ".csv";
  if (!layerListFile.empty() && (rows == layerListFile || isSameExistingFile(rows, layerListFile)))
    return name + "_entities.csv";
  return rows;
}

void TRANS_BASE2::SetBlockGroup(const OdString& name, int number)
{
  blockGroupName = name;
  blockGroupNumber = number;
}

void TRANS_BASE2::WriteCsvRow(std::int64_t element, const std::string& handle, const std::string& blockHandleText,
                              const std::string& className)
{
  const std::string classText = className.rfind("AcDb", 0) == 0 ? className.substr(4) : className;
  if (csvFailed || !allHandleLayers)
    return;
  if (!csvStream.is_open()) {
    const std::string name = CsvFileName();
    if (outputFileName.isEmpty() || name == odStringToUtf8(outputFileName) || refusesInputFile(name)) {
      csvFailed = true;
      return;
    }
    csvStream.open(name, std::ios::out | std::ios::trunc);
    if (!csvStream.is_open()) {
      csvFailed = true;
      return;
    }
  }
  csvStream << "lm_" << element << "," << EscapeCsvField(handle) << "," << EscapeCsvField(blockHandleText) << ","
            << EscapeCsvField(classText) << ",";
  if (blockGroupName.isEmpty())
    csvStream << "\"\"";
  else
    csvStream << QuoteCsvField(odStringToUtf8(blockGroupName) + "_" + std::to_string(blockGroupNumber));
  csvStream << "\n";
}

void TRANS_BASE2::CloseCsv()
{
  if (csvStream.is_open())
    csvStream.close();
}
