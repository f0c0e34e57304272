// Small class tree for the run-time class tests:
//
//   OdRxObject
//     RxTestShape (abstract)
//       RxTestCircle (creatable)
//         RxTestArc (creatable)
//     RxTestOther (creatable)
//     RxTestPE (abstract protocol extension class)
//
// RxTestClassesScope registers them (parents first) and unregisters them.
#pragma once

#include <atomic>

#include "OdRxClass.h"
#include "OdRxObject.h"
#include "OdRxObjectImpl.h"

class RxTestShape : public OdRxObject
{
  RX_DECLARE_MEMBERS(RxTestShape)
public:
  virtual int sides() const = 0;
};
typedef OdSmartPtr<RxTestShape> RxTestShapePtr;

class RxTestCircle : public RxTestShape
{
  RX_DECLARE_MEMBERS(RxTestCircle)
public:
  // Counts live circles (arcs included) to catch double and missed frees.
  static std::atomic<int> s_alive;
  RxTestCircle() { ++s_alive; }
  ~RxTestCircle() override { --s_alive; }
  int sides() const override { return 0; }
};
typedef OdSmartPtr<RxTestCircle> RxTestCirclePtr;

class RxTestArc : public RxTestCircle
{
  RX_DECLARE_MEMBERS(RxTestArc)
};
typedef OdSmartPtr<RxTestArc> RxTestArcPtr;

class RxTestOther : public OdRxObject
{
  RX_DECLARE_MEMBERS(RxTestOther)
};
typedef OdSmartPtr<RxTestOther> RxTestOtherPtr;

class RxTestPE : public OdRxObject
{
  RX_DECLARE_MEMBERS(RxTestPE)
public:
  explicit RxTestPE(int tag = 0) : m_tag(tag) {}
  int tag() const { return m_tag; }

private:
  int m_tag;
};
typedef OdSmartPtr<RxTestPE> RxTestPEPtr;

struct RxTestClassesScope
{
  RxTestClassesScope();
  ~RxTestClassesScope();
};
