// Small builders of expression trees for the tests, and a lookup that
// answers from a table of named ids.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "module/DgModule.h"
#include "variables/DgExpressionItems.h"
#include "OdAnsiString.h"

namespace exprtest
{
using dbtest::codeOf;

// The temporary OdAnsiString dies at the end of the statement, so its characters are copied into a
// std::string first.
inline std::string narrow(const OdString& s) { return std::string(OdAnsiString(s).c_str()); }

// The cast is unchecked, here and in the builders below; it relies on the factory returning the
// class that belongs to the code.
inline OdDgExpressionItemPtr name(const char* n)
{
  OdDgExpressionItemPtr item = createExpressionItem(OdDgExpressionItem::kVariableByName);
  static_cast<OdDgVariableValue*>(item.get())->setVariableName(OdString(n));
  return item;
}

inline OdDgExpressionItemPtr integer(OdInt32 v)
{
  OdDgExpressionItemPtr item = createExpressionItem(OdDgExpressionItem::kConstant);
  static_cast<OdDgConstantValue*>(item.get())->setValue(OdDgExpressionConstValueVariant(v));
  return item;
}

// The type travels with the number, so the same 2.5 can be a distance, an angle or an area.
inline OdDgExpressionItemPtr real(OdUInt32 type, double v)
{
  OdDgExpressionItemPtr item = createExpressionItem(OdDgExpressionItem::kConstant);
  static_cast<OdDgConstantValue*>(item.get())->setValue(OdDgExpressionConstValueVariant(type, v));
  return item;
}

// The code is passed on without a check, which lets the tests build constants that have no name,
// such as 10 and 11.
inline OdDgExpressionItemPtr special(OdUInt32 code)
{
  OdDgExpressionItemPtr item = createExpressionItem(OdDgExpressionItem::kSpecialConstant);
  static_cast<OdDgSpecialConstant*>(item.get())->setConstant(code);
  return item;
}

// An item of `code` with its operands set at 0, 1, ... (nulls stay unset).
inline OdDgExpressionItemPtr op(OdUInt32 code, std::initializer_list<OdDgExpressionItemPtr> operands)
{
  OdDgExpressionItemPtr item = createExpressionItem(code);
  OdUInt32 i = 0;
  for (const OdDgExpressionItemPtr& o : operands)
  {
    if (o.get())
      item->setOperand(i, o.get());
    // The index advances past a null too, so {nullptr, b} leaves position 0 empty and puts b at 1.
    // That holds for fixed positions; in a function or proxy, index 1 of an empty array appends b
    // at 0.
    ++i;
  }
  return item;
}

// Here code selects the function, not the kind of item, which is fixed to kFunction.
inline OdDgExpressionItemPtr function(OdUInt32 code, std::initializer_list<OdDgExpressionItemPtr> operands)
{
  OdDgExpressionItemPtr item = op(OdDgExpressionItem::kFunction, operands);
  static_cast<OdDgFunctionOperator*>(item.get())->setFunction(code);
  return item;
}

// Element ids need stubs; the lookup owns a few, named.
class TableLookup : public OdDgExpressionVariableLookup
{
public:
  // Call this at most eight times per lookup, as each call uses up one stub. Adding a name twice
  // makes variableByName return the later id, while both ids keep their name.
  OdDgElementId add(const char* n, bool itemTypeBased = false, OdDgVariableValueVariant value = {})
  {
    OdDgElementId id = OdDgElementId(&m_stubs[m_next++]);
    m_byName[n] = id;
    m_names.emplace_back(id, n);
    if (itemTypeBased)
      m_values.emplace_back(id, value);
    return id;
  }
  // An unknown name gives a null id, not an error.
  OdDgElementId variableByName(const OdString& n) const override
  {
    auto at = m_byName.find(narrow(n));
    return at == m_byName.end() ? OdDgElementId() : at->second;
  }
  OdString nameOfVariable(const OdDgElementId& id) const override
  {
    for (const auto& e : m_names)
      if (e.first == id)
        return OdString(e.second.c_str());
    return OdString();
  }
  // On false the caller's value is left untouched.
  bool itemTypeBasedValue(const OdDgElementId& id, OdDgVariableValueVariant& value) const override
  {
    for (const auto& e : m_values)
      if (e.first == id)
      {
        value = e.second;
        return true;
      }
    return false;
  }

private:
  // The ids wrap the addresses of these stubs, so they are distinct, but must not be used after
  // the lookup is gone.
  OdDgElementStub m_stubs[8];
  int m_next = 0;
  std::map<std::string, OdDgElementId> m_byName;
  std::vector<std::pair<OdDgElementId, std::string>> m_names;
  // Holds just the ids added as item type based; being absent here is what marks a variable as an
  // ordinary one.
  std::vector<std::pair<OdDgElementId, OdDgVariableValueVariant>> m_values;
};
} // namespace exprtest
