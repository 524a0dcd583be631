#pragma once

#include <memory>
#include <string>

namespace qmv::testing {

// A local TCP link to a server, which a test can cut: a phone that signed in for real through it
// then finds the server gone, as when the network drops, or answered by a proxy that cannot reach
// it. Runs on Qt's event loop.
class CuttableLink {
 public:
  // The target is a URL such as "http://127.0.0.1:28080/1/".
  explicit CuttableLink(const std::string& targetUrl);
  ~CuttableLink();
  CuttableLink(const CuttableLink&) = delete;
  CuttableLink& operator=(const CuttableLink&) = delete;

  // The target URL with the link's own port in place of the target's.
  std::string url() const;
  // Drops every open connection and refuses new ones.
  void cut();
  // Answers every request with 503 and a web server's HTML page, as a backend behind a proxy
  // does while it is down; open connections are dropped.
  void answerUnavailable();
  // Takes connections on the same port again and passes them on, as when the network comes back.
  void mend();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace qmv::testing
