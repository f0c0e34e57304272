/*
 * Defines the run-time class data of a small test class tree, and a scope object that registers
 * the classes parents first and, when destroyed, unregisters those still registered in the reverse
 * order, so that a derived class goes before its base.
 */
#include "RxTestClasses.h"

std::atomic<int> RxTestCircle::s_alive{0};

RX_NO_CONS_DEFINE_MEMBERS(RxTestShape, OdRxObject)
RX_CONS_DEFINE_MEMBERS(RxTestCircle, RxTestShape, RxTestCircle)
RX_CONS_DEFINE_MEMBERS(RxTestArc, RxTestCircle, RxTestArc)
RX_CONS_DEFINE_MEMBERS(RxTestOther, OdRxObject, RxTestOther)
RX_NO_CONS_DEFINE_MEMBERS(RxTestPE, OdRxObject)

RxTestClassesScope::RxTestClassesScope()
{
  RxTestShape::rxInit();
  RxTestCircle::rxInit();
  RxTestArc::rxInit();
  RxTestOther::rxInit();
  RxTestPE::rxInit();
}

RxTestClassesScope::~RxTestClassesScope()
{
  // Whatever a test left registered goes; a test may have removed some.
  if (RxTestPE::desc())
    RxTestPE::rxUninit();
  if (RxTestOther::desc())
    RxTestOther::rxUninit();
  if (RxTestArc::desc())
    RxTestArc::rxUninit();
  if (RxTestCircle::desc())
    RxTestCircle::rxUninit();
  if (RxTestShape::desc())
    RxTestShape::rxUninit();
}
