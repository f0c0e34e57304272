// The unit kind in which a model takes and gives distances, and the moves
// of its content against its global origin while it works in master units.
#include <unordered_set>

#include <cmath>

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "models/DgModelOperations.h"
#include "models/DgModelRecord.h"
#include "OdError.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "models/DgViewClasses.h"
#include "models/DgViewExtensions.h"
#include "OdGeMatrix3d.h"
#include "OdGeTol.h"
#include "OdGeVector3d.h"

namespace
{
constexpr int kMasterUnits = 3;
constexpr int kTypeRasterAttachment = 90;

bool isZero(const OdGeVector3d& v)
{
  return v.length() <= OdGeGlobals::tolerance.equalPoint();
}

// Views of the database that show the model: its view groups' views and
// the named views of it.
std::vector<OdDgViewPtr> viewsShowing(const OdDgModel& model)
{
  std::vector<OdDgViewPtr> views;
  const OdDgElementId self = model.elementId();
  std::vector<OdDgElementId> ids;
  for (const OdDgElementId& groupId : odDgModelViewGroupIds(model))
  {
    OdDgViewGroupPtr group = OdDgViewGroup::cast(groupId.openObject().get());
    if (!group.isNull())
      for (const OdDgElementId& v : group->getViewIds())
        ids.push_back(v);
  }
  for (const OdDgElementId& id : odDgModelNamedViewIds(model))
    ids.push_back(id);
  for (const OdDgElementId& id : ids)
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgViewPtr view = OdDgView::cast(id.openObject().get());
    if (!view.isNull() && view->getModelId() == self)
      views.push_back(view);
  }
  return views;
}
} // namespace

void OdDgModel::moveContent(const OdGeVector3d& delta)
{
  const OdGeMatrix3d shift = OdGeMatrix3d::translation(delta);
  // Every element takes the same shift: its range follows it.
  RangeFollowsTransformScope ranges(shift);
  // A raster attachment that has a frame is placed by the frame, which
  // moves with the graphic elements.
  std::unordered_set<const OdDgElementStub*> framed;
  for (const OdDgElementId& id : m_graphic)
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr e = id.openObject();
    if (e.isNull())
      continue;
    if (OdDgRasterFrame* frame = dynamic_cast<OdDgRasterFrame*>(e.get()))
      if (!frame->getRasterReferenceId().isNull())
        framed.insert(frame->getRasterReferenceId().stub());
    e->transformBy(shift);
  }
  for (const OdDgElementId& id : m_control)
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr e = id.openObject();
    if (e.isNull() || (e->getElementType() == kTypeRasterAttachment && framed.count(id.stub())))
      continue;
    e->transformBy(shift);
  }
  for (const OdDgViewPtr& view : viewsShowing(*this))
  {
    OdRxObjectPtr x = OdDgView::desc()->getX(OdAbstractViewPE::desc());
    OdAbstractViewPE* pe = static_cast<OdAbstractViewPE*>(x.get());
    if (!pe)
      break;
    pe->setView(view.get(), pe->target(view.get()) + delta, pe->direction(view.get()), pe->upVector(view.get()),
                pe->fieldWidth(view.get()), pe->fieldHeight(view.get()), pe->isPerspective(view.get()));
  }
}

namespace
{
// The model is marked while it is rescaled into master units; the mark
// goes when the rescale ends, however it ends.
class UnitChangeMark
{
public:
  UnitChangeMark(bool& mark, int kind) : m_mark(mark) { m_mark = kind == 3; }
  ~UnitChangeMark() { m_mark = false; }
  UnitChangeMark(const UnitChangeMark&) = delete;
  UnitChangeMark& operator=(const UnitChangeMark&) = delete;

private:
  bool& m_mark;
};
} // namespace

OdResult OdDgModel::switchWorkingUnitKind(int kind)
{
  const double f = getUnitConversionFactor(m_workingUnitKind, kind);
  UnitChangeMark mark(m_unitChangeInProgress, kind);
  m_workingUnitKind = kind;
  return f != 1.0 ? applyUnitScale(true, f) : eOk;
}

double OdDgModel::switchUnitsMode(int mode)
{
  if (mode < 0 || mode > 4)
    return 1.0;
  const double f = getUnitConversionFactor(m_workingUnitKind, mode);
  if (!std::isfinite(f) || f == 0.0)
    return 1.0;
  UnitChangeMark mark(m_unitChangeInProgress, mode);
  m_workingUnitKind = mode;
  if (f != 1.0)
    applyUnitScale(false, f);
  return f;
}

OdResult OdDgModel::setWorkingUnitKind(int kind)
{
  assertWriteEnabled();
  if (kind < 0 || kind > 4)
    return eInvalidInput;
  if (kind == m_workingUnitKind)
    return eOk;
  const OdGeVector3d origin = getGlobalOrigin().asVector();
  // Content kept against the origin in master units goes back to where the
  // file places it before any other kind is taken.
  if (m_moveContentWithOrigin && m_workingUnitKind == kMasterUnits && !isZero(origin))
    moveContent(origin);
  const OdResult result = switchWorkingUnitKind(kind);
  if (m_moveContentWithOrigin && kind == kMasterUnits)
  {
    const OdGeVector3d scaled = getGlobalOrigin().asVector();
    if (!isZero(scaled))
      moveContent(-scaled);
  }
  return result;
}

void OdDgModel::setMoveContentWithOrigin(bool on)
{
  assertWriteEnabled();
  if (on == m_moveContentWithOrigin)
    return;
  const OdGeVector3d origin = getGlobalOrigin().asVector();
  if (m_workingUnitKind == kMasterUnits && !isZero(origin))
    moveContent(on ? -origin : origin);
  m_moveContentWithOrigin = on;
}

void OdDgModel::setExtraFlag(bool on)
{
  assertWriteEnabled();
  m_extraFlag = on;
}

void OdDgModel::setSolidSize(double size)
{
  assertWriteEnabled();
  if (!std::isfinite(size) || size < 0.0)
    throw OdError(eInvalidInput);
  m_solidSize = size;
}

void OdDgModel::setUserValue(OdUInt64 value)
{
  assertWriteEnabled();
  m_userValue = value;
}

OdInt32 OdDgModel::getHeaderValue() const
{
  const OdDgDatabase* db = database();
  return db ? db->getHeaderValue() : 0;
}

void OdDgModel::setHeaderValue(OdInt32 value)
{
  assertWriteEnabled();
  if (OdDgDatabase* db = database())
    db->setHeaderValue(value);
}
