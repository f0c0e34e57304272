#pragma once
// Edits of the drawing in memory between reading it and any output: listed
// hatch patterns become solid fills, block attributes take the values the
// parameter file gives for their block (and handle), external references
// are pointed at the drawings the host services find for them, and on
// request the edited drawing is saved as a DWG copy next to the output.

#include <string>
#include <vector>

#include "OdDbDatabase.h"
#include "OdString.h"

class CBlockAttributes;
class CDrawingConverter;
class OdDbHostAppServices;

struct PreprocessSettings
{
  std::vector<OdString> solidHatchNames;          // compared ignoring case
  const CBlockAttributes* blockAttributes = nullptr;
  OdDbHostAppServices* services = nullptr;        // reference lookup; none: references stay
  bool saveDwg = false;                           // write output name + "postbind.dwg"
  std::string outputName;
  std::string inputPath;                          // never written
};
PreprocessSettings preprocessSettingsOf(const CDrawingConverter& converter, OdDbHostAppServices* services);

// 0; the result of the DWG copy (negative, with its message) when that
// failed. The edits are made in any case.
int PreprocessFile(OdDbDatabase* pDb, const PreprocessSettings& settings);
