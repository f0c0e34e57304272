#include "dimensions/DgDimensionExportPE.h"

#include <memory>

#include "OdRxObjectImpl.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimMeasure.h"
#include "dimensions/DgDimensionTemplate.h"

RX_NO_CONS_DEFINE_MEMBERS(OdDgDimensionExportPE, OdRxObject)
RX_NO_CONS_DEFINE_MEMBERS(OdDgRecomputeDimPointsPE, OdRxObject)

namespace
{
OdDgDimension* asDimension(OdDgElement* element)
{
  return dynamic_cast<OdDgDimension*>(element);
}

// The tools are built over the element's own template, so the const
// getters reach it through a cast; they change nothing.
std::unique_ptr<OdDgDimTool> toolOf(const OdDgElement* element)
{
  OdDgDimension* dim = asDimension(const_cast<OdDgElement*>(element));
  return dim ? OdDgDimTool::allPairsOf(*dim) : std::unique_ptr<OdDgDimTool>();
}
} // namespace

#define DG_DIM_EXPORT_ACCESSORS(Type, Name, Fallback)                              \
  Type OdDgDimensionExportPE::get##Name(const OdDgElement* element) const          \
  {                                                                                \
    const std::unique_ptr<OdDgDimTool> tool = toolOf(element);                     \
    return tool ? tool->get##Name() : Fallback;                                    \
  }                                                                                \
  void OdDgDimensionExportPE::set##Name(OdDgElement* element, Type value) const    \
  {                                                                                \
    if (const std::unique_ptr<OdDgDimTool> tool = toolOf(element))                 \
      tool->set##Name(value);                                                      \
  }
#define DG_DIM_EXPORT_FLAG(Name) DG_DIM_EXPORT_ACCESSORS(bool, Name, false)
#define DG_DIM_EXPORT_CODE(Name) DG_DIM_EXPORT_ACCESSORS(OdUInt32, Name, 0u)
#define DG_DIM_EXPORT_VALUE(Name) DG_DIM_EXPORT_ACCESSORS(double, Name, 0.0)
#include "dimensions/DgDimensionExportPE.def"
#undef DG_DIM_EXPORT_ACCESSORS

void OdDgDimensionExportPE::drawDimensionPart(OdDgDimension* dimension, OdGiCommonDraw* draw,
                                              OdUInt32 partNumber) const
{
  if (OdGiWorldDraw* wd = dynamic_cast<OdGiWorldDraw*>(draw))
    drawDimSegment(dimension, wd, partNumber);
}

void odDgRegisterDimensionExtensions(std::vector<std::function<void()>>& undo)
{
  OdDgDimensionExportPE::rxInit();
  undo.push_back([] { OdDgDimensionExportPE::rxUninit(); });
  OdDgRecomputeDimPointsPE::rxInit();
  undo.push_back([] { OdDgRecomputeDimPointsPE::rxUninit(); });
  // One instance for the process: it outlives every attachment.
  static OdStaticRxObject<OdDgDimensionExportPE> s_export;
  OdDgDimension::desc()->addX(OdDgDimensionExportPE::desc(), &s_export);
  undo.push_back([] {
    if (OdDgDimension::desc() && OdDgDimensionExportPE::desc())
      OdDgDimension::desc()->delX(OdDgDimensionExportPE::desc());
  });
}
