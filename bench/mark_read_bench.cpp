// Opening a conversation that holds 500 messages the viewer has not read: the requests that mark
// them read, counted on the fake backend, which stores each update as Parse Server would, so that
// a count that leaves messages unread cannot pass.
#include <benchmark/benchmark.h>

#include "bubble_test_phone.h"
#include "goals.h"

namespace qmv::bench {
namespace {

using testing::Match;

constexpr int kUnread = 500;

const Goal kRequests{"mark read of 500 messages, requests sent on opening their conversation",
                     "requests", "<= 10 (one per 50 messages)"};

void BM_MarkReadOf500(benchmark::State& state) {
  std::size_t requests = 0;
  for (auto _ : state) {
    testing::BubbleTestPhone phone;
    phone.signInAsParent();
    for (int i = 0; i < kUnread; ++i) {
      phone.backend.add("Message", testing::incomingText("unread" + std::to_string(i), i % 60,
                                                         "see you on Thursday"));
    }
    phone.openAsParent();
    const std::size_t before = phone.backend.sent(Match::writes()).size();
    phone.backend.serve();
    requests = phone.backend.sent(Match::writes()).size() - before;
    for (const auto& [id, message] : phone.backend.records("Message")) {
      if (!message.value("read", false)) {
        state.SkipWithError(("the message " + id + " was left unread").c_str());
        return;
      }
    }
  }
  state.counters["requests"] = static_cast<double>(requests);
  kRequests.report(static_cast<double>(requests));
}
BENCHMARK(BM_MarkReadOf500)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qmv::bench
