#pragma once
// The roads that save the drawing instead of drawing it: the DWG and DXF
// copies of the output formats 1013 and 1014, and the DWG copies written
// beside an imported drawing or after the preprocessing. Every file is
// written whole under a private name in its folder and renamed into place,
// so a failed save leaves neither a partial file nor a damaged earlier one,
// and the input file is never the target.

#include <string>

#include "OdDbDatabase.h"

enum SaveResult
{
  kSaveOk = 0,
  kSaveFailed = -1,          // the writer or the file system failed; nothing written
  kSaveSameAsInput = -100,   // the target is the input file itself
  kSaveSameFormat = -1002,   // "Input and Output Formats must differ"
};

// Writes the drawing to path: 0, or a negative SaveResult with a logged
// message. inputPath (may be empty) is refused as the target.
int writeDrawingFile(OdDbDatabase* pDb, const std::string& path, OdDb::SaveType type, OdDb::DwgVersion version,
                     const std::string& inputPath);

// The copy's name: the output name with the extension of its file name
// replaced by ".dwg" or ".dxf" (a name without one, or whose only '.' opens
// it, gets the extension appended). Dots in folder names are not
// extensions.
std::string drawingCopyName(const std::string& outputName, bool asDxf);

struct SaveDrawingRequest
{
  bool asDxf = false;
  int version = 0;            // 0: the version the drawing was read from
  int inputFormat = 0;        // 1013 DWG, 1014 DXF, else another kind
  std::string outputName;
  std::string inputPath;
};
// The DWG or DXF copy of the dispatch.
int SaveDrawing(OdDbDatabase* pDb, const SaveDrawingRequest& request);

// A DWG copy (2010 format) at the path: imported drawings with the savedwg
// switch (input path + ".dwg"), preprocessed drawings (output name +
// "postbind.dwg").
int SaveDwgCopy(OdDbDatabase* pDb, const std::string& path, const std::string& inputPath);
