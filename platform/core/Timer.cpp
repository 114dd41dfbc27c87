/*
 * Drives TTimer objects from one replaceable timer service that the whole program shares. Changes
 * of state or interval go through UpdateTimer, which stops the running service timer and starts a
 * fresh one if the timer is enabled and its interval is not 0. A timer already running stays with
 * its old service until its next update.
 */
#include "platform/core/Timer.h"

namespace {

class TSilentTimerService : public TTimerService {
public:
    int StartTimer(std::uint32_t, std::function<void()>) override { return ++FLast; }
    void StopTimer(int) override {}

private:
    int FLast = 0;
};

TSilentTimerService& silentService() {
    static TSilentTimerService s;
    return s;
}

TTimerService* installed = nullptr;

}  // namespace

TTimerService& TimerService() { return installed ? *installed : silentService(); }

TTimerService* SetTimerService(TTimerService* s) {
    TTimerService* old = installed;
    installed = s;
    return old;
}

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) { UpdateTimer(); }

TTimer::~TTimer() { Stop(); }

void TTimer::SetEnabled(bool Value) {
    if (Value == FEnabled) return;
    FEnabled = Value;
    UpdateTimer();
}

void TTimer::SetInterval(std::uint32_t Value) {
    if (Value == FInterval) return;
    FInterval = Value;
    UpdateTimer();
}

void TTimer::Stop() {
    // A service replaced since the start may be gone; its timers went with it.
    if (FId != 0 && FService == &TimerService()) FService->StopTimer(FId);
    FId = 0;
    FService = nullptr;
}

void TTimer::UpdateTimer() {
    Stop();
    if (!FEnabled || FInterval == 0) return;
    FService = &TimerService();
    // The callback holds a bare this, so the destructor has to stop the service timer first.
    FId = FService->StartTimer(FInterval, [this] {
        if (OnTimer) OnTimer(this);
    });
}
