// Generated descriptions for the scaling cases: each shape repeats one unit
// (a line, a section, a parameter) until the text reaches the asked size, so
// the time per byte over 10 KB to 10 MB shows whether any step of the parse
// grows faster than its input.
#pragma once

#include "engine.h"

#include <cstddef>
#include <string>
#include <vector>

namespace pxbench {

struct ScalingShape {
  const char* name;
  const char* what;
};

// The shapes, in report order.
const std::vector<ScalingShape>& ScalingShapes();
// A description of shape (an index into ScalingShapes) of at least bytes bytes.
Text GenerateScalingInput(size_t shape, size_t bytes);

} // namespace pxbench
