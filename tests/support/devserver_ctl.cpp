/*
 * Runs the devserver's control script as a child process and turns Qt's event loop by hand until
 * it ends or the time is up. Success means a normal exit with code 0; a crash or another code
 * gives false.
 */
#include "support/devserver_ctl.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QProcess>
#include <filesystem>
#include <iostream>

#include "engine/qt/qt_application.h"

namespace qmv::testing {

// `arguments` needs at least one entry, because the timeout message names the first.
bool runDevserverCtl(const std::vector<std::string>& arguments,
                     const std::map<std::string, std::string>& environment,
                     std::chrono::seconds bound) {
  engine::ensureQtApplication();
  QProcess process;
  QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
  // A variable given here replaces an inherited one of the same name.
  for (const auto& [name, value] : environment) {
    variables.insert(QString::fromStdString(name), QString::fromStdString(value));
  }
  process.setProcessEnvironment(variables);
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  QStringList args;
  for (const auto& argument : arguments) args << QString::fromStdString(argument);
  const std::filesystem::path ctl = std::filesystem::path(QMV_SOURCE_DIR) / "devserver" / "ctl";
  process.start(QString::fromStdString(ctl.string()), args);
  QDeadlineTimer deadline(std::chrono::duration_cast<std::chrono::milliseconds>(bound).count());
  while (process.state() != QProcess::NotRunning) {
    if (deadline.hasExpired()) {
      std::cerr << "devserver/ctl " << arguments.front() << " took longer than " << bound.count()
                << " s\n";
      process.kill();
      // Lets the killed child end before `process` is destroyed.
      process.waitForFinished();
      return false;
    }
    // Short slices bring the loop back to the deadline check between events.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

}  // namespace qmv::testing
