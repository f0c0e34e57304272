/*
 * Reading and writing go through the element hook table: with no read hook the caller gets default
 * values, with no write hook the element is untouched. The stamp needs no hook and takes raw bytes
 * from the element.
 */
#include "elements/DgTextLinkageValues.h"

#include "elements/DgElement.h"
#include "elements/DgElementHooks.h"

OdDgTextLinkageValues odDgReadTextLinkageValues(const OdDgElement& element)
{
  OdDgTextLinkageValues values;
  if (auto read = odDgElementHooks().readTextLinkageValues)
    read(element, values);
  return values;
}

void odDgWriteTextLinkageValues(OdDgElement& element, const OdDgTextLinkageValues& values)
{
  if (auto write = odDgElementHooks().writeTextLinkageValues)
    write(element, values);
}

OdDgTextLinkageStamp odDgTextLinkageStamp(const OdDgElement& element)
{
  OdDgTextLinkageStamp stamp;
  stamp.taken = true;
  const auto take = [&element](OdUInt16 id, std::vector<OdDgLinkageBytes>& into) {
    // Copies the bytes, not the pointers, so the stamp can still be compared after the element's
    // linkages change.
    for (const OdDgLinkageBytes* raw : element.linkages().linkages(id))
      into.push_back(*raw);
  };
  take(0x56F3, stamp.annotation);
  take(0x5810, stamp.indentation);
  take(0x56D3, stamp.whiteSpace);
  return stamp;
}
