// The root classes of the class library: TObject and TPersistent with its Assign protocol.
#pragma once

#include <functional>
#include <string>

#include "platform/core/SysUtils.h"

class TObject {
public:
    virtual ~TObject() = default;
    virtual std::string ClassName() const { return "TObject"; }
};

// Assign(src) asks src to copy itself into this object (AssignTo); a class that knows
// neither side raises the cannot-assign error before anything changes.
class TPersistent : public TObject {
public:
    std::string ClassName() const override { return "TPersistent"; }
    virtual void Assign(const TPersistent* Source);

protected:
    virtual void AssignTo(TPersistent* Dest) const;
    [[noreturn]] void AssignError(const TPersistent* Source) const;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
