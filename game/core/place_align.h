// Where a placed text stands from its point, along one axis: from its left or top edge, centred on
// it, or from its right or bottom edge.
#pragma once

enum class PlaceAlign { kStart, kCentre, kEnd };
