#pragma once

namespace qmv::app {
class App;
}
namespace qmv::engine {
class Group;
class ImageButton;
class Stage;
}  // namespace qmv::engine

namespace qmv::scenes {

// The maker's other apps: a square button, a fifth of the screen wide, in the bottom-right corner
// of a screen that carries it, which opens the maker's page in the phone's store.
engine::ImageButton& newAppsButton(app::App& app, engine::Group& view);
// Where the button's top edge stands: a list under it scrolls its last row up clear of it.
double appsButtonTop(const engine::Stage& stage);

}  // namespace qmv::scenes
