// Sets a variable for the time of a scope and puts the old value back on every exit, also
// when an exception leaves the scope. Lock flags (UpdateLock, Busy, ProgramInput ...) and
// temporary settings are held by one of these rather than set and cleared by hand.
#pragma once

#include <utility>

template <class T>
class TRestore {
public:
    TRestore(T& var, T value) : FVar(var), FOld(std::move(var)) { FVar = std::move(value); }
    ~TRestore() { FVar = std::move(FOld); }
    TRestore(const TRestore&) = delete;
    TRestore& operator=(const TRestore&) = delete;

private:
    T& FVar;
    T FOld;
};

// The common case: a flag switched on (or to value) for the scope.
class TFlagGuard : public TRestore<bool> {
public:
    explicit TFlagGuard(bool& flag, bool value = true) : TRestore<bool>(flag, value) {}
};
