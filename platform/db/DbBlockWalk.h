// The one guard of every walk that follows block references into block
// definitions: drawing, extents, copies and the converter's own lists.
//
// Such walks nest on one thread (a drawing asks for extents, extents of a
// reference ask for those of the references inside), so they share one
// record per thread of the definitions being walked. A definition met again
// while it is being walked is a reference cycle (a block holding itself,
// directly or through others, or a dimension whose block holds the
// dimension) and is not walked again; nor is one nested deeper than any
// real drawing nests its blocks.
//
// Cycles are not the only danger: ten blocks each placing the next ten
// times are a billion entities from a few kilobytes. The outermost walk
// (the first guard made while no definition is being walked) therefore
// carries a budget of entity visits, shared by every walk nested in it:
// each entity a walk takes out of a definition is one visit, and once the
// budget is spent no walk of that top-level call enters another definition
// or goes on visiting. The drawing is then marked as cut
// (OdDbDatabase::blockExpansionCut): its later top-level walks stop at
// once, so that many top-level calls cannot each spend a budget.
#pragma once

#include "OdDbObjectId.h"
#include "OdPlatformTypes.h"

class OdDbDatabase;

// Entities visited inside block definitions during one top-level call
// (drawing and the extents asked for while drawing together). The real
// drawing that expands most of those we know, one of dynamic blocks, visits
// about 200,000; ten times that still ends in a few seconds.
constexpr OdUInt64 kDbBlockWalkBudget = 2000000;
// A large drawing visits its own entities too (those of its model space, and
// each reference's block once more for its extents), so each object of the
// drawing adds to the budget: a million-entity drawing is drawn whole, while
// a few kilobytes that multiply into millions are still cut. Growth by
// nesting is what is bounded, not a drawing's own size.
constexpr OdUInt64 kDbBlockWalkBudgetPerObject = 64;
// Definitions nested inside one another, at most.
constexpr int kDbBlockWalkMaxDepth = 64;

class DbBlockWalk
{
public:
  enum Outcome
  {
    kEntered,      // the walker may walk the definition
    kNoBlock,      // a null id
    kCycle,        // the definition is being walked already
    kTooDeep,      // nested deeper than kDbBlockWalkMaxDepth
    kBudgetSpent   // the top-level call has visited all it may
  };

  explicit DbBlockWalk(const OdDbObjectId& blockId);
  ~DbBlockWalk();
  DbBlockWalk(const DbBlockWalk&) = delete;
  DbBlockWalk& operator=(const DbBlockWalk&) = delete;

  bool entered() const { return m_outcome == kEntered; }
  Outcome outcome() const { return m_outcome; }

  // One entity taken out of the definition; false once the budget of the
  // top-level call is spent (then nothing more is to be visited).
  bool visit();

  // Whether the budget of the current top-level call ran out. Stays set
  // after that call ends, until the next top-level call begins.
  static bool budgetSpent();

  // The visits one top-level call may make in the drawing.
  static OdUInt64 budgetOf(const OdDbDatabase* db);

private:
  Outcome m_outcome = kNoBlock;
};
