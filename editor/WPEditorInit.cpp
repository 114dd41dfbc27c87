#include "editor/WPEditorInit.h"

#include "formats/WPRegister.h"
#include "platform/core/Picture.h"
#include "platform/qt/QtStdCtrls.h"
// The shared find and replace dialogs of the rich-text editors.
#include "editor/WPSharedDialogs.h"

void WPInitEditor() {
    RegisterPictureClasses();
    WPRegisterAllClasses();
    // Form fields in an editor get real widgets; without them a field shows nothing at all.
    InstallQtControlPeers();
    // The shared find and replace dialogs of the rich-text editors.
    WPCreateSharedDialogs();
}
