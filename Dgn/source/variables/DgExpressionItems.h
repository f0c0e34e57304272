// Expression trees of parametric variables: counted items (constants,
// named constants, references to variables by name or id, operators,
// functions and a proxy for kinds without a class) under one named holder,
// OdDgExpressionVariable. Items hold their operands strongly; one item may
// be the operand of several parents, but never of itself or of an item
// below it, so every tree is finite. The kinds and their codes are listed
// once in DgExpressionItemKinds.def; their text is DgExpressionText.cpp and
// their stored form DgExpressionBytes.cpp.
#pragma once

#include <map>

#include "database/DgElementId.h"
#include "variables/DgTypedVariableValue.h"
#include "OdArray.h"
#include "OdBinaryData.h"
#include "OdRxObject.h"
#include "OdString.h"

// The value of a constant item; its type codes differ from those of the
// variables' values (OdDgExpressionItem::valueTypeOfConstant maps them).
class OdDgExpressionConstValueVariant
{
public:
  enum Type
  {
    kScalar = 5,
    kDistance = 6,
    kAngle = 7,
    kInteger = 8,
    kArea = 30,
    kString = 33
  };

  OdDgExpressionConstValueVariant() = default;
  explicit OdDgExpressionConstValueVariant(OdInt32 value) : m_integer(value) {}
  OdDgExpressionConstValueVariant(OdUInt32 type, double value) : m_type(type), m_real(value) {}
  virtual ~OdDgExpressionConstValueVariant() = default;

  OdUInt32 getType() const { return m_type; }
  OdInt32 getIntValue() const { return m_integer; }
  void setIntValue(OdInt32 value)
  {
    m_type = kInteger;
    m_integer = value;
  }
  double getDoubleValue() const { return m_real; }
  void setDoubleValue(OdUInt32 type, double value)
  {
    m_type = type;
    m_real = value;
  }
  OdString getStringValue() const { return m_string; }
  void setStringValue(const OdString& text)
  {
    m_type = kString;
    m_string = text;
  }

private:
  OdUInt32 m_type = kInteger;
  OdInt32 m_integer = 0;
  double m_real = 0.0;
  OdString m_string;
};

// The values an expression is evaluated against, by variable.
typedef OdDgElementIdMap<OdDgVariableValueVariant> OdDgVariableValuesMap;

class OdDgExpressionItem;
typedef OdSmartPtr<OdDgExpressionItem> OdDgExpressionItemPtr;

class OdDgExpressionItem : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgExpressionItem);

public:
  enum ItemType
  {
    kConstant = 1,
    kVariableByName = 2,
    kAddition = 3,
    kSubtraction = 4,
    kMultiplication = 5,
    kDivision = 6,
    kPower = 7,
    kGroup = 8,
    kNegative = 9,
    kFunction = 10,
    kSpecialConstant = 11,
    kCondition = 12,
    kLogicalAnd = 13,
    kLogicalOr = 14,
    kLogicalNot = 15,
    kEqualOrNot = 16,
    kCompare = 17,
    kRemainder = 18,
    kVariableById = 255
  };

  virtual OdUInt32 getType() const = 0;
  // The payload of the stored form; DgExpressionBytes.cpp.
  virtual OdBinaryData getData() const;
  virtual void setData(const OdBinaryData& data);
  virtual OdUInt32 getOperandCount() const = 0;
  // Null for an index out of range or an unset operand.
  virtual OdDgExpressionItemPtr getOperand(OdUInt32 index) const = 0;
  // An index outside the item's positions is ignored. The item itself, or
  // one whose operands reach this item, is refused with
  // OdError(eInvalidInput) and nothing changes: it would close a cycle.
  void setOperand(OdUInt32 index, OdDgExpressionItem* item);
  virtual OdString toString() const = 0;
  // Fills `result` and answers true when the item has a value. Here: false,
  // "cannot evaluate"; the evaluator gives each kind its rule.
  virtual bool evaluate(OdDgVariableValuesMap values, OdDgVariableValueVariant& result) const;

  // True when `item` is this item or lies below it (operands, their
  // operands, ...). Shared operands are visited once.
  bool reaches(const OdDgExpressionItem* item) const;

