// The dashes the applier lays, turned into output geometry.
#include "linestyles/DgLinetyper.h"

void OdGiDgLinetyperImpl::dotAt(double) {}

void OdGiDgLinetyperImpl::zeroLengthStroke(const OdGiDgLinetypeStroke&, double) {}

void OdGiDgLinetyperImpl::strokeSegment(const OdGiDgLinetypeStroke&, const std::optional<double>&,
                                        const std::optional<double>&, double, double)
{
}
