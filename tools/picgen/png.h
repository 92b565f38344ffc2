// PNG files of canvases, for pictures that are not resources (the contact
// sheet, the desktop icons).
#pragma once

#include <string>

#include "canvas.h"

namespace picgen {

// Writes the canvas as 8-bit RGBA, its transparency kept. Returns false when
// the file cannot be written.
bool WritePng(const std::string& path, const Canvas& c);

}  // namespace picgen
