// The measuring target, the per-call drawing state, the draw lock and the
// text lookups of dimensions.
#include "dimensions/DgDimMeasure.h"

#include <cmath>
#include <limits>

#include "database/DgDatabase.h"
#include "dimensions/DgDimDraw.h"
#include "database/DgMutexPool.h"
#include "OdMutex.h"

namespace
{
// The innermost drawing scope of this thread; each scope links the one it
// was opened in.
thread_local const OdDgDimDrawScope* t_innermostScope = nullptr;
} // namespace

OdDgDimDrawScope::OdDgDimDrawScope(const OdDgDimension* dimension, const OdDgDimDrawState& state)
  : m_dimension(dimension), m_state(state), m_outer(t_innermostScope)
{
  t_innermostScope = this;
}

OdDgDimDrawScope::~OdDgDimDrawScope()
{
  t_innermostScope = m_outer;
}

OdDgDimDrawState OdDgDimDrawScope::stateOf(const OdDgDimension* dimension)
{
  for (const OdDgDimDrawScope* s = t_innermostScope; s; s = s->m_outer)
    if (s->m_dimension == dimension)
      return s->m_state;
  return OdDgDimDrawState();
}

OdDgDimensionDrawLock::~OdDgDimensionDrawLock()
{
  if (m_key)
  {
    m_depth = 1;
    unlock();
  }
}

bool OdDgDimensionDrawLock::lock(const OdDgDimension* element, OdDgDatabase* database)
{
  if (!element)
    return false;
  if (m_depth != 0)
  {
    if (m_depth == std::numeric_limits<OdUInt16>::max())
      return false;
    ++m_depth;
    return true;
  }
  // Alone nothing needs locking, and the answer says that nothing was
  // taken; in a database that is not shared between threads nothing is
  // taken either. The caller goes on in both cases (and unlock then does
  // nothing).
  if (odRunningThreadCount() <= 1)
    return false;
  if (!database || database->getMultithreadingMode() != 2)
    return true;
  m_pool = &database->mutexPool();
  m_key = element;
  // The pool finds or makes the element's entry under its bucket's mutex,
  // counts this user, and then locks the entry's recursive mutex.
  m_pool->lock(m_key);
  m_depth = 1;
  return true;
}

void OdDgDimensionDrawLock::unlock()
{
  if (!m_key)
    return;
  if (--m_depth != 0)
    return;
  // Unlocks the entry's mutex; the entry leaves its bucket with its last
  // user.
  m_pool->unlock(m_key);
  m_key = nullptr;
  m_pool = nullptr;
}

OdDgDimTextDrawHolder odDgDimTextLayoutFor(const OdDgDimension& dimension, OdUInt32 segment, double textScale,
                                           const std::function<OdDgDimTextDrawHolder()>& make)
{
  OdDgDimTextDrawHolder layout = dimension.getTextLayout(segment, textScale);
  if (!layout.isNull() || !make)
    return layout;
  // The answer only says whether anything was taken: alone the layout is
  // made without a lock.
  OdDgDimensionDrawLock lock;
  lock.lock(&dimension, dimension.database());
  // Another thread may have made it while this one waited.
  layout = dimension.getTextLayout(segment, textScale);
  if (layout.isNull())
  {
    layout = make();
    if (!layout.isNull())
      dimension.setTextLayout(layout, segment, textScale);
  }
  lock.unlock();
  return layout;
}

bool odDgReadCachedDimText(const OdRxObject* layout, OdUInt32 part, OdDgDimCachedText& answers)
{
  const OdDgDimCachedTextLayout* item = dynamic_cast<const OdDgDimCachedTextLayout*>(layout);
  if (!item || item->holder.isNull())
    return false;
  item->getPlacement(answers.origin, answers.direction, answers.flag);
  answers.width = item->holder->getRightEdge(part != 0);
  answers.height = item->holder->getHeight(part != 0);
  return true;
}

void OdDgDimension::measureTexts(const OdDgDimension* dimension)
{
  if (!dimension)
    return;
  OdStaticRxObject<OdDgDimensionDummyWorldDraw> target;
  // The state goes with this call alone: an error thrown by the drawing
  // leaves the dimension as it was (its proxy cell is drawn again next
  // time), and other threads drawing the same dimension draw it whole.
  OdDgDimDrawState state;
  state.measuring = true;
  OdDgDimDrawScope scope(dimension, state);
  dimension->worldDraw(&target);
  dimension->setTextsMeasured();
}

