#include "platform/core/Classes.h"

void TPersistent::Assign(const TPersistent* Source) {
    if (Source) Source->AssignTo(this);
    else AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* Dest) const {
    Dest->AssignError(this);
}

void TPersistent::AssignError(const TPersistent* Source) const {
    throw EConvertError("Cannot assign a " + (Source ? Source->ClassName() : std::string("nil")) +
                        " to a " + ClassName());
}
