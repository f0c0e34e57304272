// The traits a vectorizer hands to the drawable that stands for a viewport
// (a view of a drawing) when it sets the viewport up: besides the
// sub-entity traits, the visual style the viewport is shown in and the
// background object (or colour) drawn behind it. The drawable finds them with a plain
// dynamic cast; traits that do not offer them take no viewport values.
#pragma once

#include "OdCmEntityColor.h"
#include "OdGiDrawable.h"

class OdGiViewportTraits : public OdGiDrawableTraits
{
public:
  virtual void setVisualStyle(OdDbStub* visualStyleId) = 0;
  virtual OdDbStub* visualStyle() const = 0;
  virtual void setBackground(OdDbStub* backgroundId) = 0;
  virtual OdDbStub* background() const = 0;
  // A plain colour behind the viewport. Traits that keep none take nothing
  // and answer the colour method kNone.
  virtual void setBackgroundColor(const OdCmEntityColor&) {}
  virtual OdCmEntityColor backgroundColor() const { return OdCmEntityColor(OdCmEntityColor::kNone); }
};
