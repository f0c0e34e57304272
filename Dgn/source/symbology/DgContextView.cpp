// The drawing context's view is a view element of the views kind; opening it
// lives beside the kinds so that every element that draws can ask for it.
#include "elements/DgGiContextForDgDatabase.h"
#include "models/DgViewClasses.h"
#include "OdError.h"

OdDgViewPtr OdGiContextForDgDatabase::openView() const
{
  if (m_viewId.isNull() || m_viewId.isErased())
    return OdDgViewPtr();
  OdDgElementPtr opened = m_viewId.openObject();
  if (opened.isNull())
    return OdDgViewPtr();
  OdDgViewPtr view = OdDgView::cast(opened.get());
  if (view.isNull())
    throw OdError(eNotThatKindOfClass);
  return view;
}
