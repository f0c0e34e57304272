#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "OdCmEntityColor.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbMlineStyle.h"
#include "OdError.h"
#include "context/DgnImportContext.h"
#include "database/DgDatabase.h"
#include "linestyles/DgMultilineStyle.h"
#include "linestyles/DgTableRecordClasses.h"
#include "mlinestyles/OdDgnImportMlineStyle.h"
#include "symbology/DgnElementSymbology.h"
#include "tables/DgnTableImport.h"
#include "tables/DgnTableRecords.h"

namespace TD_DGN_IMPORT
{
namespace
{
const double kPi = 3.14159265358979323846;
const double kTolerance = 1e-10;
// What a drawing multiline style name may hold.
const int kMaxStyleName = 32;

// A drawing style takes cap angles strictly between 0 and a half turn. A
// negative DGN angle is measured the other way round; what is still out of
// range after the half turn is taken off, or lies along the line itself,
// cannot be drawn as a cap and becomes a square one.
double drawingCapAngle(double angle)
{
  if (!std::isfinite(angle))
    return kPi / 2;
  if (angle < 0)
    angle += kPi;
  angle = std::fmod(angle, kPi);
  if (angle < 0)
    angle += kPi;
  if (angle <= kTolerance || angle >= kPi - kTolerance)
    return kPi / 2;
  return angle;
}

// Half the sum of the smallest and the largest offset; 0 without lines.
template <class Offsets> double offsetCentre(const Offsets& offsets)
{
  double low = 1e20, high = -1e20;
  for (const double o : offsets)
  {
    low = std::min(low, o);
    high = std::max(high, o);
  }
  return offsets.empty() ? 0.0 : (low + high) / 2.0;
}

// The table-style signature of a DGN table entry. The fill colour comes
// along when the style is not filled: the drawing style keeps it either way.
MultilineStyleSignature signatureOf(const OdDgnImportMlineStyleData& d)
{
  MultilineStyleSignature s;
  s.showJoints = d.middleCapLine;
  s.startLineCap = d.startCapLine;
  s.startInnerArcs = d.startCapBit19;
  s.startOuterArcs = d.startCapBit20;
  s.endLineCap = d.endCapLine;
  s.endInnerArcs = d.endCapBit19;
  s.endOuterArcs = d.endCapBit20;
  s.filled = d.fill;
  s.fillColorIndex = d.fillColor;
  s.startAngle = d.startCapAngle;
  s.endAngle = d.endCapAngle;
  s.offsetMode = d.justification;
  s.isTableStyle = d.tableStyle != 0;
  s.dgnStyleKey = d.handle;
  s.name = d.name;
  for (std::size_t i = 0; i < d.offsets.size(); ++i)
  {
    s.offsets.push_back(d.offsets[i]);
    s.lineColorIndexes.push_back(d.colors[i]);
    s.lineStyleIds.push_back(d.lineStyles[i]);
  }
  return s;
}

// A name is taken by a live entry only: an erased style leaves its entry
// behind until the drawing is saved.
OdDbObjectId liveEntry(const OdDbDictionary* styles, const OdString& name)
{
  const OdDbObjectId id = styles->getAt(name);
  return id.isNull() || id.isErased() ? OdDbObjectId() : id;
}
} // namespace

OdDgnImportMlineStyleData describeMlineStyle(const OdDgMultilineStyleTableRecord* style, double unitFactor)
{
  if (!style)
    throw OdError(eNullObjectPointer);
  OdDgnImportMlineStyleData d;
  try
  {
    // One read of the record: each of its getters reads the whole body.
    const CDGMultiLineStyle fields = style->fields();
    d.name = fields.getName();
    if (d.name.isEmpty())
      d.name = L"Default";
    d.handle = style->elementId().getHandle();
    const OdDgMultilineSymbology& origin = fields.originCap();
    const OdDgMultilineSymbology& end = fields.endCap();
    const OdDgMultilineSymbology& middle = fields.middleCap();
    d.middleCapLine = middle.getFlagBit21();
    d.startCapLine = origin.getFlagBit21();
    d.startCapBit19 = origin.getFlagBit19();
    d.startCapBit20 = origin.getFlagBit20();
    d.endCapLine = end.getFlagBit21();
    d.endCapBit19 = end.getFlagBit19();
    d.endCapBit20 = end.getFlagBit20();
    d.fill = fields.isFilled();
    d.fillColor = fields.getFillColorIndex();
    d.startCapAngle = fields.originCapAngle() * kPi / 180.0;
    d.endCapAngle = fields.endCapAngle() * kPi / 180.0;
    const std::vector<OdDgMultilineProfile>& profiles = fields.profiles();
    d.offsets.reserve(profiles.size());
    d.colors.reserve(profiles.size());
    d.lineStyles.reserve(profiles.size());
    for (const OdDgMultilineProfile& profile : profiles)
    {
      d.offsets.push_back(profile.getDistance() * unitFactor);
      d.colors.push_back(profile.symbologyConst().getColorIndex());
      d.lineStyles.push_back(profile.symbologyConst().getLineStyleEntryId());
    }
  }
  catch (const std::bad_alloc&)
  {
    throw OdError(eOutOfMemory);
  }
  return d;
}

OdDbObjectId getMlineStyle(const OdDgnImportMlineStyleData& description, OdDbDatabase* database,
                           OdDgDatabase* dgnDatabase)
{
  if (!database)
    return OdDbObjectId();
  if (description.colors.size() != description.offsets.size() ||
      description.lineStyles.size() != description.offsets.size())
    throw OdError(eInvalidInput);
  // Each entry of the DGN table is a drawing style of its own, named and
  // filled as every other style the import builds; the multilines of the
  // entry find it through the element map, the multilines with a definition
  // of their own through the cache the builder fills.
  MultilineStyleSignature signature;
  try
  {
    signature = signatureOf(description);
  }
  catch (const std::bad_alloc&)
  {
    throw OdError(eOutOfMemory);
  }
  return createMultilineStyle(signature, database, dgnDatabase);
}

OdDbObjectId findMultilineStyle(const MultilineStyleSignature& searched)
{
  const DgnImportContext* context = currentImportContext();
  if (!context)
    return OdDbObjectId();
  if (!searched.isTableStyle)
  {
    const auto own = context->multilineStylesByDgnStyle.find(searched.dgnStyleKey);
    if (own != context->multilineStylesByDgnStyle.end() && !own->second.isNull())
    {
      const auto made = context->multilineStyles.find(own->second);
      if (made != context->multilineStyles.end() && made->second.isEqualTo(searched))
        return own->second;
    }
  }
  for (const auto& made : context->multilineStyles)
    if (!made.second.isTableStyle && made.second.isEqualTo(searched))
      return made.first;
  return OdDbObjectId();
}

void clearMultilineStyles()
{
  if (DgnImportContext* context = currentImportContext())
    context->multilineStyles.clear();
}

OdDbObjectId createMultilineStyle(const MultilineStyleSignature& signature, OdDbDatabase* database,
                                  const OdDgDatabase* dgnDatabase)
{
  if (!database)
    throw OdError(eNoDatabase);
  const std::size_t count = signature.offsets.size();
  if (signature.lineColorIndexes.size() != count || signature.lineStyleIds.size() != count)
    throw OdError(eInvalidInput);
  try
  {
    OdDbDictionaryPtr styles =
        OdDbDictionary::cast(database->getMLStyleDictionaryId(true).openObject(OdDb::kForWrite).get());
    if (styles.isNull())
      throw OdError(eNotThatKindOfClass);
    if (!OdDbMlineStyle::desc())
      throw OdError(OdString(L"OdDbOdDbMlineStyleis not loaded"));
    OdDbMlineStylePtr style = OdDbMlineStyle::createObject();

    OdString name(L"MLStyle_0");
    if (!signature.name.isEmpty())
    {
      OdString given = signature.name;
      given.remove(L' ');
      const OdString repaired = given.isEmpty() ? given : repairedSymbolName(given, database);
      if (!repaired.isEmpty())
        name = repaired;
    }
    // One of entries + 1 generated names is free, so the walk ends.
    const OdUInt32 limit = styles->numEntries() + 2;
    for (OdUInt32 n = 0; (!liveEntry(styles.get(), name).isNull() || name.getLength() > kMaxStyleName) && n <= limit;)
      name.format(L"MLStyle_%u", ++n);

    style->initMlineStyle();
    style->setName(name);
    style->setShowMiters(signature.showJoints);
    style->setStartSquareCap(signature.startLineCap);
    style->setStartInnerArcs(signature.startInnerArcs);
    style->setStartRoundCap(signature.startOuterArcs);
    style->setStartAngle(drawingCapAngle(signature.startAngle));
    style->setEndSquareCap(signature.endLineCap);
    style->setEndInnerArcs(signature.endInnerArcs);
    style->setEndRoundCap(signature.endOuterArcs);
    style->setEndAngle(drawingCapAngle(signature.endAngle));
    style->setFilled(signature.filled);
    OdCmColor fill;
    convertDgnColor(dgnDatabase, fill, signature.fillColorIndex);
    style->setFillColor(fill.entityColor());

    MultilineStyleSignature stored = signature;
    const double centre = offsetCentre(signature.offsets);
    stored.centred = std::fabs(centre) <= kTolerance;
    // A re-centred multiline lies symmetrically about its vertices; the
    // drawing style's lines are added last to first, each after the lines
    // of its own offset.
    const double shift = signature.offsetMode == 1 ? centre : 0.0;
    for (std::size_t k = count; k-- > 0;)
    {
      const unsigned i = unsigned(k);
      OdCmColor color;
      convertDgnColor(dgnDatabase, color, signature.lineColorIndexes[i]);
      OdDbObjectId linetype;
      getLinetypeForLineStyle(database, dgnDatabase, signature.lineStyleIds[i], linetype);
      style->addElement(signature.offsets[i] - shift, color.entityColor(), linetype);
    }
    const OdDbObjectId id = styles->setAt(name, style.get());
    if (DgnImportContext* context = currentImportContext())
    {
      context->multilineStyles[id] = stored;
      if (stored.isTableStyle)
        context->multilineStylesByDgnStyle[stored.dgnStyleKey] = id;
    }
    return id;
  }
  catch (const std::bad_alloc&)
  {
    throw OdError(eOutOfMemory);
  }
}
} // namespace TD_DGN_IMPORT
