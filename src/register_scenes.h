#pragma once

namespace qmv::app {
class App;
}

namespace qmv::scenes {

// Makes every screen of the app known to the scene manager; each is built on its first visit.
void registerScenes(app::App& app);

}  // namespace qmv::scenes
