// The output name derived from the input name when none was given.

#include "ParseCommandLine.h"
#include "PathNumberText.h"

namespace {

const char* extensionOfFormat(int formatCode)
{
  switch (formatCode) {
  case 1000: return ".dwf";
  case 1001: return ".svf";
  case 1004: return ".ai";
  case 1005: return ".eps";
  case 1006: return ".ps";
  case 1007: return ".pdf";
  case 1008: return ".plt";
  case 1009: return ".hp2";
  case 1010: return ".igs";
  case 1011: return ".cdl";
  case 1012: return ".cgm";
  case 1013: return ".dwg";
  case 1014: return ".dxf";
  case 1016: return ".svg";
  case 1017: return ".svg";   // compressed on write; the name keeps ".svg"
  case 1018: return ".svg";
  case 1020: return ".txt";
  case 1022: return ".swf";
  case 1023: return ".js";
  case 2000: return ".jpg";
  case 2001: return ".png";
  case 2002: return ".gif";
  case 2003: return ".tif";
  case 2004: return ".wmf";
  case 2005: return ".psd";
  case 2006: return ".tga";
  case 2007: return ".eps";
  case 2008: return ".sun";
  case 2009: return ".wpg";
  case 2010: return ".pct";
  case 2011: return ".gem";
  case 2012: return ".mac";
  case 2013: return ".pcx";
  case 2017: return ".pdf";
  case 2018: return ".png";
  case 2100: return ".awd";
  case 2101: return ".cal";
  case 2102: return ".g4";
  case 2103: return ".tif";
  case 2105: return ".fax";
  case 2106: return ".ica";
  case 2107: return ".ica";
  case 2108: return ".wfx";
  default: return "";
  }
}

} // namespace

void CParseCommandLine::BuildOutputName(int formatCode, const OdString& inputName,
                                        const OdString& outputFolder, OdString& outputName)
{
  if (!outputFolder.isEmpty()) {
    // The folder options end folders in a separator, so none is inserted.
    const int separator = lastSeparatorPosition(inputName);
    outputName = outputFolder + (separator < 0 ? inputName : inputName.mid(separator + 1));
  } else {
    outputName = inputName;
  }
  // Only a "." inside the file part starts an extension: one in a folder name
  // (/data.old/plan) would otherwise cut the folder away and put the output
  // in the parent folder, and a leading "." (.hidden) names a file.
  const int fileStart = lastSeparatorPosition(outputName) + 1;
  const int dot = outputName.reverseFind(L'.');
  if (dot > fileStart)
    outputName = outputName.left(dot);
  outputName += extensionOfFormat(formatCode);
}
