// The explode vectorizer itself: set-up, the per-element brackets, the
// common step every conversion ends with (transform, traits, collection)
// and the colour of the drawing traits.
#include "explode/OdTGDrawObjectForExplode.h"

#include <cmath>

#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdError.h"
#include "OdRxClass.h"
#include "OdGeCircArc3d.h"
#include "OdGeExtents3d.h"
#include "OdRxDynamicLinker.h"
#include "cells/DgCellHeaderElements.h"
#include "context/DgnImportContext.h"
#include "database/DgDatabase.h"
#include "dimensions/DgDimension.h"
#include "elements/DgElement.h"
#include "elements/DgGraphicsElementPE.h"
#include "elements/DgRecordOnlyElements.h"
#include "solids/DgSurfaceSolid.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgColorTableElement.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgLinearElements.h"
#include "levels/DgLevelClasses.h"
#include "levels/DgnLevelMasks.h"
#include "colors/DgnColorIndexMap.h"
#include "cells/DgSmartSolid.h"
#include "linestyles/DgTableRecordClasses.h"
#include "lineweights/OdDgnImportLineWeightsMap.h"
#include "registry/DgnCreatedObjects.h"
#include "support/DgnImportSupport.h"
#include "symbology/DgnElementSymbology.h"
#include "viewflags/OdDgnImportViewFlags.h"

