// The style override flags of texts and text nodes, kept in their text
// attribute linkage: flags 0 to 31 in its first flag word, 32 to 43 in the
// low bits of the second (whose other bits are the file's and stay).
#include "elements/DgElement.h"

#include "elements/DgTextNodeRecord.h"
#include "elements/DgTextRecord.h"
#include "text/DgTextStyleGi.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"

bool OdDgTextElement::getOverrideFlag(unsigned flag) const
{
  return odDgGetOverrideFlag(textRecord().textPropertyBlock(), flag);
}

void OdDgTextElement::setOverrideFlag(unsigned flag, bool on)
{
  assertWriteEnabled();
  if (flag >= kFlagCount)
    return;
  changeTextProperties([&](CDGTextParams& b) { odDgSetOverrideFlag(b, flag, on); });
}

bool OdDgTextNodeElement::getOverrideFlag(unsigned flag) const
{
  return odDgGetOverrideFlag(textNodeRecord().textPropertyBlock(), flag);
}

void OdDgTextNodeElement::setOverrideFlag(unsigned flag, bool on)
{
  assertWriteEnabled();
  if (flag >= kFlagCount)
    return;
  changeNode([&](OdDgTextNodeRecord& r) {
    CDGTextParams b = r.textPropertyBlock();
    odDgSetOverrideFlag(b, flag, on);
    return r.setTextPropertyBlock(b);
  });
}
