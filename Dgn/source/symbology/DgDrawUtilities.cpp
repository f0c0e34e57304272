/*
 * Answers the questions elements ask while they are drawn or rescaled: whether an annotation scale
 * applies and how large it is, how fine to stroke, which level to use and which traits may be
 * changed. The annotation rules first open the element's model, then take the drawing data through
 * one helper that prefers the context's data to the master database's, and treat a scale of zero
 * as one. The traits setters share a single lock test, so a locked value is left alone in the same
 * way by them. The B-rep rescaling is the part that changes elements: it walks nested cells down
 * to those holding a body and rewrites their units factor and linkage.
 */
#include "symbology/DgDrawUtilities.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cells/DgAnnotationCells.h"
#include "cells/DgCellHeaderElements.h"
#include "database/DgDatabase.h"
#include "storage/DgElementIterator.h"
#include "extensions/DgExtensionClasses.h"
#include "linkages/DgLinkageKinds.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "references/DgReferenceRecord.h"
#include "cells/DgSharedCellElements.h"
#include "cells/DgSmartSolid.h"
#include "models/DgViewClasses.h"
#include "texttables/DgTableElement.h"
#include "OdError.h"
#include "OdGeMatrix3d.h"

namespace
{
constexpr double kZeroTol = 1e-10;
// Owner chains and component trees in files nest a few levels; deeper
// ones loop.
constexpr int kMaxDepth = 64;

bool countsAsZero(double v)
{
  return std::fabs(v) <= kZeroTol;
}

// A scale of zero means "not set" throughout these rules and counts as 1, which also keeps it from
// wiping out a product.
double orOne(double v)
{
  return countsAsZero(v) ? 1.0 : v;
}

// The element's model, opened; null outside a model. A root model id that
// opens to something else is a broken database.
OdSmartPtr<OdDgModel> rootModel(const OdDgElement* element)
{
  if (!element)
    return OdSmartPtr<OdDgModel>();
  const OdDgElementId id = element->getRootModelId();
  if (id.isNull())
    return OdSmartPtr<OdDgModel>();
  OdDgElementPtr e = id.openObject();
  if (e.isNull())
    return OdSmartPtr<OdDgModel>();
  OdDgModel* model = dynamic_cast<OdDgModel*>(e.get());
  if (!model)
    throw OdError(eNotThatKindOfClass);
  return OdSmartPtr<OdDgModel>(model);
}

// The chain's drawing data, replaced by the context's whenever the two
// differ (also when the context carries none).
OdGiAuxDataForDgDatabasePtr drawingData(const OdDgElement* element, const OdGiCommonDraw* context)
{
  // The element is used without a null check. Callers first make sure that rootModel(element) is
  // not null, which rules out a null element.
  OdGiAuxDataForDgDatabasePtr aux = OdGiAuxDataForDgDatabase::fromMasterDatabase(element->database());
  if (context)
  {
    OdGiAuxDataForDgDatabasePtr fromTraits = OdGiAuxDataForDgDatabase::fromSubEntityTraits(&context->subEntityTraits());
    // The traits' data wins even when it is null, so a context without drawing data makes callers
    // fall back to their unscaled answer.
    if (fromTraits.get() != aux.get())
      aux = fromTraits;
  }
  return aux;
}

// The annotation flag and scale of the annotative kinds, in the order the
// kinds are tested; false for any other kind.
bool annotationOf(const OdDgElement* e, bool& flag, double& scale)
{
  // The outputs are written only when a kind matches, so callers give them starting values before
  // the call.
  if (const OdDgText2d* t = dynamic_cast<const OdDgText2d*>(e))
  {
    flag = t->hasAnnotationScale();
    scale = t->getAnnotationScale();
    return true;
  }
  if (const OdDgText3d* t = dynamic_cast<const OdDgText3d*>(e))
  {
    flag = t->hasAnnotationScale();
    scale = t->getAnnotationScale();
    return true;
  }
  if (const OdDgTextNode2d* n = dynamic_cast<const OdDgTextNode2d*>(e))
  {
    flag = n->hasAnnotationScale();
    scale = n->getAnnotationScale();
    return true;
  }
  if (const OdDgTextNode3d* n = dynamic_cast<const OdDgTextNode3d*>(e))
  {
    flag = n->hasAnnotationScale();
    scale = n->getAnnotationScale();
    return true;
  }
  if (const OdDgAnnotationCellHeader2d* c = dynamic_cast<const OdDgAnnotationCellHeader2d*>(e))
  {
    flag = c->isAnnotative();
    scale = c->getAnnotationScale();
    return true;
  }
  if (const OdDgAnnotationCellHeader3d* c = dynamic_cast<const OdDgAnnotationCellHeader3d*>(e))
  {
    flag = c->isAnnotative();
    scale = c->getAnnotationScale();
    return true;
  }
  if (const OdDgSharedCellReference* r = dynamic_cast<const OdDgSharedCellReference*>(e))
  {
    flag = r->isAnnotative();
    scale = r->getAnnotationScale();
    return true;
  }
  if (const OdDgDimension* d = dynamic_cast<const OdDgDimension*>(e))
  {
    flag = d->getUseAnnotationScale();
    scale = d->getAnnotationScale();
    return true;
  }
  if (const OdDgTableElement* t = dynamic_cast<const OdDgTableElement*>(e))
  {
    flag = t->getAnnotationScaleFlag();
    scale = t->getAnnotationScale();
    return true;
  }
  return false;
}

void brepCellScale(OdDgElement* element, double factor, double unitsFactor, int depth)
{
  OdDgCellHeader3d* cell = dynamic_cast<OdDgCellHeader3d*>(element);
  // The recursion ends quietly at children that are not 3D cells and at nesting deeper than the
  // limit, so a looping component tree cannot run on forever.
  if (!cell || depth > kMaxDepth)
    return;
  OdDgBRepEntityPEPtr pe = odDgBRepEntityPE(cell);
  if (pe->getBRepType(cell) == OdDgBRepEntityPE::eNotBRepEntity)
  {
    // A cell without a body keeps its own values; only cells further down that hold a body are
    // changed.
    OdDgElementIteratorPtr it = cell->newChildIterator();
    if (it.isNull())
      return;
    for (; !it->done(); it->step())
    {
      OdDgElementPtr child = it->item().openObject();
      brepCellScale(child.get(), factor, unitsFactor, depth + 1);
    }
    return;
  }
  // This has to run before the new units factor is stored, because it scales the transformation by
  // the old one. A cell outside a model skips it and only takes the new factor.
  if (!cell->getRootModelId().isNull())
    cell->scaleTransformation(cell->getUnitsFactor());
  cell->setUnitsFactor(unitsFactor);
  // With a factor within 1e-10 of 1 the linkage stays as it was, although the units factor above
  // has already been replaced.
  if (std::fabs(factor - 1.0) <= kZeroTol)
    return;
  // One linkage goes back: the first, rescaled, or a new one.
  OdSmartPtr<OdDgBrepLinkage> brep;
  if (cell->hasLinkage(OdDgBrepLinkage::kPrimaryId))
  {
    OdDgAttributeLinkagePtr first = odDgLinkageAt(*cell, OdDgBrepLinkage::kPrimaryId, 0);
    OdDgBrepLinkage* b = dynamic_cast<OdDgBrepLinkage*>(first.get());
    if (!b)
      throw OdError(eNotThatKindOfClass);
    brep = b;
    const double scale = brep->getValue();
    // With a factor of 1000, a stored scale of 2.5 becomes 2500 and a stored 0 becomes 1000.
    brep->setValue(countsAsZero(scale) ? factor : scale * factor);
  }
  else
  {
    brep = OdDgBrepLinkage::createObject(4, 0, factor);
    if (brep.isNull())
      throw OdError(eNotInitializedYet);
  }
  // This removes the linkages under the id, including duplicates, so that exactly one is left
  // after the append. The smart pointer keeps the rescaled linkage alive in between.
  cell->removeLinkages(OdDgBrepLinkage::kPrimaryId);
  const OdResult r = odDgAppendLinkage(*cell, *brep);
  if (r != eOk)
    throw OdError(r);
}
} // namespace