namespace TD_DGN_IMPORT
{
namespace
{
// Runs the explode of one element: the element draws itself into the vectorizer, each conversion
// hands its entity to addEntity, and the caller's array is filled from the entity list only after
// drawing ends. Begin and end calls bracket the element and what it draws through draw(), with a
// stack of frames carrying the regeneration type, the cone flag and the modeler's settings. The
// traits in force when a primitive is converted decide its layer, colour, linetype and the rest,
// while the attribute flags come from the element as a whole. Target database and attribute flags
// must be set before drawing starts, since applyTraitsToEntity reads both.
constexpr double kZero = 1e-10;
constexpr OdUInt32 kInvisibleAttribute = 0x10;
constexpr OdUInt32 kLineStyleByLevel = 0x7FFFFFFF;
constexpr OdUInt32 kLineStyleByCell = 0x7FFFFFFE;
constexpr OdUInt32 kHighestLineCode = 7;
// A body is tessellated four times finer than other filled elements.
constexpr double kDeviationDivisor = 2000.0;
constexpr double kBodyDeviationFactor = 0.25;
const OdChar* const kModelerModuleName = L"TG_ModelerGeometry";

// The tessellation the modeler draws bodies with while a cell with a body
// is exploded: fine enough for faces to keep their shape as meshes.
OdDgModelerRenderParams explodeTessellation()
{
  OdDgModelerRenderParams s;
  s.gridLineLimit = 10000;
  s.maxEdgeLength = 100000.0;
  s.angleTolerance = 360.0;
  s.deviation = 0.0;
  s.secondTolerance = 0.0;
  s.smallSetting = 0;
  s.countSetting = 0;
  s.deviationFromContext = true;
  s.extraFlag = false;
  s.useForShading = true;
  return s;
}

// The modeler module when it can be loaded; with a module of another
// class under its name the explode goes on as without a modeler, its load
// given back at once.
DgModelerModule* modelerModule(OdRxModulePtr& holder)
{
  holder = odrxDynamicLinker()->loadModule(OdString(kModelerModuleName), true);
  if (holder.isNull())
    return nullptr;
  DgModelerModule* module = dynamic_cast<DgModelerModule*>(holder.get());
  if (!module)
  {
    // The smart pointer is emptied before the unload, so that no reference into the module
    // outlives its code.
    holder.release();
    odrxDynamicLinker()->unloadModule(OdString(kModelerModuleName));
  }
  return module;
}

// Gives back one load of the modeler module.
void releaseModelerModule(OdRxModulePtr& holder)
{
  holder.release();
  odrxDynamicLinker()->unloadModule(OdString(kModelerModuleName));
}

// The traits carry their ids as drawing-database stubs, but while a DGN element draws they hold
// DGN ids. The cast only gives them back their type, so it is valid for stubs that came from DGN
// traits and no others.
OdDgElementId dgIdOf(OdDbStub* stub)
{
  return OdDgElementId(reinterpret_cast<OdDgElementStub*>(stub));
}

// Relies on an imported object having the same handle as its DGN source. The kind of the object
// found is not checked here; a null database or a null DGN id gives a null id.
OdDbObjectId objectWithHandleOf(OdDbDatabase* db, const OdDgElementId& dgnId)
{
  if (!db || dgnId.isNull())
    return OdDbObjectId();
  return db->getOdDbObjectId(OdDbHandle(dgnId.getHandle()));
}

bool isLengthZero(double length)
{
  return std::fabs(length) <= kZero;
}

// The colour of one DGN index, as the import maps colour indexes.
OdCmEntityColor colorOfDgnIndex(const OdDgDatabase* database, OdInt32 index)
{
  // The red component sits in the lowest byte: 0x00FF8040 gives red 0x40, green 0x80 and blue
  // 0xFF.
  const OdUInt32 rgb = OdDgColorTable::lookupRGB(database, OdUInt32(index));
  const OdCmEntityColor trueColor(OdUInt8(rgb & 0xFF), OdUInt8((rgb >> 8) & 0xFF), OdUInt8((rgb >> 16) & 0xFF));
  // The map is asked for indexes 0 to 255 only. An index such as -1 or 256 keeps the colour the
  // table lookup gave, as does every index when the import is set to true colours.
  if (index < 0 || index > 255 || getConvertColorIndicesToTrueColors())
    return trueColor;
  DgnColorMapEntry entry;
  // An entry marked inexact would shift the colour, so it is passed over and the true colour is
  // used instead.
  if (lookupColorIndex(OdUInt32(index), entry) && !entry.inexact)
  {
    OdCmEntityColor mapped;
    mapped.setColorIndex(OdInt16(entry.aci));
    return mapped;
  }
  return trueColor;
}

bool isClosedAreaCellHeader(const OdDgCellHeaderElement* cell)
{
  return cell && isClosedAreaCell(cell);
}
} // namespace

OdTGDrawObjectForExplode::OdTGDrawObjectForExplode()
{
  // Every primitive arrives as the element drew it, undashed: its entity
  // carries the linetype, so dashing it here would draw the dashes twice.
  setLinetypesEnabled(false);
  // The base class keeps a regeneration type of its own. It has to be told at each change of
  // m_regenType, or it would disagree with what regenType() reports.
  OdGiBaseVectorizer::setRegenType(OdGiRegenType(m_regenType));
}

OdTGDrawObjectForExplode::~OdTGDrawObjectForExplode()
{
  m_edgeSet.clear();
  // Entities go before the reference to the database that they may belong to. Those already
  // collected live on through the references in the caller's array.
  m_entities.clear();
  m_pTargetDb.release();
}

double OdTGDrawObjectForExplode::deviation(OdGiDeviationType, const OdGePoint3d&) const
{
  // One value serves every deviation type and point. It is 0.0 until setUpElement derives it from
  // the extents or setDeviation supplies it.
  return m_deviation;
}

// The element is begun twice, here and again in draw(), so two frames lie on the stack while it
// draws. The outer one keeps the values from before the explode. A null element draws nothing and
// ends as eCannotExplodeEntity.
OdResult OdTGDrawObjectForExplode::explodeElement(OdDgGraphicsElement* element, OdDgDatabase* dgnDatabase,
                                                  OdDbDatabase* target, OdRxObjectPtrArray& entities)
{
  struct ElementBracket
  {
    OdTGDrawObjectForExplode& self;
    ~ElementBracket() { self.endElement(); }
  };
  beginElement(element);
  // Made only after beginElement has returned: a begin that throws has already undone itself, and
  // a second end would pop a frame that is not its own.
  ElementBracket bracket{*this};
  const unsigned before = entities.size();
  setDatabase(dgnDatabase, true);
  m_pTargetDb = target;
  // Read before setAttributes, so that the value put back at the end is the one from before the
  // element had any say in it.
  m_savedFillType = fillType();
  m_attributeFlags = element ? element->setAttributes(static_cast<OdGiBaseVectorizer*>(this)) : 0;
  // Comes after setAttributes so that the forced fill has the last word for solids, surfaces,
  // closed cells and shapes imported as faces.
  if (m_regenType == kHideOrShade)
    setFillType(kOdGiFillAlways);
  struct FillBracket
  {
    OdTGDrawObjectForExplode& self;
    OdGiFillType saved;
    ~FillBracket() { self.setFillType(saved); }
  } fill{*this, m_savedFillType};
  draw(element);
  collectEntities(entities);
  // Success is judged by growth, because the caller's array may already hold entities: 3 before
  // and 5 after is eOk, 3 and 3 is not.
  return entities.size() > before ? eOk : eCannotExplodeEntity;
}

OdResult OdTGDrawObjectForExplode::explodeDimensionPart(OdDgElement* dimension, OdUInt32 partNumber,
                                                        OdDgDatabase* dgnDatabase, OdDbDatabase* target,
                                                        OdRxObjectPtrArray& entities)
{
  struct ElementBracket
  {
    OdTGDrawObjectForExplode& self;
    ~ElementBracket() { self.endElement(); }
  };
  beginElement(dimension);
  ElementBracket bracket{*this};
  const unsigned before = entities.size();
  setDatabase(dgnDatabase, true);
  m_pTargetDb = target;
  m_savedFillType = fillType();
  m_attributeFlags = dimension ? dimension->setAttributes(static_cast<OdGiBaseVectorizer*>(this)) : 0;
  if (dimension)
  {
    // The cast is checked after the bracket exists, so the throw for an element of another class
    // still ends the element properly.
    OdDgDimension* dim = dynamic_cast<OdDgDimension*>(dimension);
    if (!dim)
      throw OdError(eNotThatKindOfClass);
    // Without a registered export extension nothing is drawn, and the unchanged array size turns
    // into eCannotExplodeEntity below.
    if (OdDgDimensionExportPE::desc())
    {
      OdSmartPtr<OdDgDimensionExportPE> pe(dimension->isA()->getX(OdDgDimensionExportPE::desc()));
      if (!pe.isNull())
      {
        // The extension draws straight into this object and not through draw(), so the part itself
        // has a single frame on the stack.
        pe->drawDimensionPart(dim, static_cast<OdGiWorldDraw*>(this), partNumber);
      }
    }
  }
  collectEntities(entities);
  return entities.size() > before ? eOk : eCannotExplodeEntity;
}

void OdTGDrawObjectForExplode::beginElement(const OdGiDrawable* drawable)
{
  m_savedConeFlag = m_coneFlag;
  m_savedRegenType = m_regenType;
  // Pushed before the set-up runs, so that the endElement call in the handler below finds this
  // drawable's frame and not that of its parent.
  m_savedFrames.push_back(SavedFrame{m_coneFlag, m_regenType, false, OdDgModelerRenderParams()});
  try
  {
    setUpElement(drawable);
  }
  catch (...)
  {
    // A begin that fails has no end: it takes its own changes back.
    endElement();
    throw;
  }
}

void OdTGDrawObjectForExplode::setUpElement(const OdGiDrawable* drawable)
{
  // Cleared for each drawable, so that the shape mode of one drawn earlier does not carry over to
  // a cell, line or solid.
  m_forcePolyface = false;
  m_shapeMode = 0;
  const OdDgGraphicsElement* graphics = dynamic_cast<const OdDgGraphicsElement*>(drawable);
  // Bit 11 set means three-dimensional. A drawable that is no graphics element counts as
  // three-dimensional too.
  m_twoDimensional = graphics && !graphics->getPropertyBit11();
  if (dynamic_cast<const OdDgCone*>(drawable))
    m_coneFlag = true;

  bool body = false;
  // Mode 0 leaves the inherited regeneration type alone, any other mode asks for faces, and mode 2
  // also forces polyface meshes.
  auto takeShapeMode = [this](OdUInt8 mode) {
    if (mode != 0)
      m_regenType = kHideOrShade;
    m_forcePolyface = mode == 2;
    m_shapeMode = mode;
  };
  // The first matching class decides. A drawable that matches none keeps the regeneration type of
  // its parent, so what a closed cell contains is drawn shaded as well.
  if (dynamic_cast<const OdDgSolid*>(drawable) || dynamic_cast<const OdDgSurface*>(drawable))
    m_regenType = kHideOrShade;
  else if (dynamic_cast<const OdDgShape3d*>(drawable))
    takeShapeMode(get3dShapeImportMode());
  else if (dynamic_cast<const OdDgShape2d*>(drawable))
    takeShapeMode(get2dShapeImportMode());
  else if (dynamic_cast<const OdDgComplexShape*>(drawable))
    takeShapeMode(graphics->getPropertyBit11() ? get3dShapeImportMode() : get2dShapeImportMode());
  else if (const OdDgCellHeader2d* cell2d = dynamic_cast<const OdDgCellHeader2d*>(drawable))
  {
    if (isClosedAreaCellHeader(cell2d))
      m_regenType = kHideOrShade;
  }
  else if (const OdDgCellHeader3d* cell3d = dynamic_cast<const OdDgCellHeader3d*>(drawable))
  {
    if (isClosedAreaCellHeader(cell3d))
      m_regenType = kHideOrShade;
    else if (OdDgBRepEntityPE::desc())
    {
      // Only cells that are not closed areas get here. The extension tells whether the cell stands
      // for a body, which is the one case that touches the modeler.
      OdSmartPtr<OdDgBRepEntityPE> pe(cell3d->isA()->getX(OdDgBRepEntityPE::desc()));
      if (!pe.isNull() && pe->getBRepType(cell3d) != OdDgBRepEntityPE::eNotBRepEntity)
      {
        m_regenType = kHideOrShade;
        body = true;
      }
    }
  }

  if (m_regenType != kHideOrShade)
  {
    OdGiBaseVectorizer::setRegenType(OdGiRegenType(m_regenType));
    return;
  }
  OdGiBaseVectorizer::setRegenType(OdGiRegenType(m_regenType));
  const OdDgElement* element = dynamic_cast<const OdDgElement*>(drawable);
  if (!element)
    return;
  OdGeExtents3d extents;
  element->getExtentsWithoutDrawing(extents);
  const OdGePoint3d& lo = extents.minPoint();
  const OdGePoint3d& hi = extents.maxPoint();
  // Written as a negated test so that extents which were never filled, with minimum above maximum,
  // and NaN coordinates both leave the deviation as it is.
  if (!(hi.x >= lo.x && hi.y >= lo.y && hi.z >= lo.z))
    return;
  const double diagonal = (hi - lo).length();
  // A diagonal of 2000 gives a deviation of 1.0, or 0.25 for a body.
  m_deviation = diagonal / kDeviationDivisor * (body ? kBodyDeviationFactor : 1.0);
  if (!body)
    return;
  OdRxModulePtr holder;
  DgModelerModule* modeler = modelerModule(holder);
  if (!modeler)
    return;
  // The module keeps this load until the matching end puts the settings
  // back.
  SavedFrame& frame = m_savedFrames.back();
  try
  {
    // The settings in force are read before they are replaced. If either call throws, the frame
    // stays unmarked, so endElement leaves the modeler alone and the load is given back in the
    // handler.
    modeler->getRenderParams(frame.tessellation);
    {
      const OdDgModelerRenderParams finer = explodeTessellation();
      modeler->setRenderParams(&finer);
    }
  }
  catch (...)
  {
    releaseModelerModule(holder);
    throw;
  }
  frame.tessellationChanged = true;
  // Only the outermost body stores its record here, since an inner one would read the finer
  // settings already in place. The frames still keep a record each: the inner end puts the finer
  // settings back, the outer end the original ones.
  if (!m_tessellationChanged)
    m_savedTessellation = frame.tessellation;
  m_tessellationChanged = true;
}

void OdTGDrawObjectForExplode::endElement()
{
  m_deviation = 0.0;
  if (m_savedFrames.empty())
  {
    // An end without a begin has nothing of its own to give back.
    m_coneFlag = m_savedConeFlag;
    m_regenType = m_savedRegenType;
    OdGiBaseVectorizer::setRegenType(OdGiRegenType(m_regenType));
    return;
  }
  // A copy, because pop_back destroys the original. Popping before the modeler is touched also
  // keeps the stack right if a later step throws.
  const SavedFrame frame = m_savedFrames.back();
  m_savedFrames.pop_back();
  m_coneFlag = frame.coneFlag;
  m_regenType = frame.regenType;
  OdGiBaseVectorizer::setRegenType(OdGiRegenType(m_regenType));
  if (!frame.tessellationChanged)
    return;
  bool outer = true;
  // The shared flag falls only when no remaining frame has changed the settings. Until then
  // m_savedTessellation still belongs to an outer body.
  for (const SavedFrame& f : m_savedFrames)
    outer = outer && !f.tessellationChanged;
  if (outer)
    m_tessellationChanged = false;
  // The load taken by the begin is given back with this one.
  OdRxModulePtr holder;
  // Loading again is how the module pointer is obtained, so two loads are now open: this one and
  // the one left by setUpElement. The Release bracket gives back both.
  DgModelerModule* modeler = modelerModule(holder);
  if (!modeler)
    return;
  struct Release
  {
    OdRxModulePtr& holder;
    ~Release()
    {
      releaseModelerModule(holder);
      odrxDynamicLinker()->unloadModule(OdString(kModelerModuleName));
    }
  } release{holder};
  // Runs while the module is still held, as the bracket unloads it only on leaving the function.
  modeler->setRenderParams(&frame.tessellation);
}

void OdTGDrawObjectForExplode::draw(const OdGiDrawable* pDrawable)
{
  if (!pDrawable)
    return;
  beginElement(pDrawable);
  // The regeneration type, the cone flag and the modeler's tessellation
  // come back however the drawable ends.
  struct ElementBracket
  {
    OdTGDrawObjectForExplode& self;
    ~ElementBracket() { self.endElement(); }
  } bracket{*this};
  OdGiBaseVectorizer::draw(pDrawable);
}

bool OdTGDrawObjectForExplode::needDraw(OdUInt32 attributeFlags) const
{
  // Depth 0 or 1 is the exploded element itself and passes unasked; from depth 2 on the base class
  // decides.
  return nestingDepth() <= 1 || OdGiBaseVectorizer::needDraw(attributeFlags);
}

bool OdTGDrawObjectForExplode::isLayerDrawn(OdDbStub* layerId) const
{
  return nestingDepth() <= 1 || OdGiBaseVectorizer::isLayerDrawn(layerId);
}

void OdTGDrawObjectForExplode::collectEntities(OdRxObjectPtrArray& entities) const
{
  // The list is not emptied, so a second call would append the same entities again. The caller's
  // array shares them and does not receive copies.
  for (const OdSmartPtr<OdDbObject>& entity : m_entities)
    entities.push_back(OdRxObjectPtr(entity.get()));
}

void OdTGDrawObjectForExplode::pushClipBoundary(OdGiClipBoundary* pBoundary)
{
  OdGiBaseVectorizer::pushClipBoundary(pBoundary);
  m_clipA = true;
  // This is the switch addEntity reads in symbol mode: entities arriving while it is off are
  // dropped.
  m_clipB = true;
}

void OdTGDrawObjectForExplode::pushClipBoundary(OdGiClipBoundary* pBoundary, OdGiAbstractClipBoundary* pClipInfo)
{
  OdGiBaseVectorizer::pushClipBoundary(pBoundary, pClipInfo);
  m_clipA = true;
  m_clipB = true;
}

void OdTGDrawObjectForExplode::popClipBoundary()
{
  OdGiBaseVectorizer::popClipBoundary();
  m_clipA = false;
  m_clipB = false;
}

void OdTGDrawObjectForExplode::circularArcProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint,
                                               const OdGePoint3d& thirdPoint, OdGiArcType arcType,
                                               const OdGeVector3d* pExtrusion)
{
  // Collinear or coincident points make no arc; degenerate geometry adds
  // nothing.
  if ((secondPoint - firstPoint).crossProduct(thirdPoint - firstPoint).isZeroLength())
    return;
  OdGeCircArc3d arc;
  arc.set(firstPoint, secondPoint, thirdPoint);
  // The vector from the centre to the first point fixes where the arc starts, and the difference
  // of the angles is its sweep. With these the centre form does the conversion for both kinds of
  // call.
  const OdGeVector3d startVector = firstPoint - arc.center();
  circularArcProc(arc.center(), arc.radius(), arc.normal(), startVector, arc.endAng() - arc.startAng(), arcType,
                  pExtrusion);
}

