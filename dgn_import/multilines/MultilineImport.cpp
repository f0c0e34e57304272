// The multiline importer: one drawing multiline per DGN multiline, with the
// style of its definition, its vertices, its breaks as gaps, its
// justification, normal, caps, closure and symbology.
#include <new>
#include <vector>

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdError.h"
#include "context/DgnImportContext.h"
#include "curves/DgnImportedEntities.h"
#include "geometry/DgMultilineElements.h"
#include "lineweights/OdDgnImportLineWeightsMap.h"
#include "mlinestyles/OdDgnImportMlineStyle.h"
#include "multilines/DgnMultilineImport.h"
#include "registry/DgnCreatedObjects.h"
#include "symbology/DgnElementSymbology.h"
#include "viewflags/OdDgnImportViewFlags.h"

namespace TD_DGN_IMPORT
{
namespace
{
// Break kinds: a gap from the vertex, a gap that runs to the segment's
// end; 0 is a gap at the break's offset. Other kinds blank nothing.
constexpr OdUInt32 kBreakFromStart = 0x8000;
constexpr OdUInt32 kBreakToEnd = 0x4000;

bool capShown(const OdDgMultilineSymbology& cap)
{
  return cap.getFlagBit19() || cap.getFlagBit20() || cap.getFlagBit21();
}

OdInt32 weightOf(const OdDgMultiline* multiline, const OdDgMultilineSymbology& symbology)
{
  return symbology.getUseWeightFlag() ? OdInt32(symbology.getLineWeight()) : multiline->getLineWeight();
}

// The gaps of the segment that starts at vertex `i`, written after each
// line's start on the vertex's miter.
void writeBreaks(OdDbMline* mline, const OdDgMultiline* multiline, const OdDgMultilineData& data, OdUInt32 i,
                 bool closed, const std::vector<OdUInt32>& profileToElement)
{
  std::vector<double> starts, lengths;
  computeMlineSegmentParams(multiline, i, closed, starts, lengths);
  const std::size_t profiles = data.profiles.size();
  std::vector<std::vector<double>> lists(profiles, std::vector<double>(1, 0.0));
  for (const OdDgMultilineBreak& b : data.points[i].breaks)
  {
    for (OdUInt32 k = 0; k < profiles && k < 32; ++k)
    {
      if (!b.isLineBroken(k) || k >= profileToElement.size() || k >= starts.size())
        continue;
      const OdUInt32 element = profileToElement[k];
      switch (b.getFlags())
      {
      case kBreakFromStart:
        addMlineBreak(element, lists, 0.0, b.getLength());
        break;
      case kBreakToEnd:
        addMlineBreak(element, lists, lengths[k] - b.getLength(), b.getLength());
        break;
      case 0:
        addMlineBreak(element, lists, b.getOffset() + starts[k], b.getLength());
        break;
      default:
        break;
      }
    }
  }
  OdMLSegmentArray params;
  mline->getParametersAt(int(i), params);
  for (OdUInt32 j = 0; j < params.size(); ++j)
  {
    if (j >= lists.size() || params[j].m_SegParams.isEmpty())
      throw OdError(eInvalidIndex);
    OdGeDoubleArray line;
    line.append(params[j].m_SegParams[0]);
    for (const double v : lists[j])
      line.append(v);
    params[j].m_SegParams = line;
  }
  mline->setParametersAt(int(i), params);
}
} // namespace

bool getMultilineCommonLineWeight(const OdDgMultiline* multiline, OdInt32& lineWeight)
{
  const OdDgMultilineData data = multiline->data();
  const std::size_t count = data.profiles.size();
  if (count == 0)
    return false;
  const OdInt32 w0 = weightOf(multiline, data.profiles[0].symbology());
  if (count > 1)
  {
    for (std::size_t k = 1; k < count; ++k)
      if (weightOf(multiline, data.profiles[k].symbology()) != w0)
        return false;
    // Caps are drawn only at the ends of an open multiline; inner arcs
    // need two pairs of lines inside the outermost ones.
    if (!data.isClosed())
      for (const OdDgMultilineSymbology* cap : {&data.originCap, &data.endCap})
      {
        const bool counted = cap->getFlagBit21() || cap->getFlagBit20() || (count > 3 && cap->getFlagBit19());
        if (counted && weightOf(multiline, *cap) != w0)
          return false;
      }
    if (data.middleCap.getFlagBit21() && weightOf(multiline, data.middleCap) != w0)
      return false;
  }
  lineWeight = convertLineWeight(w0);
  return true;
}

MultilineStyleSignature describeMultiline(const OdDgMultiline* multiline)
{
  const OdDgMultilineData data = multiline->data();
  MultilineStyleSignature s;
  s.showJoints = data.middleCap.getFlagBit21();
  s.startLineCap = data.originCap.getFlagBit21();
  s.startInnerArcs = data.originCap.getFlagBit19();
  s.startOuterArcs = data.originCap.getFlagBit20();
  s.endLineCap = data.endCap.getFlagBit21();
  s.endInnerArcs = data.endCap.getFlagBit19();
  s.endOuterArcs = data.endCap.getFlagBit20();
  // A fill the view does not show is not the style's.
  if (OdDgnImportViewFlags::getCurrent().getShowFill() && multiline->getFillType() == 1)
  {
    s.filled = true;
    s.fillColorIndex = multiline->getFillColor();
  }
  s.isTableStyle = false;
  s.startAngle = data.originCapAngle;
  s.endAngle = data.endCapAngle;
  s.offsetMode = OdUInt32(OdUInt8(data.justification));
  s.dgnStyleKey = data.styleHandle;
  try
  {
    for (const OdDgMultilineProfile& profile : data.profiles)
    {
      const OdDgMultilineSymbology& line = profile.symbologyConst();
      s.offsets.push_back(profile.getDistance());
      s.lineColorIndexes.push_back(line.getUseColorFlag() ? line.getColorIndex() : multiline->getColorIndex());
      s.lineStyleIds.push_back(line.getUseStyleFlag() ? line.getLineStyleEntryId()
                                                      : OdUInt32(multiline->getLineStyleEntryId()));
    }
  }
  catch (const std::bad_alloc&)
  {
    throw OdError(eOutOfMemory);
  }
  return s;
}

OdDbObjectId getMlineStyleForMultiline(const OdDgMultiline* multiline, OdDbDatabase* database)
{
  const MultilineStyleSignature signature = describeMultiline(multiline);
  OdDbObjectId style = findMultilineStyle(signature);
  if (style.isNull())
    style = createMultilineStyle(signature, database, multiline->database());
  markResourceUsed(style);
  return style;
}

void OdDgnMultilineImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  OdDgMultiline* multiline = OdDgMultiline::cast(element);
  if (!multiline || !owner)
    throw OdError(eNotThatKindOfClass);
  // A multiline whose own drawing shows nothing (one place, no plane, its
  // drawing suppressed) becomes nothing.
  if (isDegenerateMultiline(multiline) || multiline->getDrawSuppression() != 0 ||
      multiline->getZVector().isZeroLength())
    return;
  OdDbDatabase* database = owner->database();
  if (!database)
    throw OdError(eNoDatabase);
  if (!OdDbMline::desc())
    throw OdError(OdString(L"OdDbOdDbMlineis not loaded"));

