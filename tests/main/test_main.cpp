// Every test binary runs headless and in one pinned time zone, however it is started.
#include <gmock/gmock.h>

#include <cstdlib>
#include <ctime>

int main(int argc, char** argv) {
  setenv("TZ", "America/Chicago", 1);
  tzset();
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QMV_FILE_KEYCHAIN", "1", 0);
  ::testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
