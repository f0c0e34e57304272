// The conversion of one record by its element type (the rows of
// v7tov8/V7Conversions.def), shared by the sequential and the worker road.
#pragma once

#include <vector>

#include "OdString.h"
#include "elements/DgElement.h"

class CRecHeader;
class OdDgDatabase;
class OdDgDgnV7ToV8Converter;

// What a row may read, and what it hands back besides the element.
struct OdDgV7ConversionCall
{
  CRecHeader* record = nullptr;
  OdDgDatabase* database = nullptr;
  OdDgDgnV7ToV8Converter* converter = nullptr;
  OdDgElement* owner = nullptr;
  bool is3d = false;
  OdUInt8 fileNumber = 0;
  std::vector<OdString> cellNames;
  bool recordNames = false;
};

// The element the row of `type` makes (null: no row, or nothing to make).
OdDgElementPtr odDgV7ConvertByType(int type, OdDgV7ConversionCall& call);

// Kinds that place their element themselves (cell library headers, design
// file headers, shared cell definitions, reference attachments): they
// change the database's tables or models, so the worker road converts them
// on the calling thread before the others.
bool odDgV7PlacesItself(int type);
