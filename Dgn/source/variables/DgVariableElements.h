// The variables of a model's variables list (element type 107): local
// variables (subtype 9) and variables bound to a property of the list's item
// type (subtype 10). Neither draws nor reaches the element stream: their
// content lives in X-attributes of the list, so each element keeps a plain
// record (the Impl classes) beside an empty element record.
//
// The records do no checking of their own. The element classes add what
// keeps the list consistent: they find their list through their owner id,
// mark it changed, check names and expressions against it and carry a
// variable's value into the other variables' expressions when its type
// changes or it is erased.
#pragma once

#include "elements/DgElement.h"
#include "variables/DgVariablesList.h"
#include "variables/DgExpressionItems.h"
#include "variables/DgTypedVariableValue.h"
#include "OdString.h"

// A value retyped to `type` as a variable's type change does it: the field
// of the new type is taken as it is (an integer 5 retyped to a scalar shows
// whatever the real field held); a code outside the known types leaves the
// value without type. Nothing changes when the value has that type already.
void odDgRetypeVariableValue(OdDgVariableValueVariant& value, OdInt32 type);

// An expression of its own, made from the stored form of `source`, so that
// a copy and its source never change each other's tree.
OdDgExpressionVariablePtr odDgCopyExpression(const OdDgExpressionVariable& source);

// The record of a local variable.
class OdDgLocalVariableImpl
{
public:
  OdString getName() const { return m_name; }
  // The name in its EC-encoded form: the element encodes it.
  void setName(const OdString& name) { m_name = name; }
  OdString getDisplayLabel() const { return m_displayLabel; }
  void setDisplayLabel(const OdString& label) { m_displayLabel = label; }
  OdString getUnitsName() const { return m_unitsName; }
  void setUnitsName(const OdString& name) { m_unitsName = name; }
  OdInt32 getType() const { return m_type; }
  // The value is retyped and the expression dropped when the new type is
  // not the value's; a type equal to the variable's own changes nothing.
  void setType(OdInt32 type);
  // Stored data may name a type outside the known codes; the name is kept
  // and shown while the type is none.
  OdString getTypeName() const { return m_typeName; }
  void setTypeName(const OdString& name) { m_typeName = name; }
  OdInt32 getDefinitionScope() const { return m_definitionScope; }
  void setDefinitionScope(OdInt32 scope) { m_definitionScope = scope; }
  bool isReadOnly() const { return m_readOnly; }
  void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
  bool isVisible() const { return m_visible; }
  void setVisible(bool visible) { m_visible = visible; }
  bool hasExpression() const { return !m_expression.isNull(); }
  OdDgExpressionVariablePtr getExpression() const { return m_expression; }
  // Shares the caller's expression (null for a plain value).
  bool setExpression(OdDgExpressionVariable* expression)
  {
    m_expression = expression;
    return true;
  }
  OdString getValueText() const { return m_valueText; }
  void setValueText(const OdString& text) { m_valueText = text; }
  OdDgVariableValueVariant getValue() const { return m_value; }
  // False, and nothing kept, for a value of another type than the
  // variable's.
  bool setValue(const OdDgVariableValueVariant& value);

  // Everything but the held list; the expression becomes a copy of its own
  // made from the source's stored form, and a source without expression
  // leaves this record's.
  void copyFrom(const OdDgLocalVariableImpl& source);

private:
  OdString m_name;
  OdString m_displayLabel;
  OdString m_typeName;
  OdString m_unitsName;
  OdInt32 m_type = OdDgVariableType::kNone;
  OdInt32 m_definitionScope = 0;
  bool m_readOnly = false;
  bool m_visible = true;
  OdDgExpressionVariablePtr m_expression;
  OdString m_valueText;
  OdDgVariableValueVariant m_value;
};

// The record of a variable bound to an item type property.
class OdDgItemTypeBasedVariableImpl
{
public:
  // The bound property's name.
  OdString getName() const { return m_name; }
  void setName(const OdString& name) { m_name = name; }
  OdInt32 getType() const { return m_type; }
  // The value conversion of the local record; the expression stays.
  void setType(OdInt32 type);
  // The bound property's units code (0 when it has none).
  OdInt32 getUnitsCode() const { return m_unitsCode; }
  void setUnitsCode(OdInt32 code) { m_unitsCode = code; }
  OdInt32 getDefinitionScope() const { return m_definitionScope; }
  void setDefinitionScope(OdInt32 scope) { m_definitionScope = scope; }
  bool isVisible() const { return m_visible; }
  void setVisible(bool visible) { m_visible = visible; }
  bool hasExpression() const { return !m_expression.isNull(); }
  OdDgExpressionVariablePtr getExpression() const { return m_expression; }
  bool setExpression(OdDgExpressionVariable* expression)
  {
    m_expression = expression;
    return true;
  }
  OdDgVariableValueVariant getValue() const { return m_value; }
  bool setValue(const OdDgVariableValueVariant& value);

  void copyFrom(const OdDgItemTypeBasedVariableImpl& source);

private:
  OdString m_name;
  OdInt32 m_type = OdDgVariableType::kNone;
  OdInt32 m_definitionScope = 0;
  OdInt32 m_unitsCode = 0;
  bool m_visible = true;
  OdDgExpressionVariablePtr m_expression;
  OdDgVariableValueVariant m_value;
};

