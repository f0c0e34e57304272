/*
 * Lets a caller handle every kind of dimension through one extension object: it reads and writes
 * the template settings, draws a single segment, and turns a segment's cached text into a
 * standalone text element. The setting accessors are generated from a .def list, and each call
 * builds a short-lived tool over the element, forwards to it and drops it. The text path uses no
 * tool; it reads the layouts that measuring leaves in the dimension. Calls reach this code only
 * through the dimension class descriptor, so the registration at the end has to run first.
 */
#include "dimensions/DgDimensionExportPE.h"

#include <cmath>
#include <memory>

#include "OdRxObjectImpl.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimMeasure.h"
#include "dimensions/DgDimTextLayoutsAngular.h"
#include "text/DgTextElements.h"
#include "dimensions/DgDimensionTemplate.h"

// Neither class gets a run-time constructor; the second could not have one, since its only
// operation is pure virtual.
RX_NO_CONS_DEFINE_MEMBERS(OdDgDimensionExportPE, OdRxObject)
RX_NO_CONS_DEFINE_MEMBERS(OdDgRecomputeDimPointsPE, OdRxObject)

namespace
{
// Null for a null element as well as for one of another class, so callers need a single test.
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

// Fallback is what a getter answers when no tool could be built; a setter then does nothing. The
// setters are const because they change the element, not the extension.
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
// These three expand only where the .def is included, so the accessor macro has to stay defined
// until after that include.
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

namespace
{
// The string a cached layout shows, whatever its kind; false for a layout
// that shows none.
bool layoutString(const OdDgDimTextDraw* layout, OdString& text)
{
  if (const auto* one = dynamic_cast<const OdDgDimSimpleOneUnitTextImpl*>(layout))
    text = one->valueBlock().getSingleLineText();
  else if (const auto* angle = dynamic_cast<const OdDgDimSimpleAngularTextImpl*>(layout))
    text = angle->angleBlock().getText();
  else if (const auto* note = dynamic_cast<const OdDgDimNoteTextImpl*>(layout))
    text = note->noteBlock().text;
  else
    return false;
  // An empty string counts as no text, so the caller reports an error instead of making a blank
  // element.
  return !text.isEmpty();
}
} // namespace

OdResult OdDgDimensionExportPE::getSegmentTextElement(const OdDgElement* element, OdUInt32 segment,
                                                      OdRxObjectPtr& textElement) const
{
  const OdDgDimension* dim = dynamic_cast<const OdDgDimension*>(element);
  if (!dim)
    return eInvalidInput;
  const OdUInt32 key = segment == 0 ? 1u : segment;
  // The lookups measure the dimension once when it holds no texts yet.
  const OdGePoint3d origin = getDimTextOrigin(dim, key);
  const OdGeVector3d direction = getDimTextDirection(dim, key);
  // Looked up after the origin and direction, whose lookups may be what creates the layouts. The
  // smart pointer also keeps the layout alive while the raw pointer below is in use.
  const OdRxObjectPtr cached = dim->findMeasuredText(key);
  const OdDgDimCachedTextLayout* item = dynamic_cast<const OdDgDimCachedTextLayout*>(cached.get());
  OdString text;
  if (!item || item->holder.isNull() || !layoutString(item->holder.get(), text))
    return eInvalidIndex;
  OdDgDimTextAttributes attributes;
  dim->getDimTextAttributes(attributes);
  // Only the XY part of the direction counts: (1, 0, 0) gives 0 and (0, 1, 0) gives pi/2.
  const double angle = std::atan2(direction.y, direction.x);
  OdDgElementPtr made;
  if (dim->is3d())
  {
    OdSmartPtr<OdDgText3d> t = OdDgText3d::createObject();
    // A turn about Z as a quaternion takes half the angle: pi/2 gives about (0.707, 0, 0, 0.707).
    t->setOrientation(OdGeQuaternion(std::cos(angle / 2), 0.0, 0.0, std::sin(angle / 2)));
    made = t.get();
  }
  else
  {
    OdSmartPtr<OdDgText2d> t = OdDgText2d::createObject();
    t->setRotation(angle);
    made = t.get();
  }
  OdDgTextElement* t = static_cast<OdDgTextElement*>(made.get());
  t->setText(text);
  t->setOrigin(origin);
  t->setCharacterHeight(attributes.getHeight());
  t->setCharacterWidth(attributes.getWidth());
  t->setFontEntryId(attributes.getFontEntryId());
  // Assigned only on success; every error return above leaves the caller's pointer as it was.
  textElement = made;
  return eOk;
}

// The undo steps are meant to run last to first: detaching needs both class descriptors, and its
// guard skips it once either is gone.
void odDgRegisterDimensionExtensions(std::vector<std::function<void()>>& undo)
{
  OdDgDimensionExportPE::rxInit();
  undo.push_back([] { OdDgDimensionExportPE::rxUninit(); });
  OdDgRecomputeDimPointsPE::rxInit();
  undo.push_back([] { OdDgRecomputeDimPointsPE::rxUninit(); });
  // One instance for the process: it outlives every attachment.
  static OdStaticRxObject<OdDgDimensionExportPE> s_export;
  // The dimension class must already be registered here, because its descriptor is used without a
  // test.
  OdDgDimension::desc()->addX(OdDgDimensionExportPE::desc(), &s_export);
  undo.push_back([] {
    if (OdDgDimension::desc() && OdDgDimensionExportPE::desc())
      OdDgDimension::desc()->delX(OdDgDimensionExportPE::desc());
  });
}
