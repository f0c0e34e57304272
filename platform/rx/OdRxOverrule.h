// Overrules: objects an application registers on a run-time class to take
// over operations of that class's objects without deriving new classes.
//
// Each overrule belongs to one family: the class directly below OdRxOverrule
// on its own class chain (for example every overrule derived from an
// "element overrule" class is of that family). Every run-time class keeps one
// ordered list per family; an overrule added to a class is also on the lists
// of the classes derived from it, present and future.
//
// Subject side (the object whose operation may be overruled):
//
//   if (OdRxOverrule::isOverruling())
//     if (OdRxOverrule* p = OdRxOverrule::findApplicable(
//             isA()->overrules(MyOverrule::desc()), this))
//       return static_cast<MyOverrule*>(p)->op(this, ...);
//   return subOp(...);
//
// Overrule side, in the default operation of a family class:
//
//   if (OdRxOverrule* p = findApplicable(successor(), pSubject))
//     return static_cast<MyOverrule*>(p)->op(pSubject, ...);
//   return pSubject->subOp(...);
//
// The lists and the switch are read without locks: add and remove overrules
// while no other thread runs overrulable operations.
#ifndef OD_RX_OVERRULE_H
#define OD_RX_OVERRULE_H

#include "OdRxClass.h"
#include "OdRxObject.h"

class OdRxOverrule;

// One entry of a family list.
class OdRxOverruleNode
{
public:
  OdRxOverrule* overrule() const { return m_pOverrule; }
  const OdRxOverruleNode* next() const { return m_pNext; }

private:
  OdRxOverrule* m_pOverrule = nullptr;
  OdRxOverruleNode* m_pNext = nullptr;
  friend class OdRxClass;
  friend class OdRxOverrule;
};

class OdRxOverrule : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdRxOverrule)

public:
  OdRxOverrule();
  ~OdRxOverrule() override;

  // Whether this overrule takes over the operations of pSubject.
  virtual bool isApplicable(const OdRxObject* pOverruledSubject) const = 0;

  // Registers pOverrule on pClass and every class derived from it, at the
  // head of its family's lists (at the tail with bAddAtLast). The lists hold
  // a reference. OdError(eInvalidInput) for a null argument or an overrule
  // whose class is not below OdRxOverrule; OdError(eDuplicateKey) when it is
  // already on pClass's list.
  static void addOverrule(OdRxClass* pClass, OdRxOverrule* pOverrule, bool bAddAtLast = false);
  // Takes pOverrule off the lists of pClass and its descendants.
  // OdError(eKeyNotFound) when it is not on pClass's list.
  static void removeOverrule(OdRxClass* pClass, OdRxOverrule* pOverrule);

  // The global switch; off at start.
  static void setIsOverruling(bool bIsOverruling);
  static bool isOverruling();

  // Whether pSubject's class has an applicable overrule of the family of
  // pOverruleClass.
  static bool hasOverrule(const OdRxObject* pSubject, const OdRxClass* pOverruleClass);

  // From pNode on, the first overrule whose isApplicable accepts pSubject,
  // with its successor link set to the node behind it; null when none
  // applies.
  static OdRxOverrule* findApplicable(const OdRxOverruleNode* pNode, const OdRxObject* pSubject);

  // The rest of the list behind this overrule, as set by findApplicable.
  const OdRxOverruleNode* successor() const { return m_pSuccessor; }
  void setSuccessor(const OdRxOverruleNode* pNext) { m_pSuccessor = pNext; }

  // The family class of pOverruleClass: the class directly below
  // OdRxOverrule on its chain, or null when it is not below OdRxOverrule.
  static OdRxClass* familyOf(const OdRxClass* pOverruleClass);

private:
  const OdRxOverruleNode* m_pSuccessor = nullptr;
};
typedef OdSmartPtr<OdRxOverrule> OdRxOverrulePtr;

#endif // OD_RX_OVERRULE_H
