#pragma once

namespace qmv::app::scene {

// The screens' names, as the scene manager knows them.
inline constexpr const char* kMenu = "menu";
inline constexpr const char* kMessages = "Messages";
inline constexpr const char* kBubbleMessages = "BubbleMessages";
inline constexpr const char* kShorthandMessages = "ShorthandMessages";
inline constexpr const char* kSignature = "signature";
inline constexpr const char* kSettings = "settings";

}  // namespace qmv::app::scene
