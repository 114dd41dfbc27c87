// Editing primitives of the document model (replace, insert, delete, split, protection,
// paragraph queries). The editing layer fills these in; until then the base operations
// leave the text unchanged.
#include "engine/WPRtfTxt.h"

void TWPRTFText::NotifyProtected(PTParagraph&, PTLine&, bool, int&) {}

void TWPRTFText::SetParagraphText(int, const unsigned char*, int, const TAttr*) {}

int TWPRTFText::InsertText(PTParagraph, PTLine, int, int, const std::string&) { return 0; }
