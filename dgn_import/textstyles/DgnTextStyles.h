// Drawing text styles for DGN texts, and the SHX files DGN resource fonts
// are drawn through.
//
// Every drawing text refers to a text style record, while a DGN text names
// its font and carries its own size and flags. A text's description (a Gi
// text style) is matched against the drawing's styles and a "Style_%d"
// record is created only when none draws the same way. Resource fonts have
// no file the drawing could load; they are written out as SHX files into a
// private folder of this process, which the DGN font search is told about,
// and only under a base name that cannot leave that folder.
#pragma once

#include "OdDbObjectId.h"
#include "OdFont.h"
#include "OdString.h"

class OdDbDatabase;
class OdDbTextStyleTableRecord;
class OdDgDatabase;
class OdDgFontTableRecord;
class OdDgHostAppServices;
class OdGiTextStyle;

namespace TD_DGN_IMPORT
{
// The Gi form of a drawing text style record (fonts not loaded yet), and
// the loading of a Gi style's fonts the way the drawing finds its fonts.
void giStyleFromRecord(const OdDbTextStyleTableRecord* record, OdGiTextStyle& style);
void loadRecordFonts(OdGiTextStyle& style, OdDbDatabase* db);

// Loads the fonts of a style made from a DGN text through the DGN file's
// font search; a resource font takes its shared font object.
void loadDgnTextStyleFonts(OdGiTextStyle& style, OdDgDatabase* dgnDb, const OdDgFontTableRecord* font);

// Both fonts absent, or both present with the same file name and flags.
bool isSameFont(const OdFont* a, const OdFont* b);

// An existing record that loads the same fonts at the same size with the
// same vertical, backwards and upside-down switches (the record named like
// the description first, by font identity); null when none or without a
// database. A found record is marked used.
OdDbObjectId findTextStyle(OdDbDatabase* db, const OdGiTextStyle& description);

// A record that matches the description by font, width factor and switches
// (and by size when `compareSize`; a record of size 0 serves every size
// when `zeroSize`), else a new record as createTextStyle makes it. Null
// without a database. SHX-type fonts have their file name extended by
// ".shx", the current importer making sure such a file can be found.
OdDbObjectId findOrCreateTextStyle(OdDbDatabase* db, const OdGiTextStyle& description, bool compareSize,
                                   bool zeroSize);
// A new record made from the description, under the first free
// "Style_%d" (of size 0 when `zeroSize`); null without a database.
OdDbObjectId createTextStyle(OdDbDatabase* db, const OdGiTextStyle& description, bool zeroSize);

// Remembers a font name in the current import (the empty name is not
// kept); true when it was not known yet.
bool addFontName(const OdString& fontName);

// Whether a font name can become a file name inside the SHX folder: one
// path element of letters, digits, blanks, "_", "-", "+", "(", ")" and
// dots, not starting with a dot, at most 64 characters.
bool isSafeFontBaseName(const OdString& fontName);

// Makes sure an SHX file of the resource font `fontName` can be found:
// handled once per import whatever the outcome; nothing for names that end
// in ".shx", for fonts that are no resource fonts or that the font search
// finds already. Otherwise the font is written as <name>.shx into the
// process's private SHX folder (made inside `folder`, or inside the
// temporary folder when `folder` is empty), which then joins the font
// paths of `services`. A file is never written over.
void ensureShxFontFile(const OdString& fontName, OdDgDatabase* dgnDb, OdDgHostAppServices* services,
                       const OdString& folder);

// The private folder SHX files were written into, with a closing "/";
// empty while none was made. It lives until the process ends, so that the
// drawing's own font search can be pointed at it.
OdString shxFontFolder();
// Makes the private SHX folder (inside `folder`, or inside the temporary
// folder when `folder` is empty or cannot take it) unless it exists, and
// answers it as shxFontFolder does. A host that makes it before an import
// can point its font search there while the import measures its texts.
OdString makeShxFontFolder(const OdString& folder);
} // namespace TD_DGN_IMPORT
