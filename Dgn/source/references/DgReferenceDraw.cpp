// The drawing of reference attachments (element type 100) and the shared
// steps of their extents: units, nesting, the nested context, the colour
// adjustment and palette, the placement.
#include "references/DgReferenceDraw.h"

#include <algorithm>
#include <cmath>

#include "database/DgDatabase.h"
#include "displaystyles/DgDisplayStyleRecord.h"
#include "database/DgHostAppServices.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "elements/DgElementRedirection.h"
#include "elements/DgGradientFill.h"
#include "elements/DgRecordOnlyElements.h"
#include "elements/DgResidentChanges.h"
#include "geometry/DgColorTableElement.h"
#include "levels/DgElementDrawSymbology.h"
#include "levels/DgLevelClasses.h"
#include "models/DgReferenceMerge.h"
#include "references/DgReferenceClip.h"
#include "references/DgReferenceImages.h"
#include "models/DgViewClasses.h"
#include "OdError.h"
#include "OdGsDevice.h"
#include "references/DgReferenceAttachment.h"
#include "references/DgReferenceRecord.h"
#include "references/DgReferencedFiles.h"
#include "references/DgReferenceLevelTables.h"
#include "symbology/DgDrawUtilities.h"

namespace
{
constexpr OdInt32 kTypeReferenceAttachment = 100;
constexpr double kZeroScale = 1e-10;
constexpr OdUInt32 kDrawInsideReference = 0x20;
constexpr OdUInt32 kDrawInsideSelfReference = 0x40;
constexpr OdUInt32 kContextLineStyleScaleApplied = 0x08000000;

OdDbStub* stubOf(const OdDgElementId& id) { return reinterpret_cast<OdDbStub*>(id.stub()); }

double nonZeroScale(double s) { return std::fabs(s) <= kZeroScale ? 1.0 : s; }

OdDgModelPtr openModel(const OdDgElementId& id)
{
  if (id.isNull())
    return OdDgModelPtr();
  OdDgElementPtr e = id.openObject();
  if (e.isNull())
    return OdDgModelPtr();
  OdDgModelPtr model = OdDgModel::cast(e.get());
  if (model.isNull())
    throw OdError(eNotThatKindOfClass);
  return model;
}

bool sameModel(const OdDgModel* a, const OdDgModel* b)
{
  if (!a || !b)
    return false;
  if (a == b)
    return true;
  return !a->elementId().isNull() && a->elementId() == b->elementId();
}

OdString modelKey(const OdDgModel& model)
{
  OdString key;
  if (const OdDgDatabase* db = model.database())
    key = db->getFilename();
  return key + model.getName();
}

// The clip boundary the attachment is drawn through: the attachment's clip
// builder with the view's rotation switch, the drawing and its tolerance.
bool referenceClipBoundary(const OdDgElement& attachment, OdGiClipBoundary& clip, OdGiComplexClipBoundary& loops,
                           bool useView, const OdGiCommonDraw* draw, double tolerance, const OdGeMatrix3d& placement)
{
  odDgReferenceClipBoundaryPE(attachment);
  if (!odDgGetReferenceClipBoundary(attachment, clip, loops, useView, draw, false, tolerance, placement))
    return false;
  // The builder hands the clip plane over through the inverse block
  // transform (clip plane to the coordinates under the placement); the
  // kit reads the plane from the clip-space transform alone.
  OdGeMatrix3d toModel = clip.m_xInverseBlockRefXForm;
  OdGeMatrix3d fromClip;
  if (!clip.m_xToClipSpace.inverse(fromClip, 1e-12))
    return true;
  toModel = toModel * fromClip;
  OdGeMatrix3d toClip;
  if (!toModel.inverse(toClip, 1e-12))
    return true;
  clip.m_xToClipSpace = toClip;
  clip.m_xInverseBlockRefXForm = OdGeMatrix3d();
  return true;
}
} // namespace

// ---------------------------------------------------------------------------
// units