// Keeps the origin and builds three axes with one common scale, the largest found. Scales of 2, 3
// and 1 along perpendicular axes become 3, 3 and 3 for a three-dimensional element.
OdGeMatrix3d OdTGDrawObjectForExplode::uniformScaleRepair(const OdGeMatrix3d& xform) const
{
  OdGePoint3d origin;
  OdGeVector3d x, y, z;
  xform.getCoordSystem(origin, x, y, z);
  const double lx = x.length();
  const double ly = y.length();
  const double lz = z.length();
  auto normalise = [](OdGeVector3d& v, double length) {
    // An axis of no length is left as it is, since dividing by its length would fill the matrix
    // with infinities or NaN.
    if (!isLengthZero(length))
      v /= length;
  };
  normalise(x, lx);
  normalise(y, ly);
  normalise(z, lz);
  double s;
  if (m_twoDimensional)
  {
    // A flat element takes the larger of the x and y scales; the z scale has no say, as it means
    // nothing for the element.
    s = lx;
    if (ly > lx)
    {
      s = ly;
      z = OdGeVector3d::kZAxis;
    }
    if (!x.isPerpendicularTo(y))
      y = z.crossProduct(x);
  }
  else
  {
    s = std::max(lx, std::max(ly, lz));
    // The first perpendicular pair found is kept and the third axis is rebuilt from it, so that as
    // much of the original orientation as possible survives.
    if (x.isPerpendicularTo(y))
      z = x.crossProduct(y);
    else if (x.isPerpendicularTo(z))
      y = z.crossProduct(x);
    else if (y.isPerpendicularTo(z))
      x = y.crossProduct(z);
    else
    {
      // No pair is perpendicular, so only x is kept. The order matters: the new z has to be built
      // from the new y.
      y = z.crossProduct(x);
      z = x.crossProduct(y);
    }
  }
  OdGeMatrix3d repair;
  repair.setCoordSystem(origin, x * s, y * s, z * s);
  return repair;
}

