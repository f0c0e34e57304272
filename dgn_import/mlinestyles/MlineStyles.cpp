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

// The lines, caps and fill of a drawing multiline style, as the style
// holds them: lines from the largest offset to the smallest.
struct DrawingStyleForm
{
  struct Line
  {
    double offset = 0.0;
    OdCmEntityColor color;
    OdDbObjectId linetype;
  };
  bool miters = false;
  bool startSquare = false, startInner = false, startRound = false;
  bool endSquare = false, endInner = false, endRound = false;
  bool filled = false;
  OdCmEntityColor fillColor{OdCmEntityColor::kByLayer};
  double startAngle = kPi / 2, endAngle = kPi / 2;
  std::vector<Line> lines;

  bool sameAs(const DrawingStyleForm& o) const
  {
    if (miters != o.miters || startSquare != o.startSquare || startInner != o.startInner ||
        startRound != o.startRound || endSquare != o.endSquare || endInner != o.endInner ||
        endRound != o.endRound || filled != o.filled || (filled && !(fillColor == o.fillColor)) ||
        std::fabs(startAngle - o.startAngle) > kTolerance || std::fabs(endAngle - o.endAngle) > kTolerance ||
        lines.size() != o.lines.size())
      return false;
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (std::fabs(lines[i].offset - o.lines[i].offset) > kTolerance || !(lines[i].color == o.lines[i].color) ||
          lines[i].linetype != o.lines[i].linetype)
        return false;
    return true;
  }
};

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

OdCmEntityColor drawingColor(const OdDgDatabase* dgn, OdUInt32 index)
{
  if (index == 0xFFFFFFFF)
    return OdCmEntityColor(OdCmEntityColor::kByLayer);
  if (index == 0xFFFFFFFE)
    return OdCmEntityColor(OdCmEntityColor::kByBlock);
  return colorFromDgnIndex(dgn, index);
}

DrawingStyleForm formOfDescription(const OdDgnImportMlineStyleData& d, OdDbDatabase* db, OdDgDatabase* dgn)
{
  DrawingStyleForm f;
  f.miters = d.middleCapLine;
  f.startSquare = d.startCapLine;
  f.startInner = d.startCapBit19;
  f.startRound = d.startCapBit20;
  f.endSquare = d.endCapLine;
  f.endInner = d.endCapBit19;
  f.endRound = d.endCapBit20;
  f.filled = d.fill;
  if (d.fill)
    f.fillColor = drawingColor(dgn, d.fillColor);
  f.startAngle = drawingCapAngle(d.startCapAngle);
  f.endAngle = drawingCapAngle(d.endCapAngle);
  f.lines.reserve(d.offsets.size());
  for (std::size_t i = 0; i < d.offsets.size(); ++i)
  {
    DrawingStyleForm::Line line;
    line.offset = d.offsets[i];
    line.color = drawingColor(dgn, d.colors[i]);
    // A line style the drawing has no linetype for leaves the line by
    // layer, which is what the style then reads back.
    line.linetype = linetypeFromDgn(db, dgn, d.lineStyles[i]);
    if (line.linetype.isNull())
      line.linetype = db->getLinetypeByLayerId();
    // The style keeps its lines by falling offset, a line after those of
    // its own offset (OdDbMlineStyle::addElement).
    std::size_t at = 0;
    while (at < f.lines.size() && f.lines[at].offset >= line.offset)
      ++at;
    f.lines.insert(f.lines.begin() + std::ptrdiff_t(at), line);
  }
  return f;
}

DrawingStyleForm formOfStyle(const OdDbMlineStyle* style)
{
  DrawingStyleForm f;
  f.miters = style->showMiters();
  f.startSquare = style->startSquareCap();
  f.startInner = style->startInnerArcs();
  f.startRound = style->startRoundCap();
  f.endSquare = style->endSquareCap();
  f.endInner = style->endInnerArcs();
  f.endRound = style->endRoundCap();
  f.filled = style->filled();
  f.fillColor = style->fillColor();
  f.startAngle = style->startAngle();
  f.endAngle = style->endAngle();
  const int count = style->numElements();
  f.lines.resize(std::size_t(count));
  for (int i = 0; i < count; ++i)
    style->getElementAt(i, f.lines[std::size_t(i)].offset, f.lines[std::size_t(i)].color,
                        f.lines[std::size_t(i)].linetype);
  return f;
}

