// What the graphic element extensions ask of the kinds
// (elements/DgGraphicsElementPE.h): a kind's change of dimension, how a
// kind copies itself, and the line-style values curves keep.
#pragma once

// Fills those entries of the element hooks (elements/DgElementHooks.h).
void odDgRegisterKindDimensionConversion();