int odDgReferenceUnitsFromCode(OdUInt16 code)
{
  if (code == 0xFFFF)
    return 0;
  const OdUInt16 nibble = code & 0xF0;
  if (code & 0x800)
    switch (nibble)
    {
    case 0x60: return 4;
    case 0x40: return 5;
    case 0x30: return 6;
    case 0x10: return 7;
    case 0x00: return 8;
    default: return 0;
    }
  if (code & 0x400)
    switch (nibble)
    {
    case 0x90: return 9;
    case 0xE0: return 10;
    case 0x60: return 11;
    case 0x40: return 12;
    case 0x30: return 13;
    case 0x10: return 14;
    default: return 0;
    }
  if (code & 0x300)
    switch (code & 3)
    {
    case 1: return 1;
    case 2: return 2;
    case 0: return 3;
    default: return 0;
    }
  return 0;
}

OdUInt16 odDgReferenceUnitsToCode(int units)
{
  switch (units)
  {
#define DG_REFERENCE_UNITS(value, code, metres)                                                                         \
  case value: return static_cast<OdUInt16>(code);
#include "references/DgReferenceUnits.def"
#undef DG_REFERENCE_UNITS
  default: return 0xFFFF;
  }
}

double odDgReferenceUnitsToMetres(int units)
{
  switch (units)
  {
#define DG_REFERENCE_UNITS(value, code, metres)                                                                         \
  case value: return metres;
#include "references/DgReferenceUnits.def"
#undef DG_REFERENCE_UNITS
  default: return 1.0;
  }
}

int OdDgReferenceAttachmentHeader::getReferenceUnits() const
{
  return odDgReferenceUnitsFromCode(fields().unitsCode);
}

void OdDgReferenceAttachmentHeader::setReferenceUnits(int units)
{
  OdDgReferenceFields f = fields();
  f.unitsCode = odDgReferenceUnitsToCode(units);
  storeFields(f);
}

int OdDgReferenceAttachmentHeader::getLineStyleScaleMode() const
{
  return static_cast<int>((fields().flags2 >> 30) & 3u);
}

void OdDgReferenceAttachmentHeader::setLineStyleScaleMode(int mode)
{
  OdDgReferenceFields f = fields();
  f.flags2 = (f.flags2 & 0x3FFFFFFFu) | ((static_cast<OdUInt32>(mode) & 3u) << 30);
  storeFields(f);
}

// ---------------------------------------------------------------------------
// nesting

OdDgModelPtr odDgReferenceHostModel(const OdDgElement& attachment, bool activeModelFallback)
{
  OdDgElementId id = attachment.getRootModelId();
  if (id.isNull() && activeModelFallback && attachment.elementId().isNull() && attachment.database())
    id = attachment.database()->getActiveModelId();
  return openModel(id);
}

OdUInt16 odDgReferenceEntryNestDepth(const OdGiAuxDataForDgDatabase& auxData, std::size_t index)
{
  // The depth kept with the entry: an attachment that no longer opens
  // still governs what lies below it.
  if (index >= auxData.getReferenceCount())
    return 0;
  return auxData.getReferenceEntry(index).nestDepth;
}

bool odDgCheckReferenceNesting(const OdDgElement& attachment, const OdGiAuxDataForDgDatabase* auxData,
                               const OdDgModel* host, const OdDgModel* referenced)
{
  if (!host || !referenced)
    return false;
  if (!auxData)
    return true;
  const std::size_t n = auxData->getReferenceCount();
  if (OdDgReferenceAttachment(attachment).getFlag2Bit(19) && n > 1)
    return false;
  for (std::size_t i = 0; i + 1 < n; ++i)
    if (i + odDgReferenceEntryNestDepth(*auxData, i) < n - 1)
      return false;
  if (sameModel(referenced, host) && n > 1 && (auxData->getReferenceEntry(n - 2).flags & 1))
    return false;
  if (n <= 2)
    return true;
  return !odDgIsModelOnReferenceStack(*referenced, auxData);
}

bool odDgIsModelOnReferenceStack(const OdDgModel& model, const OdGiAuxDataForDgDatabase* auxData)
{
  const std::size_t n = auxData ? auxData->getReferenceCount() : 0;
  if (n <= 2)
    return false;
  const OdString key = modelKey(model);
  for (std::size_t i = 0; i + 2 < n; ++i)
  {
    const OdDgElementId id = auxData->getReferenceEntry(i).id;
    if (id.isNull())
      continue;
    OdDgElementPtr e = id.openObject();
    if (e.isNull())
      continue;
    if (!e->isKindOf(OdDgReferenceAttachmentHeader::desc()))
      throw OdError(eNotThatKindOfClass);
    OdDgModelPtr host = openModel(e->getRootModelId());
    if (!host.isNull() && modelKey(*host) == key)
      return true;
  }
  return false;
}

