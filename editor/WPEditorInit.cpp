#include "editor/WPEditorInit.h"

#include "engine/WPEngineInit.h"
#include "platform/core/Picture.h"

void WPInitEditor() {
    RegisterPictureClasses();
    WPRegisterEngineClasses();
}
