#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <filesystem>
#include <string>

namespace qmv::engine::testing {

// A fresh asset folder per test, holding only the tiny pictures the test paints itself.
class TestAssets {
 public:
  TestAssets() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() / "qmv_engine_tests" /
           (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  ~TestAssets() { std::filesystem::remove_all(dir_); }

  const std::filesystem::path& dir() const { return dir_; }

  void addImage(const std::string& file, int width, int height, QColor color) const {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    image.save(QString::fromStdString((dir_ / file).string()));
  }

  // Returns a path in the folder for pictures a test writes.
  std::filesystem::path output(const std::string& file) const { return dir_ / file; }

 private:
  std::filesystem::path dir_;
};

inline QImage loadPicture(const std::filesystem::path& path) {
  return QImage(QString::fromStdString(path.string()));
}

}  // namespace qmv::engine::testing
