#include "elements/DgTextLinkageValues.h"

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
