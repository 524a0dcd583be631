#include "app/broadcast_check.h"

#include "app/lifecycle.h"

namespace qmv::app {

void BroadcastCheck::whenShown(const std::string& /*prevView*/) {
  if (lifecycle_.calledCheckBroadcastMsgs) return;
  // The queries and the broadcast view come with a later screen's work; until then only the
  // flag is kept, and the busy indicator is left alone, since nothing would switch it off again.
  lifecycle_.calledCheckBroadcastMsgs = true;
}

}  // namespace qmv::app
