// Start-up registrations of the engine: readers, writers and embedded-object classes are
// registered by explicit calls here, made once at program start and in each test main.
#pragma once

void WPRegisterEngineClasses();
