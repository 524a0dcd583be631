// qmv-prepare-images ASSET_DIR OUT_DIR: every image of the asset folder decoded into OUT_DIR, in
// the form a start maps instead of decoding (engine/qt/decoded_image_cache.h), so that a phone
// with an empty cache folder still finds the login screen's pictures ready. The build runs it
// whenever an asset changes; an image already prepared from the file as it is stays as it is.
#include <QGuiApplication>
#include <QThreadPool>
#include <filesystem>
#include <iostream>

#include "engine/qt/qt_graphics.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: qmv-prepare-images ASSET_DIR OUT_DIR\n";
    return 2;
  }
  QGuiApplication application(argc, argv);
  const std::filesystem::path assets = argv[1];
  std::error_code error;
  std::filesystem::create_directories(argv[2], error);
  {
    // Decoded and kept as the app itself decodes and keeps them.
    qmv::engine::QtGraphics graphics(assets);
    graphics.keepDecodedImagesIn(argv[2]);
    for (const auto& entry : std::filesystem::directory_iterator(assets, error)) {
      if (entry.is_regular_file()) graphics.prepareImage(entry.path().filename().string());
    }
  }
  if (error) {
    std::cerr << "qmv-prepare-images: cannot read " << assets << ": " << error.message() << "\n";
    return 1;
  }
  QThreadPool::globalInstance()->waitForDone();
  return 0;
}
