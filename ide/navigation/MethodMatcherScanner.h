// Makes the declaration parser the source of the editor's go-to-method and go-to-include
// choosers (the matcher in the language support cannot reach this library itself).
#pragma once

void installMethodMatcherScanner();
