#include "context/DgnImportScopes.h"

#include "colors/DgnColorIndexMap.h"
#include "levels/DgnLevelMasks.h"
#include "models/DgViewClasses.h"
#include "registry/DgnCreatedObjects.h"

namespace TD_DGN_IMPORT
{
DgnImportContextScope::DgnImportContextScope(DgnImporter* importer, bool nested)
{
  pushImportContext(importer, nested);
  m_depth = importContextDepth();
}

DgnImportContextScope::~DgnImportContextScope()
{
  // Only the context this bracket pushed: one a caller inside left behind
  // goes with it, so the stack is as it was before the bracket.
  while (importContextDepth() >= m_depth && m_depth > 0)
    popImportContext();
}

DgnImportFlagScope::DgnImportFlagScope(Getter get, Setter set, bool value)
  : m_set(set)
  , m_saved(get())
{
  set(value);
}

DgnImportFlagScope::~DgnImportFlagScope()
{
  m_set(m_saved);
}

DgnCellTransformScope::DgnCellTransformScope(const OdGeMatrix3d& cellTransform)
{
  getCellTransform(m_saved);
  // The cell's block transformation goes on the left of the one in force.
  setCellTransform(cellTransform * m_saved);
}

DgnCellTransformScope::~DgnCellTransformScope()
{
  setCellTransform(m_saved);
}

DgnOwnerPathScope::DgnOwnerPathScope(const OdDbObjectId& blockReference)
{
  pushOwnerPath(blockReference);
}

DgnOwnerPathScope::~DgnOwnerPathScope()
{
  popOwnerPath();
}

DgnSharedCellOverridesScope::DgnSharedCellOverridesScope()
  : m_level(getOverrideLevel())
  , m_color(getOverrideColor())
  , m_lineStyle(getOverrideLineStyle())
  , m_weight(getOverrideWeight())
  , m_colorValue(getOverrideColorValue())
  , m_lineStyleValue(getOverrideLineStyleValue())
  , m_weightValue(getOverrideWeightValue())
{
}

DgnSharedCellOverridesScope::~DgnSharedCellOverridesScope()
{
  setOverrideLevel(m_level);
  setOverrideColor(m_color);
  setOverrideLineStyle(m_lineStyle);
  setOverrideWeight(m_weight);
  setOverrideColorValue(m_colorValue);
  setOverrideLineStyleValue(m_lineStyleValue);
  setOverrideWeightValue(m_weightValue);
}

void DgnSharedCellOverridesScope::overrideLevel()
{
  setOverrideLevel(true);
}

void DgnSharedCellOverridesScope::overrideColor(OdUInt32 color)
{
  if (m_color)
    return;
  setOverrideColor(true);
  setOverrideColorValue(color);
}

void DgnSharedCellOverridesScope::overrideLineStyle(OdUInt32 lineStyle)
{
  if (m_lineStyle)
    return;
  setOverrideLineStyle(true);
  setOverrideLineStyleValue(lineStyle);
}

void DgnSharedCellOverridesScope::overrideWeight(OdUInt32 weight)
{
  if (m_weight)
    return;
  setOverrideWeight(true);
  setOverrideWeightValue(weight);
}

DgnLineStyleScaleScope::DgnLineStyleScaleScope(double scale)
{
  pushLineStyleScale(scale);
}

DgnLineStyleScaleScope::~DgnLineStyleScaleScope()
{
  popLineStyleScale();
}

DgnLevelIdMapScope::DgnLevelIdMapScope(const DgnLevelIdMap& map)
  : m_savedActive(isLevelIdMapActive())
{
  pushLevelIdMap(map);
  setLevelIdMapActive(true);
}

DgnLevelIdMapScope::~DgnLevelIdMapScope()
{
  setLevelIdMapActive(m_savedActive);
  popLevelIdMap();
}

DgnLevelMaskScope::DgnLevelMaskScope(const OdDgLevelMask* mask, const OdDgLevelTable* table, bool showNewLevels)
{
  pushLevelMask(mask, table, showNewLevels);
}

DgnLevelMaskScope::~DgnLevelMaskScope()
{
  popLevelMask();
}

DgnColorIndexMapScope::DgnColorIndexMapScope()
{
  saveColorIndexMap();
}

DgnColorIndexMapScope::~DgnColorIndexMapScope()
{
  restoreColorIndexMap();
}

DgnXRefLevelTableScope::DgnXRefLevelTableScope(const OdDgElementId& levelTable)
  : m_saved(getXRefLevelTable())
{
  setXRefLevelTable(levelTable);
}

DgnXRefLevelTableScope::~DgnXRefLevelTableScope()
{
  setXRefLevelTable(m_saved);
}

DgnViewFlagsScope::DgnViewFlagsScope(const OdDgnImportViewFlags& flags)
{
  flags.pushCurrent();
}

DgnViewFlagsScope::~DgnViewFlagsScope()
{
  OdDgnImportViewFlags::popCurrent();
}

DgnModelViewScope::DgnModelViewScope(OdDgView* view)
{
  if (!view || !currentImportContext() || !getCurrentView().isNull())
    return;
  OdDgnImportViewFlags flags;
  flags.setFromView(view);
  // The model sees its view's switches alone; what was stacked before comes
  // back at the end instead of being lost with the cleared stack.
  m_savedStack = currentImportContext()->viewFlagsStack;
  setCurrentView(view);
  OdDgnImportViewFlags::clearStack();
  flags.pushCurrent();
  m_established = true;
}

DgnModelViewScope::~DgnModelViewScope()
{
  if (!m_established)
    return;
  setCurrentView(nullptr);
  OdDgnImportViewFlags::popCurrent();
  if (DgnImportContext* c = currentImportContext())
    if (c->viewFlagsStack.empty())
      c->viewFlagsStack = m_savedStack;
}

DgnExplodeViewFlagsScope::DgnExplodeViewFlagsScope(OdDgView* view, bool showPatterns)
  : m_view(view)
{
  OdDgnImportViewFlags flags = OdDgnImportViewFlags::getCurrent();
  flags.setShowPatterns(showPatterns);
  if (m_view)
  {
    m_savedBit = m_view->getViewFlag4();
    m_view->setViewFlag4(showPatterns);
  }
  try
  {
    flags.pushCurrent();
  }
  catch (...)
  {
    if (m_view)
      m_view->setViewFlag4(m_savedBit);
    throw;
  }
}

DgnExplodeViewFlagsScope::~DgnExplodeViewFlagsScope()
{
  OdDgnImportViewFlags::popCurrent();
  if (m_view)
  {
    // A view that cannot take the change back (opened for read meanwhile)
    // must not turn the end of the bracket into a second failure.
    try
    {
      m_view->setViewFlag4(m_savedBit);
    }
    catch (...)
    {
    }
  }
}
} // namespace TD_DGN_IMPORT