// What both variable elements share: the list they are kept in and the
// list held open for write while they are.
class OdDgVariableElementBase
{
public:
  // The list of the element's owner id, opened; null for an element
  // without id or owner, or an owner that is no variables list.
  static OdDgVariablesListPtr owningList(const OdDgElement& element, bool openErased = false);

protected:
  // Held while the element is open for write, so that the list's changes
  // are recorded with the variable's. OdError_NotThatKindOfClass for an
  // owner that is no variables list.
  void takeHeldList(const OdDgElement& element);
  void dropHeldList() { m_heldList.release(); }
  // The list's write check and changed flag: the held list's, else the
  // list `self` belongs to (children change without being opened, and
  // whatever changes them changes their list); a variable outside a list
  // changes alone.
  void markList(const OdDgElement& self);

private:
  OdDgVariablesListPtr m_heldList;
};

class OdDgVariable : public OdDgElement, public OdDgVariableElementBase
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgVariable);

public:
  OdDgVariable();
  ~OdDgVariable() override;
  // Closed at the release that leaves only the system's references as soon
  // as it has an id, handle or not: its list keeps it by id.
  bool needsPinListing() const override { return !elementId().isNull(); }

  OdString getName() const { return m_record.getName(); }
  // Stores the EC-encoded name. False, nothing changed, when another
  // variable of the list has that name already.
  bool setName(const OdString& name);
  OdString getDisplayLabel() const { return m_record.getDisplayLabel(); }
  void setDisplayLabel(const OdString& label);
  OdString getUnitsName() const { return m_record.getUnitsName(); }
  void setUnitsName(const OdString& name);
  OdInt32 getType() const { return m_record.getType(); }
  // The other variables' expressions that name this one take its current
  // value as a constant first, as they cannot follow a value of another
  // type. A type equal to the current one changes nothing.
  void setType(OdInt32 type);
  OdInt32 getDefinitionScope() const { return m_record.getDefinitionScope(); }
  void setDefinitionScope(OdInt32 scope);
  bool isReadOnly() const { return m_record.isReadOnly(); }
  void setReadOnly(bool readOnly);
  bool isVisible() const { return m_record.isVisible(); }
  void setVisible(bool visible);
  bool hasExpression() const { return m_record.hasExpression(); }
  OdDgExpressionVariablePtr getExpression() const { return m_record.getExpression(); }
  // A null expression is always taken. Any other is refused (false,
  // nothing changed) outside a list; inside one the list's expression
  // check decides (OdDgVariablesList::checkExpression), and `expression`
  // then refers to the list's rewritten copy, which is what is stored.
  bool setExpression(OdDgExpressionVariablePtr& expression);
  OdDgVariableValueVariant getValue() const { return m_record.getValue(); }
  // False, nothing changed, while the variable has an expression or for a
  // value of another type.
  bool setValue(const OdDgVariableValueVariant& value);
  OdString getTypeName() const { return m_record.getTypeName(); }
  OdString getValueText() const { return m_record.getValueText(); }

  const OdDgLocalVariableImpl& record() const { return m_record; }
  // For the loading and list code that fills a variable without the
  // element's checks.
  OdDgLocalVariableImpl& record() { return m_record; }

  // A new variable of this class with a copy of this one's record, not in
  // any list. OdError(eNotInitializedYet) while the class is not
  // registered.
  OdSmartPtr<OdDgVariable> clone() const;
  // The element's copy, and the record with it: the record is no part of
  // the element bytes a copy goes by.
  void copyFrom(const OdRxObject* source) override;

  OdResult subOpen(OdDgOpenMode mode) override;
  OdResult subClose() override;
  OdResult subErase(bool erasing) override;

private:
  // The other variables' expressions that refer to this one hold its
  // current value instead.
  void replaceReferencesByValue() const;
  OdDgLocalVariableImpl m_record;
};
typedef OdSmartPtr<OdDgVariable> OdDgVariablePtr;

class OdDgItemTypeBasedVariable : public OdDgElement, public OdDgVariableElementBase
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgItemTypeBasedVariable);

public:
  OdDgItemTypeBasedVariable();
  ~OdDgItemTypeBasedVariable() override;
  // Closed at the release that leaves only the system's references as soon
  // as it has an id, handle or not: its list keeps it by id.
  bool needsPinListing() const override { return !elementId().isNull(); }

  // Name, type and units code come from the bound property when the list
  // makes the variable (through record()).
  OdString getName() const { return m_record.getName(); }
  OdInt32 getType() const { return m_record.getType(); }
  OdInt32 getUnitsCode() const { return m_record.getUnitsCode(); }
  OdInt32 getDefinitionScope() const { return m_record.getDefinitionScope(); }
  void setDefinitionScope(OdInt32 scope);
  bool isVisible() const { return m_record.isVisible(); }
  void setVisible(bool visible);
  bool hasExpression() const { return m_record.hasExpression(); }
  OdDgExpressionVariablePtr getExpression() const { return m_record.getExpression(); }
  // As OdDgVariable::setExpression.
  bool setExpression(OdDgExpressionVariablePtr& expression);
  OdDgVariableValueVariant getValue() const { return m_record.getValue(); }
  // As OdDgVariable::setValue.
  bool setValue(const OdDgVariableValueVariant& value);

  const OdDgItemTypeBasedVariableImpl& record() const { return m_record; }
  OdDgItemTypeBasedVariableImpl& record() { return m_record; }

  OdSmartPtr<OdDgItemTypeBasedVariable> clone() const;
  // The element's copy, and the record with it: the record is no part of
  // the element bytes a copy goes by.
  void copyFrom(const OdRxObject* source) override;

  OdResult subOpen(OdDgOpenMode mode) override;
  OdResult subClose() override;
  // An erased variable changes its list.
  OdResult subErase(bool erasing) override;

private:
  OdDgItemTypeBasedVariableImpl m_record;
};
typedef OdSmartPtr<OdDgItemTypeBasedVariable> OdDgItemTypeBasedVariablePtr;