  const OdDgMultilineData data = multiline->data();
  const bool closed = data.isClosed();
  OdDbMlinePtr mline = OdDbMline::createObject();
  setImportedEntityDefaults(mline.get(), owner);
  // In the database, but listed in the block only once whole: the style
  // and the layout of its lines need the database, and a multiline that
  // fails half way is taken out again.
  ImportedEntities made;
  const OdDbObjectId id = addImportedEntityToDatabase(mline.get(), owner);
  made.add(id);

  mline->setStyle(getMlineStyleForMultiline(multiline, database));
  // Plane, justification and closure come before the vertices, so that the
  // lines' starts on the miters the breaks are written after are final.
  mline->setNormal(data.zVector);
  mline->setJustification(OdDbMline::MlineJustification(convertMlineJustification(data.justification)));
  mline->setClosedMline(closed);

  OdUInt32 count = OdUInt32(data.points.size());
  // A closed multiline that repeats its first point at the end closes by
  // its flag: the repeat would be a segment of no length.
  if (closed && count > 1 && data.points[count - 1].point.isEqualTo(data.points[0].point))
    --count;
  bool anyBreaks = false;
  for (OdUInt32 i = 0; i < count; ++i)
  {
    mline->appendSeg(data.points[i].point);
    anyBreaks = anyBreaks || !data.points[i].breaks.empty();
  }

  if (anyBreaks && !data.profiles.empty())
  {
    std::vector<OdUInt32> profileToElement;
    mapProfilesToMlineElements(mline.get(), multiline, profileToElement);
    const OdUInt32 segments = closed ? count : count - 1;
    for (OdUInt32 i = 0; i < segments; ++i)
      if (!data.points[i].breaks.empty())
        writeBreaks(mline.get(), multiline, data, i, closed, profileToElement);
  }

  mline->setSupressStartCaps(!capShown(data.originCap));
  mline->setSupressEndCaps(!capShown(data.endCap));

  applyElementSymbology(multiline, mline.get());
  OdInt32 weight = 0;
  if (getMultilineCommonLineWeight(multiline, weight))
    mline->setLineWeight(OdDb::LineWeight(weight));
  appendImportedEntity(mline.get(), owner);
  made.keep();
  registerCreatedObjects(multiline->elementId(), id);
}

OdDgnImportPE* multilineImporter()
{
  static OdDgnMultilineImportPE importer;
  return &importer;
}
} // namespace TD_DGN_IMPORT
