// Reading DWG files into a drawing database: the DWG reader's objects are
// handed to the database in DXF form, so that a DWG drawing becomes the same
// classes with the same properties as its DXF twin. What the DWG reader does
// not decode goes in as proxies with the stored bytes.
#pragma once

#include <cstddef>
#include <string>

#include "OdDbAuditInfo.h"
#include "OdDbDatabase.h"
#include "OdDbHostAppServices.h"

class DwgDrawing;

// The drawing as ASCII DXF text (R2000 layout, the file's own version tag).
std::string dwgDrawingToDxf(const DwgDrawing& drawing);

// Reads a DWG file's bytes into a new database. Without pAudit a file with
// any damage is refused (OdError eDwgObjectImproperlyRead naming the first
// fault); with pAudit it is read as far as it goes and every fault is
// reported there. Throws OdError when nothing can be read.
OdDbDatabasePtr odDbReadDwg(const void* data, std::size_t size, OdDbAuditInfo* pAudit = nullptr,
                            OdDbHostAppServices* pServices = nullptr);

// Makes OdDbHostAppServices::readFile and recoverFile read DWG files with
// this reader.
void odDbInstallDwgReader();
