// Start-up of the editor layer (shared find and replace dialogs, process-wide defaults).
#pragma once

void WPInitEditor();
