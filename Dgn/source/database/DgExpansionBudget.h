// The work one top-level call may do in a walk that multiplies it: nested
// shared cells, line-style compounds. A nesting depth alone does not bound
// such a walk, as each level may name the next many times over (a file of
// a hundred records can ask for 2^64 elements); past the budget the walk
// adds nothing more, and the first refusal is the one that is reported.
#pragma once

#include <cstddef>

class OdDgExpansionBudget
{
public:
  explicit OdDgExpansionBudget(std::size_t limit) : m_limit(limit), m_left(limit) {}

  // A new top-level call starts with the whole budget.
  void reset()
  {
    m_left = m_limit;
    m_refused = false;
    m_reported = false;
  }
  // False, from then on, once `units` more would go past the budget.
  bool spend(std::size_t units = 1)
  {
    if (m_refused || units > m_left)
    {
      m_refused = true;
      return false;
    }
    m_left -= units;
    return true;
  }
  bool exhausted() const { return m_refused; }
  // True once per top-level call, after the first refusal: the caller
  // reports it then and stays silent about the ones that follow.
  bool takeReport()
  {
    if (!m_refused || m_reported)
      return false;
    m_reported = true;
    return true;
  }
  std::size_t limit() const { return m_limit; }
  // The budget the next reset() starts with; what is left now is kept.
  void setLimit(std::size_t limit) { m_limit = limit; }
  std::size_t spent() const { return m_limit > m_left ? m_limit - m_left : 0; }

private:
  std::size_t m_limit;
  std::size_t m_left;
  bool m_refused = false;
  bool m_reported = false;
};
