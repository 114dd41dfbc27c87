// Start-up registrations: readers, writers and embedded-object classes are registered by
// explicit calls here, made once at program start and in each test main. This unit sits
// above the engine because it is the one place that knows every format and object unit;
// the engine itself reaches them only through the registries.
#pragma once

void WPRegisterAllClasses();
