// The image background of a drawing: the element that stands for the
// picture behind the views. It takes the picture's name from the design
// file header after every read.
#pragma once

#include "elements/DgElement.h"

class OdDgImageBackground : public OdDgElement
{
  RX_DECLARE_MEMBERS(OdDgImageBackground);

public:
  OdDgImageBackground();

  OdString getImageName() const { return m_imageName; }
  // Checks write access first.
  void setImageName(const OdString& name);

private:
  OdString m_imageName;
};
typedef OdSmartPtr<OdDgImageBackground> OdDgImageBackgroundPtr;
