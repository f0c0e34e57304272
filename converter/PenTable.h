#pragma once
// DGN pen tables: sectioned text files mapping colours, pens, weights and
// strings for plotting. Only a mapping of every input colour to colour 0 has
// an effect here: it asks for black-and-white output.

#include <string>

class CDrawingConverter;

struct DgnPenTableSummary
{
  bool mapsAllToColourZero = false;   // IN_COLOR = 0-255 together with OUT_COLOR = 0
  int penLines = 0;
  int weightLines = 0;
  int stringLines = 0;
};

// False when the file is missing, no regular file, or too large to be a pen table.
bool readDgnPenTable(const std::string& path, DgnPenTableSummary& summary);

void ImportDGNPenTable(CDrawingConverter& converter, const std::string& path);
