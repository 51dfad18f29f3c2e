#include "log/LoadPoll.h"

#include "platform/Clock.h"

namespace skribo {

namespace {

struct TLoadCancelled {};

}  // namespace

TLoadPoll::TLoadPoll(TPipelineHost& host, const TLoadState& state, uint32_t intervalMs)
    : Host(host), State(state), IntervalMs(intervalMs), Last(SteadyTickCount()) {}

bool TLoadPoll::Run(const TSink& sink, const std::function<bool(const TSink&)>& convert) {
  try {
    return convert([&](std::string_view piece) {
      HandedOver = true;
      sink(piece);
    });
  } catch (const TLoadCancelled&) {
    Host.ClearView();
    return false;
  }
}

void TLoadPoll::Poll() {
  const uint32_t now = SteadyTickCount();
  if (now - Last < IntervalMs) return;
  Last = now;
  Host.ProcessMessages();
  if (State.CancelLoad && !HandedOver) throw TLoadCancelled{};
}

void TLoadPoll::WindowHadTurn() {
  Last = SteadyTickCount();
}

}  // namespace skribo
