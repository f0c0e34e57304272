// Finding the outside files of materials: palette files and the images of
// their maps. Their names come from files written on other machines, often
// as Windows paths; they are found only through the host services: the
// host's own search first, then the host's folder lists. A name never
// leads out of a folder: it is taken with "/" as its separator, and a name
// that is absolute or holds a ".." (or "." or empty) part is tried only by
// its last part, where that part alone is a file name.
#pragma once

#include "OdString.h"

class OdDgHostAppServices;
class OdDgDatabase;

// The path to open, or empty when nothing was found (also without host
// services: there is no folder to search then). Palette files: the host's
// findFile, then the palette folders under the name's last part.
OdString findPaletteFile(const OdDgHostAppServices* services, const OdDgDatabase* database, const OdString& name);
// Map images: the host's findFile, the texture folders under the name's
// last part, then the texture folders and the further texture folders
// under the relative name as given.
OdString findTextureFile(const OdDgHostAppServices* services, const OdDgDatabase* database, const OdString& name);