bool odDgIsLastReferenceInDatabase(const OdGiAuxDataForDgDatabase* auxData, const OdDgDatabase* database)
{
  if (!auxData || auxData->isElementStackEmpty())
    return false;
  const OdDgElementId last = auxData->getReferenceEntry(auxData->getReferenceCount() - 1).id;
  return !last.isNull() && last.database() == database;
}

// ---------------------------------------------------------------------------
// the nested context

void OdDgNestedReferenceContext::applyLevelOverrides(const OdGiCommonDraw* draw)
{
  (void)draw;
  if (!m_auxData || m_referencedLevelTableId.isNull() || m_pathLevelTableId.isNull() ||
      m_referencedLevelTableId == m_pathLevelTableId)
    return;
  OdDgElementPtr referencedElement = m_referencedLevelTableId.openObject();
  OdDgElementPtr pathElement = m_pathLevelTableId.openObject();
  const OdDgLevelTable* referenced = dynamic_cast<const OdDgLevelTable*>(referencedElement.get());
  const OdDgLevelTable* path = dynamic_cast<const OdDgLevelTable*>(pathElement.get());
  if (!referenced || !path)
    throw OdError(eNotThatKindOfClass);
  if (!draw)
  {
    // Extents have no drawing to hand overrides to: the referenced file's
    // level ids open the per-path levels instead until restored.
    for (OdDgElementIteratorPtr it = referenced->createIterator(true, true); !it->done(); it->step(true, true))
    {
      const OdDgElementId id = it->item();
      OdDgElementPtr e = id.openObject();
      if (e.isNull())
        continue;
      const OdDgLevelTableRecord* level = dynamic_cast<const OdDgLevelTableRecord*>(e.get());
      if (!level)
        throw OdError(eNotThatKindOfClass);
      const OdDgElementId standIn = path->getAt(level->getName());
      if (standIn.isNull())
        continue;
      // A stand-in that is the level itself or one of its owners would
      // make the level open as its own container.
      std::vector<OdDgElementId> chain;
      if (!odDgCollectOwnerChain(id, standIn, chain))
        continue;
      const OdDgElementId previous = odDgElementIdRedirection(id);
      if (!previous.isNull())
        m_elements[id] = previous;
      odDgRedirectElementId(id, standIn);
    }
    return;
  }
  m_auxData->setLayerOverrides(drawingLevelOverrides(*referenced, *path).get());
}

void OdDgNestedReferenceContext::restoreLevelOverrides(const OdGiCommonDraw* draw)
{
  // The drawing case handed its overrides to a private copy of the aux
  // data: nothing to undo. Only the extents case redirected level ids.
  if (draw || !m_auxData || m_referencedLevelTableId.isNull() ||
      m_pathLevelTableId.isNull() || m_referencedLevelTableId == m_pathLevelTableId)
    return;
  OdDgElementPtr referencedElement = m_referencedLevelTableId.openObject();
  const OdDgLevelTable* referenced = dynamic_cast<const OdDgLevelTable*>(referencedElement.get());
  if (!referenced)
    throw OdError(eNotThatKindOfClass);
  for (OdDgElementIteratorPtr it = referenced->createIterator(true, false); !it->done(); it->step(true, false))
  {
    const OdDgElementId id = it->item();
    const auto kept = m_elements.find(id);
    odDgRedirectElementId(id, kept == m_elements.end() ? OdDgElementId() : kept->second);
  }
}

// ---------------------------------------------------------------------------
// colours

void odDgSetReferenceColorAdjustment(const OdDgElement& attachment, OdGiAuxDataForDgDatabase& auxData)
{
  const OdDgReferenceAttachment::ColorAdjustment c = OdDgReferenceAttachment(attachment).getColorAdjustment();
  if (!c.absolute && !c.hueOn && std::fabs(c.brightness - 100.0) <= 1e-10 && std::fabs(c.saturation - 100.0) <= 1e-10)
    return;
  auxData.setColorAdjustment(c.brightness, c.saturation, c.hue);
  auxData.setExtraSwitch(4, c.absolute);
  auxData.setExtraSwitch(5, c.hueOn);
}

