#pragma once

#include <functional>
#include <string>

#include "scenes/conversation_view/row_bubble.h"

namespace qmv::engine {
class Graphics;
class Group;
}  // namespace qmv::engine

namespace qmv::scenes {

// Makes the telephone numbers and web addresses of a drawn row's body tappable: each is
// underlined where it is drawn, over every line it wraps onto, and a tap on it opens its URL.
void addLinkAreas(engine::Group& row, const RowBubble& bubble, const std::string& body,
                  double fontSize, bool own, engine::Graphics& graphics,
                  const std::function<void(const std::string& url)>& open);

}  // namespace qmv::scenes
