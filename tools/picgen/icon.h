// The desktop icon: a standing red-dragon tile in front of a tile's green
// back, drawn afresh at each size so that small icons keep sharp edges.
#pragma once

#include "canvas.h"

namespace picgen {

// The sizes the desktop's icon theme gets, in pixels.
inline constexpr int kIconSizes[] = {48, 128, 256};

// REQUIRES: size >= 16. A size x size canvas with a transparent background.
Canvas DrawIcon(int size);

}  // namespace picgen
