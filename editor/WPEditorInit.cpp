#include "editor/WPEditorInit.h"

#include "formats/WPRegister.h"
#include "platform/core/Picture.h"

void WPInitEditor() {
    RegisterPictureClasses();
    WPRegisterAllClasses();
}
