// The syntax checkers of the language support implement the editor's checker interface.
#pragma once

#include "ide/editor/core/CodeSyntaxChecker.h"
