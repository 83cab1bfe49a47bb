// The question asked before a modified document is discarded or closed.
#pragma once

class CodeEdit;

// 1: go on (nothing to save, or saved); 0: go on without saving (No); -1: stop (Cancel, or the
// save after Yes failed, so that the unsaved text is not discarded).
int checkSaved(CodeEdit *edit);