void odDgAdjustReferencePalette(std::vector<OdUInt32>& palette, const double adjustment[3], bool absolute,
                                bool hueReplacement)
{
  const double value = adjustment[0];
  double saturation = adjustment[1];
  const double hue = adjustment[2];
  for (OdUInt32& entry : palette)
  {
    double hsv[3];
    odDgRgbToHsv(hsv, entry);
    if (hueReplacement)
      hsv[0] = hue;
    if (std::fabs(saturation - 100.0) > 1e-10)
    {
      if (absolute)
        hsv[1] = saturation / 100.0;
      else
      {
        // A replaced hue needs some saturation left to show.
        if (hueReplacement && saturation < 50.0)
          saturation = 50.0;
        hsv[1] = hsv[1] * saturation / 100.0;
      }
    }
    if (std::fabs(value - 100.0) > 1e-10)
      hsv[2] = absolute ? value / 100.0 : hsv[2] * value / 100.0;
    entry = odDgHsvToRgb(hsv) | (entry & 0xFF000000u);
  }
}

namespace
{
// The background colour of the display style behind `style` when the style
// overrides it: its value is a colour of the style's database, taken to
// its RGB (the palette's entry 255 holds RGB, as the other sources give).
bool odDgDisplayStyleBackground(OdDbStub* style, OdUInt32& rgb)
{
  if (!style)
    return false;
  const OdDgElementId id(reinterpret_cast<OdDgElementStub*>(style));
  OdDgElementPtr opened = id.openObject();
  const OdDgDisplayStyleTableRecord* record = dynamic_cast<const OdDgDisplayStyleTableRecord*>(opened.get());
  if (!record || !record->isBackgroundColorOverridden())
    return false;
  rgb = OdDgColorTable::lookupRGB(record->database(), static_cast<OdUInt32>(record->getBackgroundColor()));
  return true;
}
} // namespace

bool odDgReferencePalette(const OdDgElement& attachment, const OdGiAuxDataForDgDatabase* auxData,
                          const OdGiWorldDraw* draw, std::vector<OdUInt32>& palette, const OdDgModel* shownModel)
{
  OdDgDatabase* db = attachment.database();
  if (!draw || draw->regenType() == kOdGiForExtents || !db)
    return false;
  const OdDgHostAppServices* services = db->appServices();
  if (services && !services->getUseReferencePalette())
    return false;
  const int mode = OdDgReferenceAttachment(attachment).getColorTableUsage();
  const double* adjustment = auxData ? auxData->getColorAdjustment() : nullptr;
  if (mode > 1 && !adjustment)
    return false;

  // The background: the overridden one of the display style the traits
  // name, else the device's of a drawing that is a device's view, else the
  // open view's model's own (or entry 255 of its file's palette).
  bool haveBackground = false;
  OdUInt32 background = 0;
  const OdGsView* gsView = dynamic_cast<const OdGsView*>(draw);
  if (odDgDisplayStyleBackground(draw->subEntityTraits().visualStyleId(), background))
    haveBackground = true;
  else if (OdGsDevice* device = gsView ? gsView->device() : nullptr)
  {
    background = device->getBackgroundColor();
    haveBackground = true;
  }
  else if (const OdGiContextForDgDatabase* dgn = OdGiContextForDgDatabase::fromContext(draw->context()))
  {
    OdDgViewPtr view = dgn->openView();
    if (!view.isNull())
    {
      OdDgModelPtr shown = openModel(view->getModelId());
      if (!shown.isNull())
      {
        background = shown->getBackgroundColor();
        haveBackground = true;
      }
    }
  }

  OdDgModelPtr referenced = shownModel ? OdDgModelPtr(const_cast<OdDgModel*>(shownModel))
                                       : odDgReferenceGetReferencedModel(attachment);
  OdDgDatabase* referencedDb = referenced.isNull() ? nullptr : referenced->database();
  if (referencedDb)
  {
    if (mode > 1)
      palette = OdDgColorTable::currentPalette(db);
    else
    {
      OdSmartPtr<OdDgColorTable> table = referencedDb->getColorTable();
      palette = table.isNull() ? OdDgColorTable::currentPalette(referencedDb) : table->getPalette();
    }
  }
  else
    palette = OdDgColorTable::defaultPalette();
  if (palette.size() < 256)
    palette.resize(256, 0);
  if (haveBackground)
    palette[255] = background;
  OdDgColorTable::correctPaletteForWhiteBackground(palette);
  if (adjustment && auxData)
    odDgAdjustReferencePalette(palette, adjustment, auxData->getExtraSwitch(4), auxData->getExtraSwitch(5));
  return true;
}

