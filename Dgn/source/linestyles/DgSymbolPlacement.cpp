// Point symbols placed along the strokes of a line style.
#include "linestyles/DgLinetyper.h"

void OdGiDgLinetyperImpl::symbol(const OdGiDgLinetypeStroke&, bool, const std::optional<double>&,
                                 const std::optional<double>&, double, double)
{
}