protected:
  // Sets without the cycle test: for setOperand, and for the reader of the
  // stored form, whose items are new and so cannot close a cycle.
  virtual void putOperand(OdUInt32 index, OdDgExpressionItem* item) = 0;
  friend struct OdDgExpressionRecordReader;
};

// Fixed operand positions: an index outside them reads null and is ignored
// when set.
template <unsigned N>
class OdDgExpressionItemWithOperands : public OdDgExpressionItem
{
public:
  OdUInt32 getOperandCount() const override { return N; }
  OdDgExpressionItemPtr getOperand(OdUInt32 index) const override
  {
    return index < N ? m_operands[index] : OdDgExpressionItemPtr();
  }

protected:
  void putOperand(OdUInt32 index, OdDgExpressionItem* item) override
  {
    if (index < N && m_operands[index].get() != item)
      m_operands[index] = item;
  }
  OdDgExpressionItemPtr m_operands[N];
};

// An array of operands of any length: setting at or past the end appends.
class OdDgExpressionItemWithOperandArray : public OdDgExpressionItem
{
public:
  OdUInt32 getOperandCount() const override { return m_operands.size(); }
  OdDgExpressionItemPtr getOperand(OdUInt32 index) const override
  {
    return index < m_operands.size() ? m_operands[index] : OdDgExpressionItemPtr();
  }
  // Appends; refused like setOperand.
  void addOperand(OdDgExpressionItem* item) { setOperand(m_operands.size(), item); }
  // Later operands move down by one; an index out of range changes nothing.
  void removeOperand(OdUInt32 index)
  {
    if (index < m_operands.size())
      m_operands.removeAt(index);
  }

protected:
  void putOperand(OdUInt32 index, OdDgExpressionItem* item) override;
  OdArray<OdDgExpressionItemPtr> m_operands;
};

// Operators that carry the payload of older data through a read and a
// write without interpreting it.
class OdDgExpressionPayload
{
protected:
  OdBinaryData m_payload;
};

class OdDgConstantValue : public OdDgExpressionItemWithOperands<0>
{
  RX_DECLARE_MEMBERS(OdDgConstantValue);

public:
  OdUInt32 getType() const override { return kConstant; }
  OdBinaryData getData() const override;
  void setData(const OdBinaryData& data) override;
  OdString toString() const override;
  bool evaluate(OdDgVariableValuesMap values, OdDgVariableValueVariant& result) const override;
  OdDgExpressionConstValueVariant getValue() const { return m_value; }
  void setValue(const OdDgExpressionConstValueVariant& value) { m_value = value; }

private:
  OdDgExpressionConstValueVariant m_value;
};

class OdDgVariableValue : public OdDgExpressionItemWithOperands<0>
{
  RX_DECLARE_MEMBERS(OdDgVariableValue);

public:
  OdUInt32 getType() const override { return kVariableByName; }
  OdBinaryData getData() const override;
  void setData(const OdBinaryData& data) override;
  OdString toString() const override { return m_name; }
  bool evaluate(OdDgVariableValuesMap values, OdDgVariableValueVariant& result) const override;
  OdString getVariableName() const { return m_name; }
  void setVariableName(const OdString& name) { m_name = name; }

private:
  OdString m_name;
};

// A reference by element id lives in memory only: it is stored by the
// variable's name, and so reads back as a reference by name.
class OdDgVariableIdValue : public OdDgExpressionItemWithOperands<0>
{
  RX_DECLARE_MEMBERS(OdDgVariableIdValue);

public:
  OdUInt32 getType() const override { return kVariableById; }
  OdBinaryData getData() const override;
  // OdError(eNotImplementedYet): a stored form names no id.
  void setData(const OdBinaryData& data) override;
  OdString toString() const override;
  bool evaluate(OdDgVariableValuesMap values, OdDgVariableValueVariant& result) const override;
  OdDgElementId getVariableId() const { return m_id; }
  void setVariableId(const OdDgElementId& id) { m_id = id; }

private:
  OdDgElementId m_id;
};

