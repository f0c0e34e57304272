/*
 * Guards nested walks through shared cell definitions with a chain and an element budget that the
 * walk objects of one thread share. The constructor pushes its definition and the destructor pops
 * the last one, so walks must end in reverse order, on the thread that began them. Callers check
 * entered() first, then call spend() for each element.
 */
#include "cells/DgSharedCellWalk.h"

#include <algorithm>
#include <string>

#include "database/DgDatabase.h"
#include "database/DgExpansionBudget.h"
#include "OdGiDrawable.h"

namespace
{
// Per thread: drawings on worker threads walk definitions of their own.
struct Walks
{
  std::vector<const OdDgElement*> chain;
  OdDgExpansionBudget budget{OdDgSharedCellWalk::kMaxExpansion};
};
thread_local Walks t_walks;
} // namespace

OdDgSharedCellWalk::OdDgSharedCellWalk(const OdDgElement* definition, const OdGiCommonDraw* draw)
    : m_definition(definition), m_draw(draw)
{
  if (!definition)
    return;
  std::vector<const OdDgElement*>& chain = t_walks.chain;
  // Only an empty chain refills the budget, so nested walks draw on what the outermost one has
  // left.
  if (chain.empty())
    t_walks.budget.reset();
  else if (t_walks.budget.exhausted())
    return;                                     // reported when it ran out
  const bool cycle = std::find(chain.begin(), chain.end(), definition) != chain.end();
  // With 64 definitions in the chain, a 65th is refused even when it is not a repeat.
  if (cycle || chain.size() >= kMaxDepth)
  {
    OdString name = definition->getStringLinkageText(1);
    odDgSharedCellWarning(definition, draw,
                          OdString(cycle ? "shared cell definition contains itself, not expanded again: "
                                         : "shared cell definitions nested too deeply, not expanded: ") +
                              name);
    return;
  }
  chain.push_back(definition);
  m_entered = true;
}

OdDgSharedCellWalk::~OdDgSharedCellWalk()
{
  // A refused walk pushed nothing; popping here regardless would remove the entry of the walk
  // around it.
  if (m_entered)
    t_walks.chain.pop_back();
}

bool OdDgSharedCellWalk::spend() const
{
  if (!m_entered)
    return false;
  // An entered walk has its own entry in the chain, so front() below has an element to name.
  OdDgExpansionBudget& budget = t_walks.budget;
  if (budget.spend())
    return true;
  // Named after the definition the top-level call was drawing.
  if (budget.takeReport())
    odDgSharedCellWarning(m_definition, m_draw,
                          OdString(("shared cell expands past its budget of " + std::to_string(budget.limit()) +
                                    " elements, the rest left out: ")
                                       .c_str()) +
                              t_walks.chain.front()->getStringLinkageText(1));
  return false;
}

std::size_t OdDgSharedCellWalk::depth() { return t_walks.chain.size(); }

void OdDgSharedCellWalk::setMaxExpansion(std::size_t elements)
{
  // Inside a walk the budget being spent stays as it is; the next
  // top-level call starts with the new one.
  t_walks.budget.setLimit(std::max<std::size_t>(elements, 1));
}

std::size_t OdDgSharedCellWalk::maxExpansion() { return t_walks.budget.limit(); }

void odDgSharedCellWarning(const OdDgElement* element, const OdGiCommonDraw* draw, const OdString& message)
{
  // A draw without a context falls through to the database; with neither, the message is dropped.
  if (draw && draw->context())
  {
    draw->context()->reportWarning(message);
    return;
  }
  if (element && element->database())
    element->database()->warning(message);
}
