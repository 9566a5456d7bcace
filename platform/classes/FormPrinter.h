#pragma once
// Turns a description tree into the stored text form, two blanks of indentation per level, one
// property per line; ParseFormText reads it back into an equal tree.
//
// Strings are quoted with doubled quotes; control characters and UTF-8 sequences become #code
// (the Unicode code point), so descriptions stay ASCII; bytes that are not valid UTF-8 stand
// inside the quotes as they are, so nothing is lost. Strings longer than 64 characters are split
// into pieces joined by '+' at the ends of lines; binary data is written 32 bytes to a line. A floating-point value that
// is not finite cannot be stored: EWriteError.

#include <string>

#include "platform/classes/FormTree.h"

std::string PrintFormText(const FormObject& object);
