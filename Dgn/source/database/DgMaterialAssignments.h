// The material assignment file that may come with a DGN file: a ".mat" text
// file beside it telling which material the elements of a level and colour
// take, the rendering parameters of the six view directions and the
// material palette files of the drawing. Nothing of it is stored in the DGN
// file itself; the database keeps what was read until the next read.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "database/DgElementId.h"
#include "OdRxObject.h"
#include "OdStreamBuf.h"
#include "OdString.h"

class OdDgDatabase;

// What a database keeps of the material assignment files it read: the
// level assignments go to the level records and the rendering parameters to
// the material table; the palettes stay here.
struct OdDgMaterialAssignments
{
  // Palette files registered (each path once) and the materials read from
  // them: (material name, palette path) in file order. They grow with every
  // read of the same database.
  std::vector<OdString> loadedPalettes;
  std::vector<std::pair<OdString, OdString>> paletteMaterials;
  // The palette files the palette table has been given to read, each
  // once: a palette counts as read from then on, whether or not it could
  // be, and is never read twice.
  std::vector<OdString> palettesRead;
  // Held while the palette table reads palettes: two threads asking for a
  // material at once read each palette once.
  std::shared_ptr<std::recursive_mutex> paletteLock = std::make_shared<std::recursive_mutex>();
  // The material assignments by level and colour that the design file
  // header stores, as the materials kind keeps them (made on first use).
  OdRxObjectPtr store;
  // Saving by name writes the material assignment file while this is set.
  bool writeMaterialFile = true;
};

// The DGN path with its last four characters (taken to be the extension)
// replaced by ".mat".
OdString odDgMaterialFileName(const OdString& dgnPath);

// The path of a material or palette file, or empty: the file of that name
// in the DGN's own folder, then the host's file search, then the host's
// material folders. Names never lead out of those folders.
OdString odDgFindMaterialFile(const OdDgDatabase* database, const OdString& name);

// Lines of a material file: each ends at a carriage return and the byte
// after it is dropped, whatever it is; what follows the last carriage
// return is no line.
std::vector<std::string> odDgReadMaterialFileLines(const std::string& bytes);
// The material names of a palette file, in file order: each "material"
// word, one separating character and the text up to the next CR; a word
// with no CR after it ends the list.
std::vector<OdString> odDgReadPaletteMaterials(const std::string& bytes);
// The same for a whole palette stream, read from its start whatever its
// position, appended to `names`.
void listPaletteMaterialNames(OdStreamBuf& stream, std::vector<OdString>& names);

// The reading of the material assignment file and the two blocks a write
// collects are the database's own (readMaterialAssignmentFile,
// collectMaterialAssignments, collectRenderingParameters, DgDatabase.h).
// Writes or updates the material assignment file of `target` (a DGN path):
// the old file's lines are kept, its assignment and rendering blocks are
// replaced by the database's own.
void odDgWriteMaterialAssignmentFile(OdDgDatabase* database, const OdString& target);

