// The points that hold a click region to its numbers: its four corners, and at
// the middle of each edge the point on it and the point one step outside. And
// which region of a table written out as numbers holds a point: the first, as
// the screens look a press up.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "dialog/regions.h"
#include "input/pointer.h"

namespace regionedges {

struct Point {
  int16_t x, y;
};

inline std::vector<Point> edgePoints(const Region& r) {
  int16_t midX = int16_t((r.left + r.right) / 2), midY = int16_t((r.top + r.bottom) / 2);
  return {{r.left, r.top},    {r.right, r.top},
          {r.left, r.bottom}, {r.right, r.bottom},
          {r.left, midY},     {int16_t(r.left - 1), midY},
          {r.right, midY},    {int16_t(r.right + 1), midY},
          {midX, r.top},      {midX, int16_t(r.top - 1)},
          {midX, r.bottom},   {midX, int16_t(r.bottom + 1)}};
}

inline bool holds(const Region& r, Point p) {
  return r.left <= p.x && p.x <= r.right && r.top <= p.y && p.y <= r.bottom;
}

inline int16_t firstHolding(const Region* table, int count, Point p) {
  for (int i = 0; i < count; ++i) {
    if (holds(table[i], p)) return int16_t(i);
  }
  return -1;
}

// Presses at every edge point of every region of `literal`: the game's table
// must answer each with the region the numbers give. The pointer is put on each
// point as it is; its place is restored afterwards.
inline void expectTableMatches(const Region* literal, const Region* game, int count, const char* what) {
  int16_t oldX = pointer.pointerX, oldY = pointer.pointerY;
  for (int i = 0; i < count; ++i) {
    for (Point p : edgePoints(literal[i])) {
      pointer.pointerX = p.x;
      pointer.pointerY = p.y;
      EXPECT_EQ(hitRegion(game, int16_t(count)), firstHolding(literal, count, p))
          << what << " " << i << ": the press at column " << p.x << ", line " << p.y;
    }
    EXPECT_EQ(firstHolding(literal, count, {literal[i].left, literal[i].top}), i) << what << " " << i << " is hidden";
  }
  pointer.pointerX = oldX;
  pointer.pointerY = oldY;
}

}  // namespace regionedges
