// The line weights a drawing can give an entity, in hundredths of a
// millimetre, in the order the binary format numbers them (indices 0-23;
// 29, 30 and 31 stand for by layer, by block and the default).
#pragma once

constexpr int kDbLineWeightCount = 24;
constexpr int kDbLineWeights[kDbLineWeightCount] = {0,  5,  9,  13, 15, 18, 20,  25,  30,  35,  40,  50,
                                                    53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