// Codes 3 to 7 and 18. setType changes the code only while it is one of
// those: a code set outside them sticks.
class OdDgArithmeticOperator : public OdDgExpressionItemWithOperands<2>, public OdDgExpressionPayload
{
  RX_DECLARE_MEMBERS(OdDgArithmeticOperator);

public:
  OdUInt32 getType() const override { return m_type; }
  OdBinaryData getData() const override { return m_payload; }
  void setData(const OdBinaryData& data) override { m_payload = data; }
  OdString toString() const override;
  bool evaluate(OdDgVariableValuesMap values, OdDgVariableValueVariant& result) const override;
  void setType(OdUInt32 code);
  static bool isArithmeticCode(OdUInt32 code) { return (code >= kAddition && code <= kPower) || code == kRemainder; }

private:
  OdUInt32 m_type = kAddition;
};

class OdDgGroupOperator : public OdDgExpressionItemWithOperands<1>, public OdDgExpressionPayload
{
  RX_DECLARE_MEMBERS(OdDgGroupOperator);

public:
  OdUInt32 getType() const override { return kGroup; }
  OdBinaryData getData() const override { return m_payload; }
  void setData(const OdBinaryData& data) override { m_payload = data; }
  OdString toString() const override;
  bool evaluate(OdDgVariableValuesMap values, OdDgVariableValueVariant& result) const override;
};

class OdDgNegativeOperator : public OdDgExpressionItemWithOperands<1>, public OdDgExpressionPayload
{
  RX_DECLARE_MEMBERS(OdDgNegativeOperator);

public:
  OdUInt32 getType() const override { return kNegative; }
  OdBinaryData getData() const override { return m_payload; }
  void setData(const OdBinaryData& data) override { m_payload = data; }
  OdString toString() const override;
  bool evaluate(OdDgVariableValuesMap values, OdDgVariableValueVariant& result) const override;
};

// The function codes are those of DgExpressionFunctions.def.
class OdDgFunctionOperator : public OdDgExpressionItemWithOperandArray
{
  RX_DECLARE_MEMBERS(OdDgFunctionOperator);

public:
  OdUInt32 getType() const override { return kFunction; }
  OdBinaryData getData() const override;
  void setData(const OdBinaryData& data) override;
  OdString toString() const override;
  bool evaluate(OdDgVariableValuesMap values, OdDgVariableValueVariant& result) const override;
  OdUInt32 getFunction() const { return m_function; }
  void setFunction(OdUInt32 code) { m_function = code; }

private:
  OdUInt32 m_function = 0;
};

// Named constants: 0 Pi, 1 E, 2 Sqrt2, 3 true, 4 false, 5 Sqrt1_2, 6 Ln2,
// 7 Ln10, 8 Log2E, 9 Log10E.
class OdDgSpecialConstant : public OdDgExpressionItemWithOperands<0>
{
  RX_DECLARE_MEMBERS(OdDgSpecialConstant);

public:
  enum
  {
    kPi = 0,
    kTrue = 3,
    kFalse = 4
  };
  OdUInt32 getType() const override { return kSpecialConstant; }
  OdBinaryData getData() const override;
  // OdError_InvalidIndex for an empty payload.
  void setData(const OdBinaryData& data) override;
  OdString toString() const override;
  bool evaluate(OdDgVariableValuesMap values, OdDgVariableValueVariant& result) const override;
  OdUInt32 getConstant() const { return m_constant; }
  void setConstant(OdUInt32 code) { m_constant = code; }

private:
  OdUInt32 m_constant = kPi;
};

