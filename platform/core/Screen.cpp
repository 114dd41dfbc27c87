/*
 * Keeps the one mutable screen record, built on the first call.
 */
#include "platform/core/Screen.h"

TScreen& Screen() {
    static TScreen screen;
    return screen;
}
