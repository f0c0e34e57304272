#pragma once
// Saving DWG copies of the drawing: of an imported drawing (beside its
// input) and of the preprocessed drawing (beside the output). Every file is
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
};

// Writes the drawing to path: 0, or a negative SaveResult with a logged
// message. inputPath (may be empty) is refused as the target.
int writeDrawingFile(OdDbDatabase* pDb, const std::string& path, OdDb::SaveType type, OdDb::DwgVersion version,
                     const std::string& inputPath);

// Logs what the drawing's last save could not keep as the drawing holds it
// (the writer's notes), one warning a line.
void logSaveNotes(const OdDbDatabase* pDb);

// A DWG copy (2010 format) at the path: imported drawings with the savedwg
// switch (input path + ".dwg"), preprocessed drawings (output name +
// "postbind.dwg").
int SaveDwgCopy(OdDbDatabase* pDb, const std::string& path, const std::string& inputPath);
