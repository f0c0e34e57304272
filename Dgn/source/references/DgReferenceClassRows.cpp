// The run-time members of the element classes of this family (raster
// attachments and their components, raster frames, reference attachments): its rows of
// DgElementClasses.def.
#include "elements/DgOwnRecordElements.h"
#include "references/DgRasterComponentElements.h"
#include "references/DgRasterHeaderElements.h"
#include "references/DgReferenceAttachment.h"

// The raster attachment components (their base and kinds) are registered
// with no custom flags; the others as the vocabulary says.
#include "registry/DgClassCustomFlags.h"
#define DG_CLASS_CUSTOM_FLAGS(Name)                                                               \
  (std::is_base_of<OdDgRasterAttachmentComponent, Name>::value ? 0 : odDgVocabularyCustomFlags(#Name))
#define DG_CLASS_FAMILY_references ~, 1
#include "registry/DgClassDefinition.h"
