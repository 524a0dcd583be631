#pragma once

#include "engine/geometry.h"

namespace qmv::scenes::signature::boxes {

// The check box faces in the sprite sheet "boxes.png" (234 x 638 pixels).
inline constexpr const char* kSheet = "boxes.png";
inline constexpr engine::Bounds kCheckBox{2, 232, 200, 200};    // "check_box.png", on
inline constexpr engine::Bounds kUncheckBox{2, 434, 200, 200};  // "uncheck_box.png", off

}  // namespace qmv::scenes::signature::boxes
