// The line-type node of DGN line styles, as the vectorizer sees it.
//
// DGN line styles are more than a dash list (components at offsets, widths,
// point symbols), so the vectorizer does not lay them itself: lines and
// curves whose line type is a DGN line style go to a node of this class,
// which a drawing library that knows DGN line styles registers under the
// run-time class name "OdGiDgLinetyper" with the maker of its own node. The
// vectorizer makes one node the first time a drawable's line type may be a
// DGN line style, gives it its draw context, deviation and traits, and
// connects the node's output to the rest of its own drawing (clipping,
// perspective, the destination).
#pragma once

#include "OdGiConveyorNodes.h"

class OdGiDgLinetyper : public OdGiLinetyperImpl
{
public:
  // The run-time class; null while no library has registered it.
  static OdRxClass* desc();
  OdRxClass* isA() const override;
  OdRxObject* queryX(const OdRxClass* pClass) const override;
  static OdSmartPtr<OdGiDgLinetyper> cast(const OdRxObject* pObj);
  // Registers the class under "OdGiDgLinetyper" (parent the kit's line-type
  // node) with the maker of its objects: OdError(eExtendedError) when it is
  // registered already, OdError(eInvalidInput) for no maker.
  static void rxInit(OdRxPseudoConstructorFn maker);
  // OdError(eNotInitializedYet) when it is not registered.
  static void rxUninit();

  // Whether the node draws the line type of that id (asked through its draw
  // context); everything else keeps the plain line types of the drawing
  // context.
  virtual bool isDgLineStyle(OdDbStub* lineTypeId) = 0;
  // Makes the line style of `lineTypeId` current for what follows, at
  // `scale` (line-type scale times the model-to-output scale). A pattern
  // shorter than `minPatternLength` is drawn continuous; `alternativeScale`
  // replaces the scale while the draw context has line types follow the
  // model transform. Answers the node's state flags (0x8E0000: what follows
  // passes unchanged).
  virtual OdUInt32 setDgLinetype(OdDbStub* lineTypeId, double scale, double minPatternLength,
                                 double alternativeScale) = 0;
  // The traits the drawing sets (line-style modifiers, draw flags).
  virtual void setTraitsContext(const OdGiSubEntityTraits* pTraits) = 0;
  virtual const OdGiSubEntityTraits* traitsContext() const = 0;
  // Prepared line styles are kept per id while caching is on; switching it
  // lets them go.
  virtual void enableCaching() = 0;
  virtual void disableCaching() = 0;
  virtual bool isCachingEnabled() const = 0;
  // Forgets every prepared line style (after line styles were changed).
  virtual void reset() = 0;

protected:
  OdGiDgLinetyper() = default;
  // A node goes with the last release of its reference count, never by a
  // delete through this interface.
  ~OdGiDgLinetyper() override = default;

private:
  static OdRxClass* g_pDesc;
};
typedef OdSmartPtr<OdGiDgLinetyper> OdGiDgLinetyperPtr;
