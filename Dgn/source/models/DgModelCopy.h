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

OdDgModelCopyRatios odDgModelCopyRatios(const OdDgModel& destination, const OdDgModel& source, double scale);

// Every element of `source` copied into `model` at the source's drawing
// scale, adapted, and placed by `placement`. False for a null source or one
// in no database; OdError(eNotOpenForWrite) when the model is not open for
// write.
bool odDgModelCopyModelContent(OdDgModel& model, const OdDgModel* source, const OdGeMatrix3d& placement,
                               int cloneMode = 1);