// Operand 0 the condition, 1 the item used when it holds, 2 the other.
class OdDgConditionOperator : public OdDgExpressionItemWithOperands<3>
{
  RX_DECLARE_MEMBERS(OdDgConditionOperator);

public:
  OdUInt32 getType() const override { return kCondition; }
  OdString toString() const override;
  bool evaluate(OdDgVariableValuesMap values, OdDgVariableValueVariant& result) const override;
  OdDgExpressionItemPtr getCondition() const { return getOperand(0); }
  void setCondition(OdDgExpressionItem* item) { setOperand(0, item); }
  OdDgExpressionItemPtr getTrueItem() const { return getOperand(1); }
  void setTrueItem(OdDgExpressionItem* item) { setOperand(1, item); }
  OdDgExpressionItemPtr getFalseItem() const { return getOperand(2); }
  void setFalseItem(OdDgExpressionItem* item) { setOperand(2, item); }
};

// Codes 13 (and), 14 (or) and 15 (not, one operand: the left). Both
// positions stay settable whatever the code; the text tells a "not" with a
// right operand as broken.
class OdDgLogicalOperator : public OdDgExpressionItemWithOperands<2>, public OdDgExpressionPayload
{
  RX_DECLARE_MEMBERS(OdDgLogicalOperator);

public:
  OdUInt32 getType() const override { return m_type; }
  OdBinaryData getData() const override { return m_payload; }
  void setData(const OdBinaryData& data) override { m_payload = data; }
  OdUInt32 getOperandCount() const override { return m_type == kLogicalNot ? 1 : 2; }
  OdString toString() const override;
  bool evaluate(OdDgVariableValuesMap values, OdDgVariableValueVariant& result) const override;
  void setType(OdUInt32 code);
  static bool isLogicalCode(OdUInt32 code) { return code >= kLogicalAnd && code <= kLogicalNot; }

private:
  OdUInt32 m_type = kLogicalAnd;
};

// Operators 25 (equal) and 26 (not equal).
class OdDgEqualOrNotOperator : public OdDgExpressionItemWithOperands<2>
{
  RX_DECLARE_MEMBERS(OdDgEqualOrNotOperator);

public:
  enum
  {
    kEqual = 25,
    kNotEqual = 26
  };
  OdUInt32 getType() const override { return kEqualOrNot; }
  OdBinaryData getData() const override;
  void setData(const OdBinaryData& data) override;
  OdString toString() const override;
  bool evaluate(OdDgVariableValuesMap values, OdDgVariableValueVariant& result) const override;
  OdUInt32 getOperator() const { return m_operator; }
  void setOperator(OdUInt32 code) { m_operator = code; }

private:
  OdUInt32 m_operator = kEqual;
};

// Operators 21 (greater), 22 (less), 23 (greater or equal), 24 (less or
// equal).
class OdDgCompareOperator : public OdDgExpressionItemWithOperands<2>
{
  RX_DECLARE_MEMBERS(OdDgCompareOperator);

public:
  enum
  {
    kGreater = 21,
    kLess = 22,
    kGreaterOrEqual = 23,
    kLessOrEqual = 24
  };
  OdUInt32 getType() const override { return kCompare; }
  OdBinaryData getData() const override;
  void setData(const OdBinaryData& data) override;
  OdString toString() const override;
  bool evaluate(OdDgVariableValuesMap values, OdDgVariableValueVariant& result) const override;
  OdUInt32 getOperator() const { return m_operator; }
  void setOperator(OdUInt32 code) { m_operator = code; }

private:
  OdUInt32 m_operator = kGreater;
};

// An item of a kind without a class: its code, payload and operands are
// kept so that it survives a read and a write. Its text is empty.
class OdDgProxyExpressionItem : public OdDgExpressionItemWithOperandArray, public OdDgExpressionPayload
{
  RX_DECLARE_MEMBERS(OdDgProxyExpressionItem);

public:
  OdUInt32 getType() const override { return m_type; }
  OdBinaryData getData() const override { return m_payload; }
  void setData(const OdBinaryData& data) override { m_payload = data; }
  OdString toString() const override { return OdString(); }
  void setType(OdUInt32 code) { m_type = code; }

private:
  OdUInt32 m_type = 0;
};