void applyBRepCellScale(OdDgElement* element, double factor, double unitsFactor)
{
  brepCellScale(element, factor, unitsFactor, 0);
}

double OdDgGraphicsElement::getDrawAnnotationScale(const OdDgElement* element, const OdGiCommonDraw* context)
{
  if (rootModel(element).isNull())
    return 1.0;
  OdGiAuxDataForDgDatabasePtr aux = drawingData(element, context);
  if (aux.isNull() || !aux->annotationScaling())
    return 1.0;
  // The result is a usable multiplier: a drawing scale of 0 comes back as 1.
  return orOne(aux->getScale());
}

bool OdDgGraphicsElement::hasAnnotationFlag(const OdDgElement* element)
{
  OdSmartPtr<OdDgModel> model = rootModel(element);
  // Flag bit 12 of the model switches annotation scaling off for its elements, whatever flags they
  // carry themselves.
  if (model.isNull() || model->getFlagBit12())
    return false;
  // Dimensions, texts and text nodes answer with their own annotation
  // flag; cells and shared cells never count here.
  if (const OdDgDimension* d = dynamic_cast<const OdDgDimension*>(element))
    return d->getUseAnnotationScale();
  if (const OdDgText2d* t = dynamic_cast<const OdDgText2d*>(element))
    return t->hasAnnotationScale();
  if (const OdDgText3d* t = dynamic_cast<const OdDgText3d*>(element))
    return t->hasAnnotationScale();
  if (const OdDgTextNode2d* n = dynamic_cast<const OdDgTextNode2d*>(element))
    return n->hasAnnotationScale();
  if (const OdDgTextNode3d* n = dynamic_cast<const OdDgTextNode3d*>(element))
    return n->hasAnnotationScale();
  return false;
}

