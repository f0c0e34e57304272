#include "DgGeometryCacheActions.h"

RX_NO_CONS_DEFINE_MEMBERS(OdDgGeometryCacheAction, OdRxObject)
RX_CONS_DEFINE_MEMBERS(OdDgSetTraitsDataGeometryCacheAction, OdDgGeometryCacheAction,
                       OdDgSetTraitsDataGeometryCacheAction)
RX_CONS_DEFINE_MEMBERS(OdDgByLevelOrGradientDataGeometryCacheAction, OdDgGeometryCacheAction,
                       OdDgByLevelOrGradientDataGeometryCacheAction)
RX_CONS_DEFINE_MEMBERS(OdDgTextGeometryCacheAction, OdDgGeometryCacheAction, OdDgTextGeometryCacheAction)
