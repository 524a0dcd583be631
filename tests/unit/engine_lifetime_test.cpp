/*
 * Checks that callbacks bound to an owner stop running once it is destroyed or renewed, and that a
 * copy of the owner is not tied to the original's end.
 */
#include "engine/lifetime.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace qmv::engine {
namespace {

TEST(Lifetime, BoundCallbacksGoQuietWhenTheOwnerEndsOrStartsAnew) {
  std::vector<int> heard;
  std::function<void(int)> fromGoneOwner;
  std::function<bool()> answerOfGoneOwner;
  {
    const Lifetime owner;
    fromGoneOwner = owner.bind([&](int n) { heard.push_back(n); });
    answerOfGoneOwner = owner.bind([] { return true; });
    fromGoneOwner(1);
  }
  // The wrapper may still be called after its owner has gone: 2 is dropped, and the bool version
  // below returns false instead of true.
  fromGoneOwner(2);
  EXPECT_FALSE(answerOfGoneOwner()) << "a silenced callback returns the default";

  Lifetime renewed;
  std::function<void(int)> earlierRound = renewed.bind([&](int n) { heard.push_back(n); });
  // Renewing silences what was bound before but not what is bound after, so 3 is lost and 4 is
  // heard.
  renewed.renew();
  std::function<void(int)> laterRound = renewed.bind([&](int n) { heard.push_back(n); });
  earlierRound(3);
  laterRound(4);
  EXPECT_EQ(heard, (std::vector<int>{1, 4}));
}

TEST(Lifetime, ACopiedOwnerHasALifetimeOfItsOwn) {
  int heard = 0;
  // Held by pointer so that the original can be ended while its copy lives on.
  auto original = std::make_unique<Lifetime>();
  const Lifetime copy = *original;
  auto fromCopy = copy.bind([&] { ++heard; });
  original.reset();
  fromCopy();
  EXPECT_EQ(heard, 1);
}

}  // namespace
}  // namespace qmv::engine