bool odDgPushReferencePalette(const OdDgElement& attachment, const OdGiAuxDataForDgDatabase* auxData,
                              OdGiWorldDraw* draw, const OdDgModel* referenced)
{
  std::vector<OdUInt32> colors;
  if (!odDgReferencePalette(attachment, auxData, draw, colors, referenced))
    return false;
  OdGiPalette palette;
  for (std::size_t i = 0; i < 256 && i < colors.size(); ++i)
    palette.setColor(static_cast<OdUInt32>(i), colors[i]);
  draw->subEntityTraits().pushPalette(&palette);
  return true;
}

// ---------------------------------------------------------------------------
// placement and scale

OdGeMatrix3d odDgRepairReferenceTransformation(const OdGeMatrix3d& transformation)
{
  OdGeVector3d x, y, z;
  OdGePoint3d origin;
  transformation.getCoordSystem(origin, x, y, z);
  const double tol = 1e-10;
  const bool zeroX = x.length() <= tol, zeroY = y.length() <= tol, zeroZ = z.length() <= tol;
  if (!zeroX && !zeroY && !zeroZ)
    return transformation;
  if (zeroZ)
    z = (zeroX || zeroY) ? OdGeVector3d::kZAxis : x.crossProduct(y);
  if (x.length() <= tol)
    x = (y.length() <= tol) ? OdGeVector3d::kXAxis : y.crossProduct(z);
  if (y.length() <= tol)
    y = z.crossProduct(x);
  OdGeMatrix3d m;
  m.setCoordSystem(origin, x, y, z);
  return m;
}

OdGeMatrix3d odDgReferenceDrawPlacement(const OdDgElement& attachment, const OdDgModel& referenced, bool repair,
                                        const OdDgModel* host)
{
  const OdDgReferenceAttachment ref(attachment);
  double scale = 1.0;
  try
  {
    scale = host ? odDgReferenceEffectiveScale(*host, referenced, ref) : odDgReferenceGetEffectiveScale(attachment);
  }
  catch (const OdError&)
  {
    // Without a host model the placement keeps the attachment's own scale.
    scale = nonZeroScale(ref.getScale());
  }
  const double k = referenced.getUnitConversionFactor(0, referenced.getWorkingUnitKind());
  const OdGePoint3d base = referenced.getSecondPoint();
  const OdGePoint3d r = ref.getReferenceOrigin();
  const OdGeVector3d t(-(base.x + r.x) * k, -(base.y + r.y) * k, -(base.z + r.z) * k);
  const OdGeMatrix3d transformation =
    repair ? odDgRepairReferenceTransformation(ref.getTransformation()) : ref.getTransformation();
  return OdGeMatrix3d::translation(ref.getMasterOrigin().asVector()) * transformation * OdGeMatrix3d::scaling(scale) *
         OdGeMatrix3d::translation(t);
}

double odDgReferenceLineStyleScale(const OdDgElement& attachment, const OdGiContextForDgDatabase* context,
                                   bool& usedContextScale)
{
  usedContextScale = false;
  const OdDgReferenceAttachmentHeader* header = dynamic_cast<const OdDgReferenceAttachmentHeader*>(&attachment);
  if (!header)
    throw OdError(eNotThatKindOfClass);
  return header->getLineStyleScale(context, usedContextScale);
}

OdDgElementPtr odDgReferenceDrawnElement(const OdDgElement& attachment, const OdDgModel& referenced)
{
  const OdDgReferenceAttachment ref(attachment);
  const OdString group = ref.getNamedGroupName();
  if (ref.getHostModelName().isEmpty() && !group.isEmpty())
  {
    const OdDgElementId id = odDgReferenceBlockId(attachment);
    if (!id.isNull() && id != referenced.elementId())
    {
      OdDgElementPtr e = id.openObject();
      if (!e.isNull())
        return e;
    }
  }
  return OdDgElementPtr(const_cast<OdDgModel*>(&referenced));
}

