// The text of expression items: each item writes its operands' texts and
// fixed separators. No parentheses are added for precedence; they appear
// only where the tree holds a group. An operator missing an operand it
// needs, or holding a code outside its list, writes an empty text.
#include "variables/DgExpressionItems.h"

#include <cstddef>

#include "OdError.h"

namespace
{
// Shared operands are written once per parent, so a small graph can stand
// for a huge text, and a chain built in memory can be deeper than the
// stack: one top-level call writes at most this many items this deep, and
// fails beyond.
constexpr unsigned kMaxTextDepth = 1000;
constexpr std::size_t kMaxTextItems = 1u << 20;
thread_local unsigned t_depth = 0;
thread_local std::size_t t_items = 0;

OdString text(const OdDgExpressionItemPtr& item)
{
  if (t_depth == 0)
    t_items = 0;
  if (t_depth >= kMaxTextDepth || ++t_items > kMaxTextItems)
    throw OdError(eInvalidInput);
  struct Level
  {
    Level() { ++t_depth; }
    ~Level() { --t_depth; }
  } level;
  return item->toString();
}

OdString formatted(const wchar_t* format, double value)
{
  OdString text;
  text.format(format, value);
  return text;
}

// Left text, infix, right text; empty unless both operands are set and the
// infix is known.
OdString infix(const OdDgExpressionItem& item, const char* op)
{
  OdDgExpressionItemPtr left = item.getOperand(0);
  OdDgExpressionItemPtr right = item.getOperand(1);
  if (!op || !*op || left.isNull() || right.isNull())
    return OdString();
  return text(left) + OdString(op) + text(right);
}

const char* itemInfix(OdUInt32 code)
{
  switch (code)
  {
#define DG_EXPRESSION_ITEM(Code, Class, Operands, Infix)                                                      \
  case Code:                                                                                                  \
    return Infix;
#include "variables/DgExpressionItemKinds.def"
#undef DG_EXPRESSION_ITEM
  default:
    return nullptr;
  }
}

const char* functionName(OdUInt32 code)
{
  switch (code)
  {
#define DG_EXPRESSION_FUNCTION(Code, Name, Operands)                                                          \
  case Code:                                                                                                  \
    return Name;
#include "variables/DgExpressionFunctions.def"
#undef DG_EXPRESSION_FUNCTION
  default:
    return nullptr;
  }
}

int functionOperands(OdUInt32 code)
{
  switch (code)
  {
#define DG_EXPRESSION_FUNCTION(Code, Name, Operands)                                                          \
  case Code:                                                                                                  \
    return Operands;
#include "variables/DgExpressionFunctions.def"
#undef DG_EXPRESSION_FUNCTION
  default:
    return 0;
  }
}
} // namespace

OdString OdDgConstantValue::toString() const
{
  switch (m_value.getType())
  {
  case OdDgExpressionConstValueVariant::kScalar:
    return formatted(L"%f", m_value.getDoubleValue());
  case OdDgExpressionConstValueVariant::kDistance:
    return formatted(L"[%f]", m_value.getDoubleValue());
  case OdDgExpressionConstValueVariant::kAngle:
    return formatted(L"<%f>", m_value.getDoubleValue());
  case OdDgExpressionConstValueVariant::kArea:
    return formatted(L"[[%f]]", m_value.getDoubleValue());
  case OdDgExpressionConstValueVariant::kInteger:
  {
    OdString text;
    text.format(L"%d", m_value.getIntValue());
    return text;
  }
  case OdDgExpressionConstValueVariant::kString:
    return m_value.getStringValue();
  default:
    return OdString();
  }
}

OdString OdDgVariableIdValue::toString() const
{
  return m_id.isNull() ? OdString() : getVariableNameById(m_id);
}

OdString OdDgArithmeticOperator::toString() const
{
  return isArithmeticCode(m_type) ? infix(*this, itemInfix(m_type)) : OdString();
}

OdString OdDgLogicalOperator::toString() const
{
  if (m_type == kLogicalNot)
  {
    // A "not" has one operand; a right one set as well is a broken item.
    if (m_operands[0].isNull() || !m_operands[1].isNull())
      return OdString();
    return OdString("!") + text(m_operands[0]);
  }
  return (m_type == kLogicalAnd || m_type == kLogicalOr) ? infix(*this, itemInfix(m_type)) : OdString();
}

OdString OdDgCompareOperator::toString() const
{
  static const char* const ops[] = {" > ", " < ", " >= ", " <= "};
  if (m_operator < kGreater || m_operator > kLessOrEqual)
    return OdString();
  return infix(*this, ops[m_operator - kGreater]);
}

OdString OdDgEqualOrNotOperator::toString() const
{
  if (m_operator != kEqual && m_operator != kNotEqual)
    return OdString();
  return infix(*this, m_operator == kEqual ? " == " : " != ");
}

OdString OdDgGroupOperator::toString() const
{
  return m_operands[0].isNull() ? OdString() : OdString("( ") + text(m_operands[0]) + OdString(" )");
}

OdString OdDgNegativeOperator::toString() const
{
  return m_operands[0].isNull() ? OdString() : OdString("- ") + text(m_operands[0]);
}

OdString OdDgConditionOperator::toString() const
{
  if (m_operands[0].isNull() || m_operands[1].isNull() || m_operands[2].isNull())
    return OdString();
  return text(m_operands[0]) + OdString(" ? ") + text(m_operands[1]) + OdString(" : ") + text(m_operands[2]);
}

OdString OdDgSpecialConstant::toString() const
{
  static const char* const names[] = {"Pi", "E", "Sqrt2", "true", "false", "Sqrt1_2", "Ln2", "Ln10", "Log2E", "Log10E"};
  return m_constant < sizeof names / sizeof names[0] ? OdString(names[m_constant]) : OdString();
}

OdString OdDgFunctionOperator::toString() const
{
  const OdUInt32 n = m_operands.size();
  for (const OdDgExpressionItemPtr& op : m_operands)
    if (op.isNull())
      return OdString();
  const char* name = functionName(m_function);
  const int arity = name ? functionOperands(m_function) : 0;
  // A call fits its name by its operand count: the one-operand functions
  // with one, round also with two, limit with three, max and min with any
  // count but one.
  const bool fits = (n == 1 && arity != 3 && arity != -2) || (n == 2 && arity == -12) || (n == 3 && arity == 3) ||
                    (n != 1 && arity == -2);
  if (!name || !fits)
    return OdString();
  OdString call(name);
  for (OdUInt32 i = 0; i < n; ++i)
  {
    if (i)
      call += OdString(",");
    call += text(m_operands[i]);
  }
  return call + OdString(")");
}
