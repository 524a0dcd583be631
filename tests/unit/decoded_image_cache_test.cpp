#include "engine/qt/decoded_image_cache.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QThreadPool>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/image.h"
#include "engine/qt/headless_platform.h"
#include "engine/qt/qt_application.h"
#include "engine_test_assets.h"

namespace qmv::engine {
namespace {

using testing::TestAssets;

// A picture whose every pixel differs, so that any shifted or lost byte shows.
QImage gradient(int width, int height, QImage::Format format) {
  // Alpha is 40 + x, which must stay within 255, so a picture may be at most 216 wide. At (36, 0)
  // of a 37 wide picture the colour is red 36 * 255 / 37 = 248, green 0, blue 36, alpha 76.
  QImage image(width, height, format);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.setPixelColor(x, y, QColor(x * 255 / width, y * 255 / height, (x + y) % 256, 40 + x));
    }
  }
  return image;
}

// Gives the last entry met, so the result is certain just when the folder holds one; an empty
// folder gives an empty path.
std::filesystem::path onlyEntry(const std::filesystem::path& folder) {
  std::filesystem::path found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) found = entry.path();
  return found;
}

class DecodedImageCacheTest : public ::testing::Test {
 protected:
  DecodedImageCacheTest() { ensureQtApplication(); }

  std::filesystem::path save(const std::string& name, const QImage& image) {
    const auto path = assets.dir() / name;
    EXPECT_TRUE(image.save(QString::fromStdString(path.string())));
    return path;
  }

  // Must stay above the cache, whose folder is built from this directory.
  TestAssets assets;
  DecodedImageCache cache{assets.dir() / "cache"};
};

TEST_F(DecodedImageCacheTest, GivesBackTheDecodedPixelsUntilTheFileChanges) {
  for (const auto& [name, format] : {std::pair{"photo.jpg", QImage::Format_RGB32},
                                     std::pair{"icon.png", QImage::Format_ARGB32}}) {
    const auto file = save(name, gradient(37, 23, format));
    // The file is read back for the comparison, because JPEG does not keep the gradient's pixels
    // exactly.
    const QImage decoded(QString::fromStdString(file.string()));
    EXPECT_TRUE(cache.kept(file).isNull()) << name << ": nothing kept yet";
    cache.keep(file, decoded);
    const QImage kept = cache.kept(file);
    EXPECT_EQ(kept.format(), decoded.format()) << name;
    EXPECT_EQ(kept, decoded) << name;
  }
  // A new picture under the old name: the kept pixels are of the old one.
  const auto file = save("icon.png", gradient(40, 23, QImage::Format_ARGB32));
  EXPECT_TRUE(cache.kept(file).isNull());
}

TEST_F(DecodedImageCacheTest, GivesBackPixelsAsDrawnOnlyAtTheirSizeAndUntilTheFileChanges) {
  const auto file = save("photo.jpg", gradient(90, 60, QImage::Format_RGB32));
  const QImage drawn = gradient(30, 20, QImage::Format_ARGB32_Premultiplied);
  EXPECT_TRUE(cache.keptDrawn(file, drawn.size()).isNull()) << "nothing kept yet";
  cache.keepDrawn(file, drawn);
  EXPECT_EQ(cache.keptDrawn(file, drawn.size()), drawn);
  EXPECT_TRUE(cache.keptDrawn(file, {31, 20}).isNull()) << "drawn at another size";
  EXPECT_TRUE(cache.kept(file).isNull()) << "the decoded pixels are another entry";

  const QImage larger = gradient(45, 30, QImage::Format_ARGB32_Premultiplied);
  cache.keepDrawn(file, larger);
  EXPECT_EQ(cache.keptDrawn(file, larger.size()), larger);
  EXPECT_TRUE(cache.keptDrawn(file, drawn.size()).isNull()) << "one size per file";

  save("photo.jpg", gradient(91, 60, QImage::Format_RGB32));
  EXPECT_TRUE(cache.keptDrawn(file, larger.size()).isNull()) << "the file changed";
}

TEST_F(DecodedImageCacheTest, IgnoresADamagedEntryAndKeepsNoColourTable) {
  const auto file = save("icon.png", gradient(16, 16, QImage::Format_ARGB32));
  cache.keep(file, QImage(QString::fromStdString(file.string())));
  const auto entry = onlyEntry(assets.dir() / "cache");
  const auto whole = std::filesystem::file_size(entry);
  // The sizes must fall, since resizing upwards would fill the file with zeros. 20 bytes is far
  // below the 1024 that 16 x 16 pixels of 4 bytes need. A refused entry has to stay on disk, or
  // the next resize would throw.
  for (const auto size : {whole - 1, std::uintmax_t{20}, std::uintmax_t{0}}) {
    std::filesystem::resize_file(entry, size);
    EXPECT_TRUE(cache.kept(file).isNull()) << "an entry cut to " << size << " bytes";
  }
  std::filesystem::remove(entry);

  // Pixels here are indexes into a colour table, which an entry does not hold, so such an image is
  // not given back at all.
  QImage indexed(8, 8, QImage::Format_Indexed8);
  indexed.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
  indexed.fill(1);
  const auto palette = save("palette.png", indexed);
  cache.keep(palette, indexed);
  EXPECT_TRUE(cache.kept(palette).isNull());
}

