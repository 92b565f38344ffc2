/*
 * Saves a float RGBA canvas as a PNG. It copies every pixel into an SDL RGBA32 surface and hands
 * that surface to SDL_image's `IMG_SavePNG`.
 */
#include "png.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace picgen {

bool WritePng(const std::string& path, const Canvas& c) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, c.width, c.height, 32, SDL_PIXELFORMAT_RGBA32);
  if (s == nullptr) return false;
  // Each channel is clamped to 0..1, scaled and rounded to the nearest byte. For example, 0.5
  // becomes 127.5 and rounds to 128, and 1.2 clamps to 255.
  const auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  for (int y = 0; y < c.height; ++y) {
    // Rows are found through `pitch`, because the surface may pad each row past width × 4 bytes.
    auto* row = static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
    for (int x = 0; x < c.width; ++x) {
      const Rgba p = c.At(x, y);
      const uint8_t rgba[4] = {byte(p.r), byte(p.g), byte(p.b), byte(p.a)};
      std::copy_n(rgba, 4, row + 4 * x);
    }
  }
  const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  // The surface is freed whether or not the save succeeded.
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace picgen
