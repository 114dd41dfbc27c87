// Base of the embedded objects that live in the text (pictures, shapes, form fields, OLE).
// The object layer builds the full protocol on this class.
#pragma once

#include <string>

#include "platform/core/Classes.h"

class TWPObject : public TPersistent {
public:
    ~TWPObject() override = default;
    std::string ClassName() const override { return "TWPObject"; }
};
