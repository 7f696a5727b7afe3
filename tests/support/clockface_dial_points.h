// Where each of the sixty tick marks of the dial lands around the centre
// (51, 51), index 0 at twelve o'clock: the drawing and the geometry tests
// hold the face to the same points.
#pragma once

#include <array>

#include "clockface/Geometry.h"

namespace vesper::testing {

inline constexpr std::array<Point, 60> kTickPoints{{
    {51, 4},  {56, 4},  {61, 5},  {66, 6},  {70, 8},  {74, 10}, {79, 13}, {82, 16}, {86, 20}, {89, 23},
    {92, 27}, {94, 32}, {96, 36}, {97, 41}, {98, 46}, {98, 51}, {98, 56}, {97, 61}, {96, 66}, {94, 70},
    {92, 75}, {89, 79}, {86, 82}, {82, 86}, {79, 89}, {74, 92}, {70, 94}, {66, 96}, {61, 97}, {56, 98},
    {51, 98}, {46, 98}, {41, 97}, {36, 96}, {32, 94}, {27, 92}, {23, 89}, {20, 86}, {16, 82}, {13, 79},
    {10, 74}, {8, 70},  {6, 66},  {5, 61},  {4, 56},  {4, 51},  {4, 46},  {5, 41},  {6, 36},  {8, 32},
    {10, 27}, {13, 23}, {16, 20}, {20, 16}, {23, 13}, {28, 10}, {32, 8},  {36, 6},  {41, 5},  {46, 4},
}};

}  // namespace vesper::testing
