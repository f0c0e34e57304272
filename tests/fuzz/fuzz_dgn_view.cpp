// Any bytes as a view record and a view group record: the records read or
// refuse; a view derives its display parameters, commits them back, turns
// its camera on and off and writes 268 bytes that read again; a group's
// view-order linkage always gives a permutation of the eight indexes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "models/DgViewGroupRecord.h"
#include "models/DgViewRecord.h"
#include "OdError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  try
  {
    CDGView v;
    v.readFields(data, size);
    OdDgViewParameters p = v.getViewParameters();
    p.fieldWidth *= 0.5;
    v.setViewParameters(p);
    try
    {
      v.commitViewParameters();
    }
    catch (const OdError&)
    {
      // A degenerate rotation from the bytes is refused.
    }
    v.setCameraOn(!v.isCameraOn());
    v.getViewParameters();
    v.fitToExtents({{0, 0, 0}}, {{100, 50, 10}});
    const OdDgViewBytes out = v.writeFields();
    if (out.size() != CDGView::kFieldsSize)
      abort();
    CDGView again;
    again.readFields(out.data(), out.size());
  }
  catch (const OdError&)
  {
  }
  try
  {
    CDGViewGroup g;
    g.readFields(data, size);
    if (g.writeFields().size() != CDGViewGroup::kFieldsSize)
      abort();
  }
  catch (const OdError&)
  {
  }
  // The bytes as the data of a view-order linkage.
  CDGViewGroup g;
  OdDgLinkageBytes linkage{0, 0, 0x51, 0x57};
  linkage.insert(linkage.end(), data, data + size);
  if (g.applyViewOrderLinkage(linkage))
  {
    const std::vector<OdUInt8>& order = g.getViewOrder();
    bool seen[8] = {};
    if (order.size() != 8)
      abort();
    for (OdUInt8 i : order)
    {
      if (i > 7 || seen[i])
        abort();
      seen[i] = true;
    }
  }
  return 0;
}
