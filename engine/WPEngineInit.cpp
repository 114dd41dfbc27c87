#include "engine/WPEngineInit.h"

void WPRegisterEngineClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    // Each reader, writer and object unit adds its registration call here as it lands.
}