// Tries the transform in steps: on the entity, then with a repaired matrix, then on a copy, and
// last on the pieces of the entity. Output-stage callers pass false, as their points are already
// in world coordinates.
void OdTGDrawObjectForExplode::addEntity(OdDbEntity* entity, bool applyModelTransform)
{
  if ((m_symbolMode && !m_clipB) || !entity)
    return;
  OdDbEntityPtr result(entity);
  if (applyModelTransform)
  {
    OdGeMatrix3d xform = getModelToWorldTransform();
    if (!xform.isEqualTo(OdGeMatrix3d::kIdentity))
    {
      OdResult r = entity->transformBy(xform);
      if (r == eCannotScaleNonUniformly)
      {
        // The repaired matrix replaces the original for the rest of this call, so the copy below
        // is made with it too.
        xform = uniformScaleRepair(xform);
        r = entity->transformBy(xform);
      }
      if (r != eOk)
      {
        OdDbEntityPtr copy;
        // The copy may be of another class than the entity, which is how an entity that cannot
        // hold the transformed shape still gets through.
        const OdResult copied = entity->getTransformedCopy(xform, copy);
        if (copied == eOk && !copy.isNull())
          result = copy;
        else
        {
          if (copied == eExplodeBeforeTransform)
          {
            // Pieces the drawing database cannot make drop this entity
            // only, not the rest of the element.
            OdRxObjectPtrArray pieces;
            OdResult exploded = eCannotExplodeEntity;
            try
            {
              exploded = explodeEntity(entity, pieces);
            }
            catch (const OdError&)
            {
              exploded = eCannotExplodeEntity;
            }
            if (exploded == eOk)
              for (const OdRxObjectPtr& piece : pieces)
                addEntity(dynamic_cast<OdDbEntity*>(piece.get()), true);
          }
          // Either the pieces have been added in its place or the entity is dropped. Adding it as
          // well would put an untransformed duplicate into the drawing.
          return;
        }
      }
    }
  }
  // Done last and on the result, so that a copy or a piece gets the traits too and no transform
  // can alter them afterwards.
  applyTraitsToEntity(result.get());
  OdSmartPtr<OdDbObject> object(static_cast<OdDbObject*>(result.get()));
  if (object.isNull())
    throw OdError(eNotThatKindOfClass);
  m_entities.push_back(object);
}

