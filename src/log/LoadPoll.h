// Lets the window handle its input during the long steps of a load, and stops a cancelled one.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "common/WorkPoll.h"
#include "log/TPipelineHost.h"
#include "log/uLogProcess.h"

namespace skribo {

class TLoadPoll : public TWorkPoll {
 public:
  // The window gets its turn after intervalMs milliseconds of reported work.
  TLoadPoll(TPipelineHost& host, const TLoadState& state, uint32_t intervalMs);

  // Runs a conversion that hands its page to the sink it is given. A cancel seen by a poll
  // before the first piece was handed over empties the view and makes the result false; after
  // that the conversion goes on, and whoever drives it sees the cancel when it returns.
  using TSink = std::function<void(std::string_view)>;
  bool Run(const TSink& sink, const std::function<bool(const TSink&)>& convert);

 protected:
  void Poll() override;
  void WindowHadTurn() override;

 private:
  TPipelineHost& Host;
  const TLoadState& State;
  uint32_t IntervalMs;
  uint32_t Last;
  bool HandedOver = false;
};

}  // namespace skribo
