#include "editor/WPEditorInit.h"

#include "formats/WPRegister.h"
#include "platform/core/Picture.h"
// The shared find and replace dialogs of the rich-text editors.
#include "editor/WPSharedDialogs.h"

void WPInitEditor() {
    RegisterPictureClasses();
    WPRegisterAllClasses();
    // The shared find and replace dialogs of the rich-text editors.
    WPCreateSharedDialogs();
}
