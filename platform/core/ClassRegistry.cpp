/*
 * Builds the ckOther registry on the first call and then shares it.
 */
#include "platform/core/ClassRegistry.h"

TClassRegistry<TPersistent>& OtherClasses() {
    static TClassRegistry<TPersistent> registry(ckOther);
    return registry;
}
