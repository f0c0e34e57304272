// The drawing database floor of the platform, in one include.
//
// What the folder offers:
//   names      OdDbHandle (64-bit, stored in files), OdDbObjectId (open,
//              safeOpenObject, isErased, handle, database), OdDb::OpenMode
//   data       OdDbDxfGroups: every object's class data as DXF groups, read
//              and changed by the typed accessors, written back untouched
//   objects    OdDbObject (owner, erase, open modes, extension dictionary,
//              reactors, extended data) -> OdDbEntity (layer, line type,
//              colour, weight, scale, transparency, visibility, hyperlinks,
//              extents, transform, explode)
//   entities   OdDbEntities.h: lines, circles, arcs, ellipses, points,
//              polylines of every kind with vertices, splines, texts,
//              attributes, block references and minserts, hatches, solids,
//              faces, viewports, leaders, multileaders, dimensions, images,
//              wipeouts, OLE frames, xlines, rays, tables, kept solids and
//              regions, proxies for anything else
//   tables     OdDbSymbolTable and its nine tables (blocks, layers, text
//              styles, line types, applications, views, viewports, UCS,
//              dimension styles) with their records
//   objects    OdDbDictionary.h: dictionaries, extended records, layouts
//              with plot settings, image definitions, proxies
//   database   OdDbDatabase (standard contents, header variables by name and
//              typed, layouts, original version, writing DXF, copying into
//              another database)
//   services   OdDbHostAppServices (read, recover, create, findFile,
//              progress), odDbReadDxf / odDbWriteDxf
//   audit      OdAuditInfo / OdDbAuditInfo (fix switch, counters, last
//              message, report hooks the readers' repairs call)
//   filing     OdDbFiler.h: DWG and DXF filers for classes that keep their
//              data in fields of their own, object records
//              (OdDbObjectImpl, OdObjectWithImpl)
//   DGN        OdDbDgnLineStyles.h (not included here): DGN line-style
//              definitions and components, registered on demand
// Failures throw OdError with the code named at each operation.
#pragma once

#include "OdDbAuditInfo.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbEntities.h"
#include "OdDbEntity.h"
#include "OdDbFiler.h"
#include "OdDbHostAppServices.h"
#include "OdDbHyperlink.h"
#include "OdDbHandle.h"
#include "OdDbObject.h"
#include "OdDbObjectId.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