OdResult OdTGDrawObjectForExplode::explodeEntity(OdDbEntity* entity, OdRxObjectPtrArray& pieces) const
{
  if (!entity)
    return eNullObjectPointer;
  const OdDbPolyline* polyline = dynamic_cast<const OdDbPolyline*>(entity);
  bool straight = polyline != nullptr;
  // One bulge other than zero makes the polyline curved and sends it to its own explode, which can
  // produce arcs.
  for (unsigned i = 0; straight && i < polyline->numVerts(); ++i)
    straight = polyline->getBulgeAt(i) == 0.0;
  if (!straight)
    return entity->explode(pieces);
  const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(polyline->normal());
  const OdGeVector3d lift(0.0, 0.0, polyline->elevation());
  OdDb3dPolylinePtr result = OdDb3dPolyline::createObject();
  for (unsigned i = 0; i < polyline->numVerts(); ++i)
  {
    OdGePoint2d p;
    polyline->getPointAt(i, p);
    OdDb3dPolylineVertexPtr vertex = OdDb3dPolylineVertex::createObject();
    // Vertices are stored in the polyline's own plane. With normal Z and elevation 5 the vertex
    // (1, 2) becomes (1, 2, 5); any other normal turns the lifted point into world axes.
    vertex->setPosition(toWorld * (OdGePoint3d(p.x, p.y, 0.0) + lift));
    result->appendVertex(vertex.get());
  }
  result->setClosed(polyline->isClosed());
  pieces.push_back(OdRxObjectPtr(result.get()));
  return eOk;
}

