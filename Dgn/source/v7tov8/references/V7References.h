// The conversion of V7 reference attachments (type 5 on level 9, type 66 on
// level 5) into V8 reference attachments: names, placement, the two option
// flags and the clip boundary, then, once the attachment is in its owner,
// one level mask per V7 view and the level symbology of the V7 record on
// the level table the host keeps for the attachment.
#pragma once

#include "elements/DgElement.h"
#include "v7io/IsffRecord.h"

// The attachment, added to `owner` through the owner's complexity tag, with
// its V7 file number in `fileNumber` (by which the caller records it for the
// reference orders). OdError(eInvalidInput), before anything is made, for
// a null record, a record on another level than 9 or 5, or one that is no
// reference attachment; OdError(eNotInitializedYet) while a V8 class is not
// registered; OdError_NotThatKindOfClass for an owner that takes no
// components. A level the level table refuses is left out with a warning,
// and the attachment keeps everything else.
OdDgElementPtr odDgV7ConvertReferenceAttachment(CRecHeader* record, const OdDgElementPtr& owner, OdUInt8& fileNumber);