// ---------------------------------------------------------------------------
// what drawings of an attachment share

std::shared_ptr<const OdDgReferenceDrawValues> odDgReferenceDrawValues(const OdDgReferenceAttachmentHeader& attachment)
{
  if (attachment.elementId().isNull() || !attachment.database())
    return nullptr;
  const OdUInt64 changes = odDgResidentChangeCount();
  const OdUInt64 epoch = OdDgReferenceDatabaseRegistry::resolutionEpoch();
  std::shared_ptr<const OdDgReferenceDrawValues> kept = attachment.keptDrawValues();
  if (kept && kept->changes == changes && kept->epoch == epoch)
    return kept->referenced.isNull() ? nullptr : kept;
  // An attachment without a model to show is kept as such too, so that
  // its drawing does not search twice; its callers search as ever.
  auto made = std::make_shared<OdDgReferenceDrawValues>();
  made->changes = changes;
  made->epoch = epoch;
  try
  {
    const OdDgModelPtr host = odDgReferenceHostModel(attachment, false);
    const OdDgModelPtr referenced = host.isNull() ? OdDgModelPtr() : odDgReferenceGetReferencedModel(attachment);
    // Models of no id cannot be opened again from what is kept.
    if (!referenced.isNull() && !host->elementId().isNull() && !referenced->elementId().isNull())
    {
      made->host = host->elementId();
      made->referenced = referenced->elementId();
      made->placement = odDgReferenceDrawPlacement(attachment, *referenced, true, host.get());
      made->hostLineStyleScale = host->getLineStyleScale();
      made->modelFactor = getModelScaleFactor(referenced.get());
      made->self = odDgReferenceIsCircular(attachment);
    }
  }
  catch (const OdError&)
  {
    // Nothing is kept: each caller meets the error on its own way, where
    // it met it before anything was kept.
    return nullptr;
  }
  attachment.keepDrawValues(made);
  return made->referenced.isNull() ? nullptr : made;
}

// ---------------------------------------------------------------------------
// the drawable

namespace
{
// The chain of the attachment drawing in progress on this thread, for
// drawings whose traits do not carry drawing data: the chain must reach
// the nested attachments all the same, or a model that shows itself would
// never stop. The depth bounds what no rule can see.
constexpr int kMaxReferenceNesting = 256;
thread_local OdGiAuxDataForDgDatabase* t_innerChain = nullptr;
thread_local int t_depth = 0;

// Everything a drawing of an attachment changes on the drawing, given back
// on every way out, also when an error passes through.
struct DrawState
{
  OdGiWorldDraw* wd;
  OdGiSubEntityTraits& traits;
  OdGiAuxiliaryDataPtr savedAux;
  OdUInt32 savedFlags = 0;
  bool transformPushed = false;
  bool clipPushed = false;
  bool palettePushed = false;
  bool auxSwapped = false;
  bool flagsChanged = false;
  OdDgNestedReferenceContext* levels = nullptr;
  OdGiAuxDataForDgDatabase* savedChain = t_innerChain;

  DrawState(OdGiWorldDraw* w, OdGiAuxDataForDgDatabase* chain)
    : wd(w), traits(w->subEntityTraits()), savedAux(traits.auxData())
  {
    t_innerChain = chain;
    ++t_depth;
  }
  ~DrawState()
  {
    t_innerChain = savedChain;
    --t_depth;
    try
    {
      if (palettePushed)
        traits.popPalette();
      if (auxSwapped)
        traits.setAuxData(savedAux.get());
      if (flagsChanged)
        traits.setDrawFlags(savedFlags);
      if (levels)
        levels->restoreLevelOverrides(wd);
      if (clipPushed)
        wd->geometry().popClipBoundary();
      if (transformPushed)
        wd->geometry().popModelTransform();
    }
    catch (...)
    {
      // A drawing that fails while it is given back has nothing more to
      // restore; the error that brought it here goes on.
    }
  }
};
} // namespace

