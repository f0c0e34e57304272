#include "DgSharedCellWalk.h"

#include <algorithm>

#include "DgDatabase.h"
#include "OdGiDrawable.h"

namespace
{
// Per thread: drawings on worker threads walk definitions of their own.
thread_local std::vector<const OdDgElement*> t_chain;
}

OdDgSharedCellWalk::OdDgSharedCellWalk(const OdDgElement* definition, const OdGiCommonDraw* draw)
{
  if (!definition)
    return;
  const bool cycle = std::find(t_chain.begin(), t_chain.end(), definition) != t_chain.end();
  if (cycle || t_chain.size() >= kMaxDepth)
  {
    OdString name = definition->getStringLinkageText(1);
    odDgSharedCellWarning(definition, draw,
                          OdString(cycle ? "shared cell definition contains itself, not expanded again: "
                                         : "shared cell definitions nested too deeply, not expanded: ") +
                              name);
    return;
  }
  t_chain.push_back(definition);
  m_entered = true;
}

OdDgSharedCellWalk::~OdDgSharedCellWalk()
{
  if (m_entered)
    t_chain.pop_back();
}

std::size_t OdDgSharedCellWalk::depth() { return t_chain.size(); }

void odDgSharedCellWarning(const OdDgElement* element, const OdGiCommonDraw* draw, const OdString& message)
{
  if (draw && draw->context())
  {
    draw->context()->reportWarning(message);
    return;
  }
  if (element && element->database())
    element->database()->warning(message);
}
