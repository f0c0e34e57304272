// Copying the content of one model into an owner of this model's database
// through the clone machinery, with every copy adapted to its new home: the
// line style scale, two- or three-dimensional geometry and the placement.
#pragma once

#include <map>
#include <set>

#include "elements/DgElement.h"
#include "storage/DgIdMapping.h"
#include "OdGeMatrix3d.h"

// What a copy made, for the caller: level records and reference
// attachments by copy id to source id; copies in a model, other graphic
// copies and style records by copy id.
struct OdDgModelContentCopies
{
  OdDgElementIdMap<OdDgElementId> levelCopies;
  OdDgElementIdMap<OdDgElementId> referenceCopies;
  OdDgElementIdSet modelCopies;
  OdDgElementIdSet otherCopies;
  OdDgElementIdSet styleCopies;
};

// The values a copy derives from the two models.
struct OdDgModelCopyRatios
{
  double unitRatio = 1.0;   // source UOR / destination UOR, both in working units
  double scaleRatio = 1.0;  // the caller's scale / the destination's drawing scale
  double sizeRatio = 1.0;   // source size value / destination size value x unit ratio
  bool threeToTwo = false;
  bool twoToThree = false;
};

// The drawing scale of a model: annotation scale times line style scale
// with flag bit 13, the line style scale with bit 5, else 1; 1 for a value
// within 1e-10 of zero or one that is not finite.
double odDgModelDrawingScale(const OdDgModel& model);

OdDgModelCopyRatios odDgModelCopyRatios(const OdDgModel& destination, const OdDgModel& source, double scale);

// Copies the source model's graphic then control elements into
// `destinationOwner` (this model or another owner of its database) and
// adapts each copy: with `rescaleLineStyles` a copied line style kept in
// master units (units type 1, flag bit 0) has its definition scaled by the
// unit ratio; a copy in a model whose scale ratio is not 1 takes it into
// its line style scale (curves, shared cell references, multilines; once);
// a 3D cell with a B-rep body takes the size ratio (in a model, with the
// destination's unit as its units factor; elsewhere size ratio / unit
// ratio and 1); a copied attachment's scale takes the ratio of the two
// models' factors from its scale's unit kind to their working units, and
// within one database the element its first dependency names becomes that
// element's copy; a graphic copy takes the other dimension when the models
// differ (its kind's conversion hands it the copy's identity); copies that
// end up owned by `model` are transformed by `placement`. `adaptAll`
// adapts copies outside models too. False, nothing copied, for a source that is null or
// in no database. With `groupName` only the graphic members of the
// source's first named group of that name are copied; every element when
// it has no such group or the group no members. Errors of the clone pass
// on; copies made by then stay.
bool odDgModelCopyContentFrom(OdDgModel& model, OdDgElement* destinationOwner, const OdDgModel* source,
                              const OdString& groupName, const OdGeMatrix3d& placement, int cloneMode,
                              double scale, bool rescaleLineStyles, bool adaptAll, OdDgIdMapping& mapping,
                              OdDgModelContentCopies& copies);

// Every element of `source` copied into `model` at the source's drawing
// scale, adapted, and placed by `placement`. False for a null source or one
// in no database; OdError(eNotOpenForWrite) when the model is not open for
// write.
bool odDgModelCopyModelContent(OdDgModel& model, const OdDgModel* source, const OdGeMatrix3d& placement,
                               int cloneMode = 1);
