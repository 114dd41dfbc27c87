#include "formats/WPRegister.h"

#include "engine/WPObj.h"
#include "engine/WPRtfIO.h"
#include "formats/WPReadHT.h"
#include "formats/WPReadRTF.h"
#include "formats/WPWrtHT.h"
#include "formats/WPWrtRTF.h"
#include "formats/Wpread2.h"
#include "formats/Wpwrite2.h"
// Shapes, form fields and the OLE object.
#include "objects/WPEmForm.h"
#include "objects/WPOleObj.h"
// Picture object and paint box.
#include "objects/WPEmObj.h"

void WPRegisterAllClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    WPSetEngineDefaults();
    // Each reader, writer and object unit adds its registration call here as it lands.
    RegisterWpread2();
    RegisterWpwrite2();
    RegisterWPWrtHT();
    RegisterWPWrtRTF();
    // HTML reader
    RegisterWPReadHT();
    WPRegisterObjectClasses();
    // Shapes, form fields and the OLE object.
    RegisterWPEmForm();
    RegisterWPOleObj();
    // RTF reader: its keyword table and the class "TWPRTFReader".
    RegisterWPReadRTF();
    // Picture object and paint box, with the picture extensions.
    RegisterWPEmObj();
}
