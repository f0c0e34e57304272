#include "context/DgnImportContext.h"

#include <atomic>
#include <cmath>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "OdError.h"
#include "importer/DgnImporter.h"

namespace TD_DGN_IMPORT
{
namespace
{
// The contexts of the running import. Each record is held apart, so that a
// reference to the top stays valid while further contexts are pushed.
std::vector<std::unique_ptr<DgnImportContext>> importContextStack;

// Every service reads the stack without a lock of its own; what keeps it
// sound is that only one thread runs an import at a time. The first push
// takes the lock (recursively, once per push), the last pop gives it back,
// and a thread that does not hold it sees no context at all.
std::recursive_mutex& importLock()
{
  static std::recursive_mutex lock;
  return lock;
}
std::atomic<std::thread::id> importThread{std::thread::id()};

bool ownsImport() { return importThread.load() == std::this_thread::get_id(); }
} // namespace

DgnImportContext* currentImportContext()
{
  if (!ownsImport() || importContextStack.empty())
    return nullptr;
  return importContextStack.back().get();
}

unsigned importContextDepth()
{
  return ownsImport() ? static_cast<unsigned>(importContextStack.size()) : 0;
}

namespace
{
// A push that fails leaves the stack, and the lock, as they were.
void leaveFailedPush(bool first, std::recursive_mutex& lock)
{
  if (first)
    importThread.store(std::thread::id());
  lock.unlock();
}
} // namespace

void pushImportContext(DgnImporter* importer, bool nested)
{
  std::recursive_mutex& lock = importLock();
  lock.lock();
  const bool first = !ownsImport();
  if (first)
    importThread.store(std::this_thread::get_id());
  try
  {
    const DgnImportContext* e = currentImportContext();
    auto n = std::make_unique<DgnImportContext>();
    if (importer && e && e->importer)
      importer->setDgnContinuousLinetypeId(e->importer->getDgnContinuousLinetypeId());
    n->importer = importer;
    if (e)
    {
      n->currentView = e->currentView;
      n->colorIndexMap = e->colorIndexMap;
      n->multilineStyles = e->multilineStyles;
      n->currentXRefAttachment = e->currentXRefAttachment;
      n->importDgTextsAsDbMTexts = e->importDgTextsAsDbMTexts;
      n->levelIdMapActive = e->levelIdMapActive;
      // Shared until either side changes them (copy on write), so what the
      // nested import pushes or pops never reaches the enclosing context.
      n->levelIdMaps = e->levelIdMaps;
      n->xrefLevelTable = e->xrefLevelTable;
      n->viewFlagsStack = e->viewFlagsStack;
      n->cropXRefExtraClipByExtents = e->cropXRefExtraClipByExtents;
      if (nested)
      {
        n->noSheetModelsImported = e->noSheetModelsImported;
        for (unsigned i = 0; i < e->levelMasks.size(); ++i)
          n->levelMasks.push_back(e->levelMasks[i]);
      }
    }
    importContextStack.push_back(std::move(n));
  }
  catch (const std::bad_alloc&)
  {
    // Out of memory is reported as the library's own error, so that the
    // import run, which reports OdError failures, reports this one too.
    leaveFailedPush(first, lock);
    throw OdError(eOutOfMemory);
  }
  catch (...)
  {
    leaveFailedPush(first, lock);
    throw;
  }
}

void popImportContext()
{
  if (!ownsImport() || importContextStack.empty())
    return;
  importContextStack.pop_back();
  if (importContextStack.empty())
    importThread.store(std::thread::id());
  importLock().unlock();
}

DgnImporter* currentImporter()
{
  const DgnImportContext* c = currentImportContext();
  return c ? c->importer : nullptr;
}

OdDbObjectId getImporterLinetypeId()
{
  const DgnImporter* importer = currentImporter();
  return importer ? importer->getDgnContinuousLinetypeId() : OdDbObjectId();
}

#define DG_IMPORT_VALUE(type, member, getter, setter, neutral)                 \
  type getter()                                                                 \
  {                                                                             \
    const DgnImportContext* c = currentImportContext();                         \
    return c ? c->member : type(neutral);                                       \
  }                                                                             \
  void setter(type value)                                                       \
  {                                                                             \
    if (DgnImportContext* c = currentImportContext())                           \
      c->member = value;                                                        \
  }
#include "context/DgnImportContextValues.def"
#undef DG_IMPORT_VALUE

OdDgViewPtr getCurrentView()
{
  const DgnImportContext* c = currentImportContext();
  return c ? c->currentView : OdDgViewPtr();
}

void setCurrentView(OdDgView* view)
{
  DgnImportContext* c = currentImportContext();
  if (c && c->currentView.get() != view)
    c->currentView = view;
}

void resetImportModes()
{
  DgnImportContext* c = currentImportContext();
  if (!c)
    return;
  c->importModesRead = true;
  for (int slot = 0; slot < kImportModeCount; ++slot)
    if (slot != k3dObjectImportMode)
      c->importModes[slot] = 0;
}

void invalidateImportModes()
{
  if (DgnImportContext* c = currentImportContext())
    c->importModesRead = false;
}

bool getLineStyleScale(double& scale)
{
  const DgnImportContext* c = currentImportContext();
  if (!c || c->lineStyleScales.empty())
    return false;
  scale = c->lineStyleScales.last();
  return true;
}

void pushLineStyleScale(double scale)
{
  if (DgnImportContext* c = currentImportContext())
    c->lineStyleScales.push_back(scale);
}

void popLineStyleScale()
{
  DgnImportContext* c = currentImportContext();
  if (c && !c->lineStyleScales.empty())
    c->lineStyleScales.removeLast();
}

OdUInt32 getFontNameCount()
{
  const DgnImportContext* c = currentImportContext();
  return c ? c->fontNames.size() : 0;
}

OdString getFontName(OdUInt32 index)
{
  const DgnImportContext* c = currentImportContext();
  if (!c || index >= c->fontNames.size())
    return OdString();
  return c->fontNames[index];
}

void clearFontNames()
{
  if (DgnImportContext* c = currentImportContext())
    c->fontNames.clear();
}

void setSharedCellBlock(const OdString& name, const OdDbObjectId& block)
{
  if (DgnImportContext* c = currentImportContext())
    c->sharedCellBlocks[name] = block;
}

OdDbObjectId findSharedCellBlock(const OdString& name)
{
  const DgnImportContext* c = currentImportContext();
  if (!c)
    return OdDbObjectId();
  auto it = c->sharedCellBlocks.find(name);
  return it == c->sharedCellBlocks.end() ? OdDbObjectId() : it->second;
}

void clearSharedCellBlocks()
{
  if (DgnImportContext* c = currentImportContext())
    c->sharedCellBlocks.clear();
}

void setNameCounter(const OdString& baseName, OdUInt32 number)
{
  if (DgnImportContext* c = currentImportContext())
    c->nameCounters[baseName] = number;
}

bool getNameCounter(const OdString& baseName, OdUInt32& number)
{
  const DgnImportContext* c = currentImportContext();
  if (!c)
    return false;
  auto it = c->nameCounters.find(baseName);
  if (it == c->nameCounters.end())
    return false;
  number = it->second;
  return true;
}

void setBlockScale(const OdDbObjectId& block, double scale)
{
  if (DgnImportContext* c = currentImportContext())
    c->blockScales[block] = scale;
}

double getBlockScale(const OdDbObjectId& block)
{
  const DgnImportContext* c = currentImportContext();
  if (!c)
    return 1.0;
  auto it = c->blockScales.find(block);
  return it == c->blockScales.end() ? 1.0 : it->second;
}

void addPendingDimAssociation(const OdDbObjectId& dimension, const PendingDimAssociation& record)
{
  if (DgnImportContext* c = currentImportContext())
    c->pendingDimAssociations[dimension] = record;
}

OdUInt32 getPendingDimAssociationCount()
{
  const DgnImportContext* c = currentImportContext();
  return c ? static_cast<OdUInt32>(c->pendingDimAssociations.size()) : 0;
}

void getPendingDimAssociation(OdUInt32 index, OdDbObjectId& dimension, PendingDimAssociation& record)
{
  const DgnImportContext* c = currentImportContext();
  if (!c || index >= c->pendingDimAssociations.size())
    return;
  auto it = c->pendingDimAssociations.begin();
  std::advance(it, index);
  dimension = it->first;
  record = it->second;
}

void clearPendingDimAssociations()
{
  if (DgnImportContext* c = currentImportContext())
    c->pendingDimAssociations.clear();
}

void setSymbolHatch(const OdDgElementId& cell, const SymbolHatchCacheEntry& entry)
{
  if (DgnImportContext* c = currentImportContext())
    c->symbolHatchCache[cell] = entry;
}

bool findSymbolHatch(const OdDgElementId& cell, SymbolHatchCacheEntry& entry, double scale1, double scale2)
{
  const DgnImportContext* c = currentImportContext();
  if (!c)
    return false;
  auto it = c->symbolHatchCache.find(cell);
  if (it == c->symbolHatchCache.end())
    return false;
  entry = it->second;
  // The caller may reuse parts of an entry built for other scales, so it is
  // handed over either way.
  return std::fabs(entry.scale1 - scale1) <= 1e-6 && std::fabs(entry.scale2 - scale2) <= 1e-6;
}

void clearSymbolHatches()
{
  if (DgnImportContext* c = currentImportContext())
    c->symbolHatchCache.clear();
}

void pushLevelIdMap(const DgnLevelIdMap& map)
{
  if (DgnImportContext* c = currentImportContext())
    c->levelIdMaps.push_back(map);
}

void popLevelIdMap()
{
  DgnImportContext* c = currentImportContext();
  if (c && !c->levelIdMaps.empty())
    c->levelIdMaps.removeLast();
}

OdDgElementId mapLevelId(const OdDgElementId& level)
{
  const DgnImportContext* c = currentImportContext();
  if (!c || !c->levelIdMapActive || c->levelIdMaps.empty())
    return level;
  const DgnLevelIdMap& top = c->levelIdMaps.last();
  auto it = top.find(level);
  return it == top.end() ? level : it->second;
}

void getCellTransform(OdGeMatrix3d& transform)
{
  const DgnImportContext* c = currentImportContext();
  transform = c ? c->cellTransform : OdGeMatrix3d::kIdentity;
}

void setCellTransform(const OdGeMatrix3d& transform)
{
  if (DgnImportContext* c = currentImportContext())
    c->cellTransform = transform;
}

bool MultilineStyleSignature::operator==(const MultilineStyleSignature& o) const
{
  if (showJoints != o.showJoints || startLineCap != o.startLineCap || startInnerArcs != o.startInnerArcs ||
      startOuterArcs != o.startOuterArcs || endLineCap != o.endLineCap || endInnerArcs != o.endInnerArcs ||
      endOuterArcs != o.endOuterArcs || filled != o.filled || fillColorIndex != o.fillColorIndex ||
      std::fabs(startAngle - o.startAngle) > 1e-10 || std::fabs(endAngle - o.endAngle) > 1e-10 ||
      offsetMode != o.offsetMode || isTableStyle != o.isTableStyle || dgnStyleKey != o.dgnStyleKey ||
      name != o.name || offsets.size() != o.offsets.size() || lineColorIndexes != o.lineColorIndexes ||
      lineStyleIds != o.lineStyleIds)
    return false;
  for (unsigned i = 0; i < offsets.size(); ++i)
    if (std::fabs(offsets[i] - o.offsets[i]) > 1e-10)
      return false;
  return true;
}

bool MultilineStyleSignature::isEqualTo(const MultilineStyleSignature& q) const
{
  if (showJoints != q.showJoints || offsets.size() != q.offsets.size())
    return false;
  if (startLineCap != q.startLineCap || startInnerArcs != q.startInnerArcs || startOuterArcs != q.startOuterArcs ||
      endLineCap != q.endLineCap || endInnerArcs != q.endInnerArcs || endOuterArcs != q.endOuterArcs ||
      filled != q.filled)
    return false;
  if (std::fabs(startAngle - q.startAngle) > 1e-10 || std::fabs(endAngle - q.endAngle) > 1e-10)
    return false;
  if (filled && fillColorIndex != q.fillColorIndex)
    return false;
  // A re-centred multiline is drawn about its vertices: only a style whose
  // lines lie so serves it.
  if (q.offsetMode == 1 && !centred && offsetMode != 1)
    return false;
  if (lineColorIndexes.size() != offsets.size() || lineStyleIds.size() != offsets.size() ||
      q.lineColorIndexes.size() != q.offsets.size() || q.lineStyleIds.size() != q.offsets.size())
    return false;
  const bool spacingOnly = q.offsetMode == 2 || q.offsetMode == 3;
  for (unsigned i = 0; i < offsets.size(); ++i)
  {
    if (lineColorIndexes[i] != q.lineColorIndexes[i] || lineStyleIds[i] != q.lineStyleIds[i])
      return false;
    if (spacingOnly)
    {
      // Measured from its highest or lowest line, a multiline keeps only
      // the distances between its lines; the last one has no next.
      if (i + 1 < offsets.size() &&
          std::fabs((q.offsets[i] - q.offsets[i + 1]) - (offsets[i] - offsets[i + 1])) > 1e-10)
        return false;
    }
    else if (std::fabs(offsets[i] - q.offsets[i]) > 1e-10)
      return false;
  }
  return true;
}
} // namespace TD_DGN_IMPORT
