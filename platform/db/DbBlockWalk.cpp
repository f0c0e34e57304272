#include "DbBlockWalk.h"

#include <algorithm>
#include <vector>

#include "OdDbDatabase.h"

namespace
{
struct WalkState
{
  std::vector<const OdDbStub*> open;
  OdUInt64 visits = 0;
  OdUInt64 budget = kDbBlockWalkBudget;
  bool spent = false;
  OdDbDatabase* db = nullptr;         // of the outermost walk's block
};

// Walks of one thread nest; threads walk apart.
WalkState& walkState()
{
  thread_local WalkState state;
  return state;
}
} // namespace

DbBlockWalk::DbBlockWalk(const OdDbObjectId& blockId)
{
  WalkState& s = walkState();
  if (s.open.empty())
  {
    // A drawing that ran out once would run out again: its later walks
    // stop at once instead of spending a budget each.
    s.db = blockId.database();
    s.visits = 0;
    s.budget = budgetOf(s.db);
    s.spent = s.db && s.db->m_blockExpansionCut;
  }
  const OdDbStub* block = blockId.stub();
  if (!block)
    m_outcome = kNoBlock;
  else if (std::find(s.open.begin(), s.open.end(), block) != s.open.end())
    m_outcome = kCycle;
  else if (s.spent)
    m_outcome = kBudgetSpent;
  else if (int(s.open.size()) >= kDbBlockWalkMaxDepth)
    m_outcome = kTooDeep;
  else
  {
    s.open.push_back(block);
    m_outcome = kEntered;
  }
}

DbBlockWalk::~DbBlockWalk()
{
  if (m_outcome == kEntered)
    walkState().open.pop_back();
}

bool DbBlockWalk::visit()
{
  WalkState& s = walkState();
  if (s.spent)
    return false;
  if (++s.visits > s.budget)
  {
    s.spent = true;
    if (s.db)
      s.db->m_blockExpansionCut = true;
    return false;
  }
  return true;
}

bool DbBlockWalk::budgetSpent()
{
  return walkState().spent;
}

OdUInt64 DbBlockWalk::budgetOf(const OdDbDatabase* db)
{
  return kDbBlockWalkBudget + (db ? kDbBlockWalkBudgetPerObject * OdUInt64(db->numObjects()) : 0);
}