// True only when the element's own scale differs from the drawing's, that is, when it has to be
// redrawn at another size. An element stored at 1 in a drawing at 50 gives true; one stored at 50
// gives false, and so does a stored 0 against a drawing scale of 1.
bool OdDgGraphicsElement::usesAnnotationScale(const OdDgElement* element, const OdGiCommonDraw* context)
{
  OdSmartPtr<OdDgModel> model = rootModel(element);
  if (model.isNull() || model->getFlagBit12())
    return false;
  bool flag = false;
  double s = 1.0;
  if (!annotationOf(element, flag, s) || !flag)
    return false;
  OdGiAuxDataForDgDatabasePtr aux = drawingData(element, context);
  if (aux.isNull() || !aux->annotationScaling())
    return false;
  // A scale typed as 2.0000000001 is stored a few units in the last place
  // beyond 1e-10 from 2: the tolerance allows for that rounding.
  const double a = orOne(s);
  const double b = orOne(aux->getScale());
  // For scales near 2 this adds about 1.8e-15 to the tolerance, and it grows with the larger of
  // the two scales.
  const double rounding = 4.0 * std::numeric_limits<double>::epsilon() * std::max(std::fabs(a), std::fabs(b));
  return std::fabs(a - b) > kZeroTol + rounding;
}

