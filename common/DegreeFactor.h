#pragma once
// The converter turns degrees into radians with this short factor, not pi/180:
// the stored files and the viewer's coordinates were made with it, and a
// correct factor would move every rotated text and arc by a visible amount on
// large drawings.
constexpr double kDegreeFactor = 0.017453;