void OdTGDrawObjectForExplode::applyTraitsToEntity(OdDbEntity* entity) const
{
  if (!entity)
    return;
  const OdGiSubEntityTraitsData& traits = effectiveTraits();
  // An entity just built may belong to no database yet, so the explode's target is preferred. If
  // both are null, the steps that need a database are skipped.
  OdDbDatabase* db = m_pTargetDb.get() ? m_pTargetDb.get() : entity->database();

  // Layer: the layer the level became, else "0".
  const OdDgElementId levelId = dgIdOf(traits.layer);
  OdDbObjectId layer = findCreatedObject(levelId);
  if (!layer.isNull())
  {
    OdDbObjectPtr opened = layer.openObject();
    // The import may have made something other than a layer from this id. Such an object is
    // treated as not found, and the entity falls back to layer "0".
    if (opened.isNull() || !dynamic_cast<OdDbLayerTableRecord*>(opened.get()))
      layer = OdDbObjectId();
  }
  if (layer.isNull() && db)
    layer = db->getLayerZeroId();
  if (!layer.isNull())
    entity->setLayer(layer);

  entity->setColor(convertTraitsColor(traits.trueColor, getDatabase()).entityColor());

  // Linetype: the line codes by name, by level and by cell as such, other
  // styles as the linetype the line-style import made under their handle.
  const OdDgElementId styleId = dgIdOf(traits.lineType);
  // Zero is also the code of the continuous style, so an element without a style, or with one that
  // is no line style record, is drawn continuous.
  OdUInt32 entryId = 0;
  if (!styleId.isNull())
  {
    OdDgElementPtr style = styleId.openObject();
    if (const OdDgLineStyleTableRecord* record = dynamic_cast<const OdDgLineStyleTableRecord*>(style.get()))
      entryId = record->getEntryId();
  }
  // The override replaces whatever code the element's own style gave, 0 included.
  if (getOverrideLineStyle())
    entryId = getOverrideLineStyleValue();
  if (db)
  {
    OdDbObjectId linetype;
    if (entryId == 0)
      linetype = db->getLinetypeContinuousId();
    else if (entryId <= kHighestLineCode)
    {
      OdDbSymbolTablePtr table = db->getLinetypeTableId().safeOpenObject();
      OdString name;
      // Codes 1 to 7 are found by name, so code 3 looks for "DGN3". A missing name gives a null
      // id, which the fallback below turns into continuous.
      name.format(L"DGN%u", entryId);
      linetype = table->getAt(name);
    }
    else if (entryId == kLineStyleByLevel)
      linetype = db->getLinetypeByLayerId();
    else if (entryId == kLineStyleByCell)
      linetype = db->getLinetypeByBlockId();
    else
    {
      linetype = objectWithHandleOf(db, styleId);
      // Equal handles do not prove equal kinds, so the object is opened and accepted only if it is
      // a linetype.
      OdDbObjectPtr opened = linetype.isNull() ? OdDbObjectPtr() : linetype.openObject();
      if (!dynamic_cast<OdDbLinetypeTableRecord*>(opened.get()))
        linetype = OdDbObjectId();
    }
    // A linetype that the drawing lacks must not leave the entity on a
    // dangling reference.
    entity->setLinetype(linetype.isNull() ? db->getLinetypeContinuousId() : linetype);
  }

  entity->setLinetypeScale(traits.lineTypeScale);
  if (traits.lineStyleModifiers)
  {
    const OdDgLineStyleModifierValues modifiers = odDgLineStyleModifierValuesOf(*traits.lineStyleModifiers);
    if (modifiers.flags != 0)
      TD_DGN_IMPORT::setLineStyleModifiers(entity, modifiers, traits.lineTypeScale);
  }
  entity->setLineWeight(OdDb::LineWeight(convertLineWeight(traits.lineWeight)));

  if (traits.plotStyleName && db)
  {
    const OdDbObjectId plotStyle = objectWithHandleOf(db, dgIdOf(traits.plotStyleName));
    if (!plotStyle.isNull())
      entity->setPlotStyleNameId(plotStyle);
  }

  if (traits.material && db)
  {
    const OdDbObjectId material = getMaterialForDgnMaterial(dgIdOf(traits.material), db);
    if (!material.isNull())
      entity->setMaterial(material);
  }

  // The flags were taken once from the exploded element, so its invisibility applies to each
  // entity made from it, nested ones included.
  const bool invisible = (m_attributeFlags & kInvisibleAttribute) != 0;
  entity->setVisibility(invisible ? OdDb::kInvisible : OdDb::kVisible);

  // Without a level there is nothing for the mask to hide, as the filter
  // lets such elements through; a layer that is no level is a broken file.
  OdDgElementPtr levelObject = (!invisible && hasLevelMask() && !levelId.isNull()) ? levelId.openObject()
                                                                                  : OdDgElementPtr();
  if (!levelObject.isNull())
  {
    const OdDgLevelTableRecord* level = dynamic_cast<const OdDgLevelTableRecord*>(levelObject.get());
    if (!level)
      throw OdError(eNotThatKindOfClass);
    // The mask can only hide: an entity already invisible skipped this test and stays so.
    if (!isLevelVisible(level->getEntryId(), true))
      entity->setVisibility(OdDb::kInvisible);
  }
}

// The override wins over everything, then DGN indexes go through the colour map, and any other
// colour is taken over unchanged.
OdCmColor convertTraitsColor(const OdCmEntityColor& traitsColor, const OdDgDatabase* dgnDatabase)
{
  OdCmColor color;
  if (getOverrideColor())
    convertDgnColor(dgnDatabase, color, getOverrideColorValue());
  else if (traitsColor.colorMethod() == OdCmEntityColor::kByDgnIndex)
    color = OdCmColor(colorOfDgnIndex(dgnDatabase, OdInt32(OdInt16(traitsColor.color() & 0xFFFF))));
  else
    color.setColor(traitsColor.color());
  return color;
}
} // namespace TD_DGN_IMPORT