double getModelScaleFactor(const OdDgElement* element)
{
  const OdDgModel* model = dynamic_cast<const OdDgModel*>(element);
  if (!model)
    return 1.0;
  // The model keeps the line style scale and its annotation scale; flag bit
  // 13 multiplies them, bit 5 takes the annotation scale alone.
  const double lineStyleScale = model->getLineStyleScale();
  const double annotationScale = model->getAnnotationScale();
  double result = lineStyleScale;
  // Bit 13 is tested first and so wins when both bits are set. A line style scale of 0 with an
  // annotation scale of 50 gives 1 * 50 = 50.
  if (model->getFlagBit13())
    result = orOne(lineStyleScale) * orOne(annotationScale);
  else if (model->getFlagBit5())
    result = annotationScale;
  // A zero can get here from the line style scale alone or from the annotation scale under bit 5.
  // The product under bit 13 has already replaced its zero factors by 1.
  if (countsAsZero(result))
  {
    OdDgDatabase* db = model->database();
    result = db ? db->getLineStyleScale() : 0.0;
    if (countsAsZero(result))
      result = 1.0;
  }
  return result;
}

double computeScaledDeviation(const OdGiCommonDraw* context, OdGiDeviationType type, const OdGePoint3d& point)
{
  if (!context)
    return 1.0;
  double d = context->deviation(type, point);
  if (const OdGiWorldDraw* wd = dynamic_cast<const OdGiWorldDraw*>(context))
  {
    const OdGeMatrix3d xform = wd->geometry().getModelToWorldTransform();
    if (!xform.isEqualTo(OdGeMatrix3d::kIdentity))
    {
      // Transforming vectors leaves the translation out, so only stretching counts. With axis
      // lengths 2, 3 and 0.5, a deviation of 0.1 becomes 0.05.
      const double sx = (xform * OdGeVector3d::kXAxis).length();
      const double sy = (xform * OdGeVector3d::kYAxis).length();
      const double sz = (xform * OdGeVector3d::kZAxis).length();
      d *= std::min(sx, std::min(sy, sz));
    }
  }
  return d;
}

OdDgElementId translateIdForDrawing(const OdDgElementId& id, const OdGiAuxDataForDgDatabase* auxData)
{
  const OdGiLayerOverridesForDgDatabase* overrides = auxData ? auxData->layerOverrides() : nullptr;
  if (!overrides)
    return id;
  const OdDgElementId replacement = overrides->find(id);
  // A null id from the lookup means that the level has no override, so the original id is kept.
  return replacement.isNull() ? id : replacement;
}

bool isTraitsValueLocked(const OdGiSubEntityTraits* traits, OdUInt32 lock)
{
  return traits && (traits->lockFlags() & lock) != 0;
}

namespace
{
// Not simply the opposite of isTraitsValueLocked: null traits give false in both, which is what
// lets the setters below do nothing without traits.
bool unlocked(const OdGiSubEntityTraits* traits, OdUInt32 lock)
{
  return traits && !isTraitsValueLocked(traits, lock);
}
} // namespace

void setTraitsColorUnlessLocked(OdUInt16 color, OdGiSubEntityTraits* traits)
{
  if (unlocked(traits, OdDgTraitsLocks::kColor))
    traits->setColor(color);
}

void setTraitsTrueColorUnlessLocked(const OdCmEntityColor& color, OdGiSubEntityTraits* traits)
{
  // Shares its lock bit with the colour index, so locking one also locks the other.
  if (unlocked(traits, OdDgTraitsLocks::kColor))
    traits->setTrueColor(color);
}

void setTraitsLayerUnlessLocked(OdDbStub* layer, OdGiSubEntityTraits* traits)
{
  if (unlocked(traits, OdDgTraitsLocks::kLayer))
    traits->setLayer(layer);
}

void setTraitsLineTypeUnlessLocked(OdDbStub* lineType, OdGiSubEntityTraits* traits)
{
  if (unlocked(traits, OdDgTraitsLocks::kLineType))
    traits->setLineType(lineType);
}

void setTraitsLineWeightUnlessLocked(int lineWeight, OdGiSubEntityTraits* traits)
{
  if (unlocked(traits, OdDgTraitsLocks::kLineWeight))
    traits->setLineWeight(lineWeight);
}