// How the walks of an expression see the variables it names; the variables
// list answers for its own variables. A null id is "no such variable".
class OdDgExpressionVariableLookup
{
public:
  virtual ~OdDgExpressionVariableLookup() = default;
  // The variable of that name (exact, case-sensitive), or null.
  virtual OdDgElementId variableByName(const OdString& name) const = 0;
  // The name of the variable of that id; empty when the id is no variable.
  virtual OdString nameOfVariable(const OdDgElementId& id) const = 0;
  // The current value of an item-type-based variable; false when the id is
  // none.
  virtual bool itemTypeBasedValue(const OdDgElementId& id, OdDgVariableValueVariant& value) const = 0;
};

// A named expression: a name and the root of its tree (may be null).
class OdDgExpressionVariable : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgExpressionVariable);

public:
  // The stored form of name and tree; DgExpressionBytes.cpp.
  OdBinaryData getData() const;
  void setData(const OdBinaryData& data);
  OdString getName() const { return m_name; }
  void setName(const OdString& name) { m_name = name; }
  OdString toString() const { return m_root.isNull() ? OdString() : m_root->toString(); }
  OdDgExpressionItemPtr getRootItem() const { return m_root; }
  void setRootItem(OdDgExpressionItem* item)
  {
    if (m_root.get() != item)
      m_root = item;
  }
  // The root's value; false without a root.
  bool evaluate(OdDgVariableValuesMap values, OdDgVariableValueVariant& result) const;

  // The variables the tree refers to, appended to `ids` in the order of a
  // depth-first walk, each once (ids already there stay and are not
  // repeated); a reference found is not descended into.
  void getDependentVariables(const OdDgExpressionVariableLookup& lookup, OdArray<OdDgElementId>& ids) const;
  // Every reference to the variable becomes a constant of its own holding
  // `value`.
  void replaceVariableByValue(const OdDgExpressionVariableLookup& lookup, const OdDgElementId& variableId,
                              const OdDgVariableValueVariant& value);
  // Every reference to an item-type-based variable becomes a constant
  // holding that variable's current value.
  void replaceItemTypeBasedVariablesByValues(const OdDgExpressionVariableLookup& lookup);

  // The same walks through the variables list an id opens
  // (DgVariablesListOperations.cpp, where the list is). False and nothing
  // collected for a null list id; OdError_NotThatKindOfClass when the id
  // opens as something other than a variables list.
  bool getDependentVariables(const OdDgElementId& listId, OdArray<OdDgElementId>& ids) const;
  // References by name match the name the variable's id opens with.
  void replaceVariableByValue(const OdDgElementId& variableId, const OdDgVariableValueVariant& value);
  // A null list id finds no reference by name; references by id count
  // when they open as an item-type-based variable.
  void replaceItemTypeBasedVariablesByValues(const OdDgElementId& listId);

private:
  OdString m_name;
  OdDgExpressionItemPtr m_root;
};
typedef OdSmartPtr<OdDgExpressionVariable> OdDgExpressionVariablePtr;

// A new item of the kind of the code (DgExpressionItemKinds.def); a code of
// no kind gives a proxy item of that code.
OdDgExpressionItemPtr createExpressionItem(OdUInt32 code);
// A constant for a value: a boolean gives the named constant true or false,
// a real or an integer a constant of the matching constant type, a value
// of no type the default constant (integer 0).
OdDgExpressionItemPtr createConstantItem(const OdDgVariableValueVariant& value);
// True when the item refers to the variable: by id, or by a name equal to
// the variable's.
bool refersToVariable(const OdDgExpressionItem* item, const OdDgElementId& variableId,
                      const OdDgExpressionVariableLookup& lookup);
// The same, a name compared with the one the variable's id opens with.
bool refersToVariable(const OdDgExpressionItem* item, const OdDgElementId& variableId);
// The name of the variable an id opens, for the text and the stored form of
// references by id; empty for the null id and for an element that is no
// variable (DgVariableElements.cpp, where the variables are).
OdString getVariableNameById(const OdDgElementId& id);