// What the build prepares is read before the cache, and only while the file is as it was then:
// a marker in place of the prepared pixels shows which were drawn.
TEST_F(DecodedImageCacheTest, DrawsThePreparedPixelsOfAFileAsItWasPrepared) {
  const auto file = save("photo.jpg", gradient(90, 60, QImage::Format_RGB32));
  QImage marker(90, 60, QImage::Format_ARGB32_Premultiplied);
  marker.fill(Qt::red);
  DecodedImageCache(assets.dir() / "prepared").keep(file, marker);
  const auto centre = [&](const std::string& shot) {
    HeadlessPlatform phone(assets.dir());
    phone.graphics().readPreparedImagesFrom(assets.dir() / "prepared");
    phone.graphics().keepDecodedImagesIn(assets.dir() / "cache");
    ImageOptions options;
    options.file = "photo.jpg";
    options.width = 200;
    options.height = 130;
    phone.stage().root().newImage(options)->setPosition(150, 150);
    EXPECT_TRUE(phone.stage().saveScreenshot(assets.output(shot)));
    QThreadPool::globalInstance()->waitForDone();
    return testing::loadPicture(assets.output(shot)).pixelColor(450, 450);
  };
  EXPECT_EQ(centre("prepared.png"), QColor(Qt::red));
  EXPECT_TRUE(cache.kept(file).isNull()) << "nothing decoded, so nothing kept";

  save("photo.jpg", gradient(90, 60, QImage::Format_RGB32).mirrored());
  EXPECT_NE(centre("changed.png"), QColor(Qt::red)) << "the file changed since it was prepared";
  EXPECT_FALSE(cache.kept(file).isNull()) << "decoded, and kept in the cache";
}

// The build's own preparation: every asset of the app, as its start would decode it.
TEST_F(DecodedImageCacheTest, TheBuildPreparesEveryAssetAsDecoded) {
  const DecodedImageCache prepared(QMV_PREPARED_IMAGE_DIR);
  int images = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(QMV_SOURCE_DIR) / "assets")) {
    const QImage decoded(QString::fromStdString(entry.path().string()));
    const QImage kept = prepared.kept(entry.path());
    ASSERT_FALSE(kept.isNull()) << entry.path().filename();
    EXPECT_EQ(kept, decoded.convertToFormat(kept.format())) << entry.path().filename();
    ++images;
  }
  EXPECT_GT(images, 0);
}

// The stage drawn with an image read every way the graphics may read it: at once, decoded on the
// pool after being prepared, mapped from what an earlier run kept, and blitted from the pixels an
// earlier run kept as drawn; each time as the picture scaled straight onto the screen looks.
TEST_F(DecodedImageCacheTest, TheStageLooksTheSameHoweverItsImageWasRead) {
  save("photo.jpg", gradient(90, 60, QImage::Format_RGB32));
  save("icon.png", gradient(30, 30, QImage::Format_ARGB32));
  // Builds a new platform per call, so each call stands for a new run of the app.
  const auto draw = [&](bool keeping, const std::string& shot) {
    HeadlessPlatform phone(assets.dir());
    if (keeping) phone.graphics().keepDecodedImagesIn(assets.dir() / "cache");
    for (const char* file : {"photo.jpg", "icon.png"}) {
      ImageOptions options;
      options.file = file;
      options.width = 200;
      options.height = 130;
      phone.stage().root().newImage(options)->setPosition(150, 150);
    }
    EXPECT_TRUE(phone.stage().saveScreenshot(assets.output(shot)));
    // What a drawing keeps for the next run is written on the pool.
    QThreadPool::globalInstance()->waitForDone();
    return testing::loadPicture(assets.output(shot));
  };
  const QImage plain = draw(false, "plain.png");
  ASSERT_FALSE(plain.isNull());
  // The order matters: the first keeping run fills the empty folder, and the next two find what
  // was kept.
  EXPECT_EQ(draw(true, "decoded.png"), plain);
  ASSERT_FALSE(onlyEntry(assets.dir() / "cache").empty());
  EXPECT_EQ(draw(true, "kept.png"), plain);
  EXPECT_EQ(draw(true, "kept-as-drawn.png"), plain);

  // Against both pictures drawn scaled straight onto the screen's background by QPainter.
  QImage direct(plain.size(), QImage::Format_ARGB32_Premultiplied);
  // Pixel (5, 5) lies outside the images, which begin at pixel (150, 255), so it is plain
  // background.
  direct.fill(plain.pixelColor(5, 5));
  {
    QPainter painter(&direct);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.scale(3, 3);  // the phone's pixel ratio
    for (const char* file : {"photo.jpg", "icon.png"}) {
      // A picture of 200 x 130 centred on (150, 150) begins at (50, 85).
      painter.drawImage(QRectF(50, 85, 200, 130),
                        QImage(QString::fromStdString((assets.dir() / file).string())));
    }
  }
  // Two pixels inside three of the corners, clear of the smoothed edges, and the middle: at 3
  // pixels to the point the images cover x 150 to 750 and y 255 to 645.
  for (const QPoint at : {QPoint(152, 257), QPoint(748, 257), QPoint(152, 643), QPoint(450, 450)}) {
    const QColor shown = plain.pixelColor(at);
    const QColor expected = direct.pixelColor(at);
    EXPECT_NEAR(shown.red(), expected.red(), 3) << at.x() << "," << at.y();
    EXPECT_NEAR(shown.green(), expected.green(), 3) << at.x() << "," << at.y();
    EXPECT_NEAR(shown.blue(), expected.blue(), 3) << at.x() << "," << at.y();
  }
}

}  // namespace
}  // namespace qmv::engine
