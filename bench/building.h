// Building cases: long runs of encoder calls, and large descriptions parsed
// on an encoder and written again, so that the table shows whether a call's
// cost grows with what the description already holds. Each shape runs at two
// sizes, the second ten times the first: with a constant cost per call the
// time per call stays the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pxbench {

struct BuildingShape {
  const char* name;
  const char* what;
  size_t count; // the larger size: calls, lines or parameters
};

// The shapes, in report order.
const std::vector<BuildingShape>& BuildingShapes();
// The text a shape parses (empty for the shapes that only make calls), with
// count lines or parameters.
std::string BuildingInput(size_t shape, size_t count);
// Runs shape (an index into BuildingShapes) once with count calls, or over
// input (from BuildingInput), from a new encoder to its release: the calls or
// the parse on the encoder, then Encode. Returns the written length, 0 when a
// step failed.
uint64_t RunBuilding(size_t shape, size_t count, const std::string& input);

} // namespace pxbench
