#pragma once

#include <memory>
#include <string>

namespace qmv::testing {

// A stand-in for the practice directory in front of the real one, on Qt's event loop: each
// request is passed on to the real directory, and its answer comes back as the fault of the
// moment shapes it. The faults are those a directory behind a slow or broken network or web
// server shows, which the real one will not produce on demand. While the real one cannot be
// reached, its last answer to the same request stands in, so that a test may crash the backend
// process that also runs the directory.
class ScriptedDirectory {
 public:
  enum class Fault {
    None,
    Slow,         // the real answer, held back for delayMs
    ServerError,  // HTTP 500 with a web server's error page
    CutOff,       // the real answer's headers and half its body, then the connection closes
    NotXml,       // HTTP 200 with a text that is neither XML nor JSON
  };

  // The target is the real directory's URL, such as "http://127.0.0.1:28081/". It listens on the
  // port given (any free one for 0), so that a backend started before it can be told where it is.
  explicit ScriptedDirectory(const std::string& targetUrl, int port = 0);
  ~ScriptedDirectory();
  ScriptedDirectory(const ScriptedDirectory&) = delete;
  ScriptedDirectory& operator=(const ScriptedDirectory&) = delete;

  // The directory URL for the app's settings.
  std::string url() const;
  void setFault(Fault fault, int delayMs = 0);
  // Requests taken so far.
  int requests() const;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace qmv::testing
