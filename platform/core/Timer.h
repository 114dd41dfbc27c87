// Timers: TTimer fires OnTimer about every Interval milliseconds while Enabled. The ticks
// come from a timer service: the GUI's event loop in the program, a manual clock in tests.
// Until a service is installed no timer fires.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/core/Classes.h"

class TTimerService {
public:
    virtual ~TTimerService() = default;
    // Calls onTick every intervalMs (at least 1) until StopTimer; answers an id above 0.
    virtual int StartTimer(std::uint32_t intervalMs, std::function<void()> onTick) = 0;
    // An unknown id is no error.
    virtual void StopTimer(int id) = 0;
};

TTimerService& TimerService();
// Installs s (nullptr: the silent service again) and answers the one it replaces.
TTimerService* SetTimerService(TTimerService* s);

class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* AOwner = nullptr);
    ~TTimer() override;
    std::string ClassName() const override { return "TTimer"; }

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);                 // true at first
    std::uint32_t Interval() const { return FInterval; }
    void SetInterval(std::uint32_t Value);       // 1000 at first; 0 stops the timer
    // Sender is the timer. A handler may disable or free the timer.
    TNotifyEvent OnTimer;

private:
    void UpdateTimer();
    void Stop();
    bool FEnabled = true;
    std::uint32_t FInterval = 1000;
    int FId = 0;
    TTimerService* FService = nullptr;
};