bool OdDgReferenceAttachmentHeader::subWorldDraw(OdGiWorldDraw* wd) const
{
  if (!wd)
    return true;
  const OdDgModelPtr host = odDgReferenceHostModel(*this);
  OdGiSubEntityTraits& traits = wd->subEntityTraits();
  if (t_depth >= kMaxReferenceNesting)
    return true;
  OdGiAuxDataForDgDatabasePtr outer = OdGiAuxDataForDgDatabase::fromSubEntityTraits(&traits);
  if (outer.isNull() && t_innerChain)
    outer = t_innerChain;
  const OdGiContextForDgDatabase* dgn = OdGiContextForDgDatabase::fromContext(wd->context());
  OdDgViewPtr view = dgn ? dgn->openView() : OdDgViewPtr();
  const OdUInt32 viewIndex = view.isNull() ? 0 : view->getIndex();
  const OdDgReferenceAttachment ref(*this);

  // At top level a hidden attachment draws nothing; a nested one is
  // decided by what governs it.
  if ((outer.isNull() || outer->isElementStackEmpty()) && !ref.getDisplayFlag())
    return true;

  // A print style named by the traits governs everything drawn through
  // the attachment, for the whole drawing.
  const OdDgContextSymbologyFix printing(&traits, false, wd->context());
  // What earlier drawings derived from the models, while it holds; the
  // host it was derived with must be the one found now.
  std::shared_ptr<const OdDgReferenceDrawValues> values = odDgReferenceDrawValues(*this);
  if (values && (host.isNull() || values->host != host->elementId()))
    values = nullptr;
  const OdDgModelPtr referenced = values ? openModel(values->referenced) : odDgReferenceGetReferencedModel(*this);
  if (referenced.isNull())
  {
    // A file that is missing, not a DGN file or without the model. Inside
    // a nested drawing the attachment's depth rules still apply.
    if (!ref.getDisplayFlag())
      return true;
    if (!outer.isNull() && !outer->isElementStackEmpty())
    {
      if (ref.getFlag2Bit(19))
        return true;
      const std::size_t n = outer->getReferenceCount();
      for (std::size_t i = 0; i < n; ++i)
        if (i + odDgReferenceEntryNestDepth(*outer, i) < n)
          return true;
    }
    // A DWG or DXF drawing goes to its extension; an image or PDF file is
    // shown by its frame in the viewport drawing (its outline alone when
    // the drawing is for extents).
    OdGiContextForDgDatabase* context = const_cast<OdGiContextForDgDatabase*>(dgn);
    if (odDgDrawDwgReference(*this, host.get(), outer.get(), context, wd))
      return true;
    if (odDgWorldDrawImageReference(*this, host.get(), wd))
      return wd->regenType() == kOdGiForExtents;
    return true;
  }

  OdGiAuxDataForDgDatabasePtr nested;
  if (!outer.isNull())
    nested = outer->clone();
  else
  {
    nested = OdGiAuxDataForDgDatabase::createForDatabase(database());
    if (!view.isNull())
      nested->setFromView(*view);
  }
  nested->pushReferenceAttachment(this, sameModel(referenced.get(), host.get()));
  if (!odDgCheckReferenceNesting(*this, nested.get(), host.get(), referenced.get()))
    return true;

  OdDgNestedReferenceContext context(nested.get(), viewIndex, view.get());
  if (!context.isDisplayed())
    return true;

  const OdGeMatrix3d placement =
    values ? values->placement : odDgReferenceDrawPlacement(*this, *referenced, true, host.get());
  OdGiClipBoundary clip;
  OdGiComplexClipBoundary loops;
  const bool clipped = referenceClipBoundary(*this, clip, loops, !ref.getFlag2Bit(7), wd,
                                             wd->deviation(kOdGiMaxDevForCurve, ref.getMasterOrigin()), placement);

  DrawState state(wd, nested.get());
  wd->geometry().pushModelTransform(placement);
  state.transformPushed = true;
  if (clipped)
  {
    wd->geometry().pushClipBoundary(&clip, &loops);
    state.clipPushed = true;
  }
  if (ref.getFlag1Bit(24))
  {
    const OdDgReferenceFields::ViewEntry entry = ref.getViewEntry(viewIndex);
    nested->setFromViewFlags(entry.flags1, entry.flags2);
  }

  context.applyLevelOverrides(wd);
  state.levels = &context;
  nested->setExtraSwitch(2, false);
  const OdDgElementPtr drawn = odDgReferenceDrawnElement(*this, *referenced);
  if (nested->getReferenceValue() < 0)
    nested->setReferenceValue(static_cast<OdUInt8>(ref.getAttachmentNumber()));
  const double scale = nonZeroScale(ref.getScale());
  if (!outer.isNull() && !outer->isElementStackEmpty())
    nested->setScale(nested->getScale() / scale);
  else
  {
    nested->setScale(host.isNull() ? 1.0 / scale
                                   : (values ? values->hostLineStyleScale : host->getLineStyleScale()) / scale);
    nested->setExtraSwitch(3, ref.getFlag1Bit(27));
    odDgSetReferenceColorAdjustment(*this, *nested);
  }
  nested->setTransparency(ref.getColorAdjustment().transparency);

  state.palettePushed = odDgPushReferencePalette(*this, nested.get(), wd, referenced.get());

  state.savedFlags = traits.drawFlags();
  state.flagsChanged = true;
  // An attachment of its own host model (the model that holds it) marks
  // its drawing apart.
  const bool self = values ? values->self : isSelfReference();
  traits.setDrawFlags(state.savedFlags | (self ? kDrawInsideSelfReference : kDrawInsideReference));
  traits.setAuxData(nested.get());
  state.auxSwapped = true;
  wd->geometry().draw(drawn.get());
  return true;
}

