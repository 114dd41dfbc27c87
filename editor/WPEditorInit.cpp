#include "editor/WPEditorInit.h"

#include "engine/WPEngineInit.h"

void WPInitEditor() { WPRegisterEngineClasses(); }