namespace
{
// The cached text of `key`, measuring the dimension first when it holds
// none and was not measured since its last change.
OdDgDimCachedText cachedText(const OdDgDimension* dimension, OdUInt32 key, OdUInt32 part)
{
  OdDgDimCachedText answers;
  if (!dimension)
    return answers;
  OdRxObjectPtr layout = dimension->findMeasuredText(key);
  // A drawing that asks for its own texts while it is being measured
  // reads what it cached so far rather than measuring itself again.
  if (layout.isNull() && !dimension->textsMeasured() && !OdDgDimDrawScope::stateOf(dimension).measuring)
  {
    OdDgDimension::measureTexts(dimension);
    layout = dimension->findMeasuredText(key);
  }
  OdDgDimCachedText read;
  if (!layout.isNull() && odDgReadCachedDimText(layout.get(), part, read))
    answers = read;
  return answers;
}
} // namespace

OdGePoint3d getDimTextOrigin(const OdDgDimension* dimension, OdUInt32 key)
{
  return cachedText(dimension, key, 0).origin;
}

OdGeVector3d getDimTextDirection(const OdDgDimension* dimension, OdUInt32 key)
{
  return cachedText(dimension, key, 0).direction;
}

bool getDimTextFlag(const OdDgDimension* dimension, OdUInt32 key)
{
  return cachedText(dimension, key, 0).flag;
}

double getDimTextLength(const OdDgDimension* dimension, OdUInt32 key, OdUInt32 part)
{
  return cachedText(dimension, key, part).width;
}

double getDimTextHeight(const OdDgDimension* dimension, OdUInt32 key, OdUInt32 part)
{
  return cachedText(dimension, key, part).height;
}

void drawDimSegment(const OdDgElement* element, OdGiWorldDraw* worldDraw, OdUInt32 index)
{
  const OdDgDimension* dimension = dynamic_cast<const OdDgDimension*>(element);
  if (!dimension || !worldDraw)
    return;
  OdDgDimDrawState state;
  state.singleSegment = true;
  state.segmentIndex = index;
  OdDgDimDrawScope scope(dimension, state);
  dimension->worldDraw(worldDraw);
}

bool isDimTextOutside(const OdDgDimension* dimension, const OdGePoint3d& start, const OdGePoint3d& end,
                      const CDGDimensionPoint& point, const OdGeVector3d& normal, double textWidth, double textHeight)
{
  if (!dimension)
    return false;
  const EDimension record = dimension->dimensionRecord();
  const double length = start.distanceTo(end);
  if (dgdim::isTextHorizontal(record))
    return dimension->isTextOutside(record, start, end, point, normal, length, textWidth, textHeight);
  return dimension->isTextOutsideAligned(record, start, end, point, normal, length, textWidth, 0.0);
}

double getDimWitnessAngle(const OdDgElement* element)
{
  const OdDgDimension* dimension = dynamic_cast<const OdDgDimension*>(element);
  return dimension ? dimension->kindRecord().getExtensionLineAngle() : 0.0;
}

void setDimWitnessAngle(OdDgElement* element, double angle)
{
  OdDgDimension* dimension = dynamic_cast<OdDgDimension*>(element);
  if (!dimension || !std::isfinite(angle))
    return;
  dimension->kindRecordForChange().setExtensionLineAngle(angle);
  dimension->recordChanged();
}

bool getDimOffsetFitValue(const OdDgElement* element)
{
  const OdDgDimension* dimension = dynamic_cast<const OdDgDimension*>(element);
  return dimension && dimension->kindRecord().getOffsetFitValue();
}

void setDimOffsetFitValue(OdDgElement* element, bool value)
{
  OdDgDimension* dimension = dynamic_cast<OdDgDimension*>(element);
  if (!dimension)
    return;
  dimension->assertWriteEnabled();
  dimension->kindRecordForChange().setOffsetFitValue(value);
  dimension->recordChanged();
}