void OdDgReferenceAttachmentHeader::subViewportDraw(OdGiViewportDraw* vd) const
{
  // DGN models are drawn whole by the world drawing; only images and PDF
  // files take the viewport drawing.
  if (!vd)
    return;
  const OdDgModelPtr host = odDgReferenceHostModel(*this);
  if (host.isNull())
    return;
  odDgViewportDrawImageReference(*this, host.get(), vd);
}

namespace
{
void applyCachedPlotStyle(const OdDgElement& attachment, OdGiSubEntityTraits* traits)
{
  // A plot prints the attachment by the print style its symbology cache
  // holds for it: equal styles share the database's one id for them.
  const OdGiContextForDgDatabaseToPlotStyleSupport* print =
      OdGiContextForDgDatabaseToPlotStyleSupport::fromDrawContext(traits);
  if (!print || !print->isPlotGeneration() || !attachment.isSymbologyCacheInvalid())
    return;
  const OdDgSymbologyCacheEntry* entry = attachment.getSymbologyCache();
  OdDgDatabase* db = attachment.database();
  if (!entry || !db)
    return;
  if (!OdDgInternalPlotStyle::desc())
    throw OdError(eNotInitializedYet);
  OdSmartPtr<OdDgInternalPlotStyle> style = OdDgInternalPlotStyle::cast(OdDgInternalPlotStyle::desc()->create().get());
  if (style.isNull())
    throw OdError(eNotInitializedYet);
  style->setPlotStyleData(entry->plotStyle);
  const OdDgElementId id = db->findPlotStyle(style.get());
  if (!id.isNull())
    traits->setPlotStyleName(stubOf(id));
}
} // namespace

OdUInt32 OdDgReferenceAttachmentHeader::subSetAttributes(OdGiSubEntityTraits* traits) const
{
  // The element's own colour, weight and style first; the attachment's
  // settings follow.
  const OdUInt32 base = OdDgElement::subSetAttributes(traits);
  if (traits)
  {
    const OdDgReferenceAttachment ref(*this);
    if (getLevelEntryId() != 0 && ref.getFlag1Bit(26) && !ref.getFlag2Bit(22))
      traits->setLayer(stubOf(getLevelId()));
    else
      traits->setLayer(nullptr);
    bool usedContext = false;
    const OdGiContextForDgDatabase* dgn = OdGiContextForDgDatabase::fromDrawContext(traits);
    traits->setLineTypeScale(getLineStyleScale(dgn, usedContext));
    const OdUInt32 lock = traits->lockFlags();
    traits->setLockFlags(usedContext ? (lock | kContextLineStyleScaleApplied) : (lock & ~kContextLineStyleScaleApplied));
    applyCachedPlotStyle(*this, traits);
  }
  // Its own circular reference: the model that holds it is the model it
  // shows.
  const std::shared_ptr<const OdDgReferenceDrawValues> values = odDgReferenceDrawValues(*this);
  return base | ((values ? values->self : isSelfReference()) ? 1u : 5u);
}