void applyForm(OdDbMlineStyle* style, const DrawingStyleForm& f)
{
  style->setShowMiters(f.miters);
  style->setStartSquareCap(f.startSquare);
  style->setStartInnerArcs(f.startInner);
  style->setStartRoundCap(f.startRound);
  style->setEndSquareCap(f.endSquare);
  style->setEndInnerArcs(f.endInner);
  style->setEndRoundCap(f.endRound);
  style->setStartAngle(f.startAngle);
  style->setEndAngle(f.endAngle);
  style->setFilled(f.filled);
  if (f.filled)
    style->setFillColor(f.fillColor);
  for (const DrawingStyleForm::Line& line : f.lines)
    style->addElement(line.offset, line.color, line.linetype);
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

template <class Offsets> bool isCentred(const Offsets& offsets)
{
  return std::fabs(offsetCentre(offsets)) <= kTolerance;
}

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
  s.fillColorIndex = d.fill ? d.fillColor : 0;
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
  s.centred = isCentred(d.offsets);
  return s;
}

// A name is taken by a live entry only: an erased style leaves its entry
// behind until the drawing is saved.
OdDbObjectId liveEntry(const OdDbDictionary* styles, const OdString& name)
{
  const OdDbObjectId id = styles->getAt(name);
  return id.isNull() || id.isErased() ? OdDbObjectId() : id;
}

OdString styleName(const OdString& name, const OdDbDatabase* db)
{
  OdString repaired = repairedSymbolName(name, db);
  if (repaired.getLength() > kMaxStyleName)
    repaired = repaired.left(kMaxStyleName);
  return repaired;
}

// The first "MLStyle_%d" that no live style holds; one of entries + 1
// numbers is free.
OdString numberedName(const OdDbDictionary* styles)
{
  OdString name;
  const OdUInt32 limit = styles->numEntries() + 1;
  for (OdUInt32 n = 0; n <= limit; ++n)
  {
    name.format(L"MLStyle_%u", n);
    if (liveEntry(styles, name).isNull())
      break;
  }
  return name;
}

OdDbObjectId createStyle(OdDbDatabase* db, OdDbDictionary* styles, const OdString& name, OdUInt64 dgnHandle,
                         const DrawingStyleForm& form)
{
  if (!OdDbMlineStyle::desc())
    throw OdError(OdString(L"OdDbOdDbMlineStyleis not loaded"));
  OdDbMlineStylePtr style = OdDbMlineStyle::createObject();
  style->setName(name);
  applyForm(style.get(), form);
  // The drawing keeps the DGN style's handle when it is free, as the
  // records of the other tables do.
  const OdDbHandle handle(dgnHandle);
  if (dgnHandle != 0 && db->getOdDbObjectId(handle).isNull())
    db->addOdDbObject(style.get(), styles->objectId(), handle);
  return styles->setAt(name, style.get());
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
  try
  {
    const MultilineStyleSignature signature = signatureOf(description);
    DgnImportContext* context = currentImportContext();
    if (context)
      for (const auto& made : context->multilineStyles)
        if (made.second == signature && !made.first.isErased() && made.first.database() == database)
          return made.first;

    OdDbDictionaryPtr styles =
        OdDbDictionary::cast(database->getMLStyleDictionaryId(true).openObject(OdDb::kForWrite).get());
    if (styles.isNull())
      throw OdError(eNotThatKindOfClass);
    const DrawingStyleForm form = formOfDescription(description, database, dgnDatabase);
    OdString name = description.name.isEmpty() ? OdString() : styleName(description.name, database);
    OdDbObjectId id;
    if (!name.isEmpty())
    {
      const OdDbObjectId present = liveEntry(styles.get(), name);
      if (!present.isNull())
      {
        OdDbMlineStylePtr style = OdDbMlineStyle::cast(present.openObject().get());
        if (!style.isNull() && formOfStyle(style.get()).sameAs(form))
          id = present;
        else
          name.empty();
      }
    }
    if (id.isNull())
    {
      if (name.isEmpty())
        name = numberedName(styles.get());
      id = createStyle(database, styles.get(), name, description.handle, form);
    }
    if (context)
    {
      context->multilineStyles[id] = signature;
      if (description.handle != 0)
        context->multilineStylesByDgnStyle[description.handle] = id;
    }
    return id;
  }
  catch (const std::bad_alloc&)
  {
    throw OdError(eOutOfMemory);
  }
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
    OdCmEntityColor fill;
    convertDgnColor(dgnDatabase, fill, signature.fillColorIndex);
    style->setFillColor(fill);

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
      OdCmEntityColor color;
      convertDgnColor(dgnDatabase, color, signature.lineColorIndexes[i]);
      OdDbObjectId linetype;
      getLinetypeForLineStyle(database, dgnDatabase, signature.lineStyleIds[i], linetype);
      style->addElement(signature.offsets[i] - shift, color, linetype);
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
