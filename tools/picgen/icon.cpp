#include "icon.h"

#include <algorithm>

#include "style.h"
#include "tile_faces.h"

namespace picgen {
namespace {

constexpr int kRedDragon = 5;

struct Box {
  float x, y, w, h;
};

void Shadow(Canvas& c, const Box& b, float radius, float u) {
  FillRoundRect(c, b.x + 3 * u, b.y + 6 * u, b.w, b.h, radius, Solid(WithAlpha(style::kInkBlack, 0.35f)));
}

void Outline(Canvas& c, const Box& b, float radius, float line) {
  StrokeRoundRect(c, b.x + line / 2, b.y + line / 2, b.w - line, b.h - line, radius, line,
                  Solid(WithAlpha(style::kTileLine, 0.8f)));
}

// The tile behind, seen from its back: a thin ivory layer at the top, then
// the green back with its lighter rim.
void TileBack(Canvas& c, const Box& b, float radius, float u, float line) {
  FillRoundRect(c, b.x, b.y, b.w, b.h, radius, Solid(style::kIvory));
  const float top = 12 * u;
  FillRoundRect(c, b.x, b.y + top, b.w, b.h - top, radius,
                Radial({b.x + b.w * 0.35f, b.y + b.h * 0.35f}, std::max(b.w, b.h), Lighter(style::kBack, 0.15f),
                       style::kBackDark));
  const float rim = 8 * u;
  StrokeRoundRect(c, b.x + rim, b.y + top + rim, b.w - 2 * rim, b.h - top - 2 * rim, radius * 0.6f,
                  std::max(1.0f, 3 * u), Solid(WithAlpha(style::kWhite, 0.2f)));
  Outline(c, b, radius, line);
}

// The tile in front, standing face on: its green top edge, the ivory face
// and the red dragon engraved on it.
void TileFace(Canvas& c, const Box& b, float radius, float u, float line) {
  const float top = 16 * u;
  FillRoundRect(c, b.x, b.y, b.w, b.h, radius,
                Linear({0, b.y}, {0, b.y + top}, Lighter(style::kBack, 0.15f), style::kBack));
  FillRoundRect(c, b.x, b.y + top - 5 * u, b.w, b.h - top + 5 * u, radius, Solid(style::kIvorySide));
  FillRoundRect(c, b.x, b.y + top, b.w, b.h - top, radius,
                Linear({b.x, b.y + top}, {b.x + b.w, b.y + b.h}, style::kIvory, style::kIvoryShade));
  const float inset = 16 * u;
  DrawHonour(c, kRedDragon, b.x + inset, b.y + top + inset, b.w - 2 * inset, b.h - top - 2 * inset);
  Outline(c, b, radius, line);
}

}  // namespace

Canvas DrawIcon(int size) {
  Canvas c(size, size);
  const float u = size / 256.0f;
  const float radius = 18 * u;
  const float line = std::max(1.0f, 2.5f * u);
  const Box back{102 * u, 8 * u, 138 * u, 182 * u};
  const Box front{18 * u, 52 * u, 150 * u, 196 * u};
  Shadow(c, back, radius, u);
  TileBack(c, back, radius, u, line);
  Shadow(c, front, radius, u);
  TileFace(c, front, radius, u, line);
  return c;
}

}  // namespace picgen
