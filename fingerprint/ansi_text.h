// Conversions between BSTRs and the ANSI code page texts the fingerprint documents hold.
#pragma once

#include <string>

#include "platform/oleauto.h"

// A new BSTR with the text, or NULL when it cannot be made.
BSTR AnsiToBstr(const char* text);
// False for a null text or one the code page cannot take.
bool BstrToAnsi(const char16_t* text, std::string* out);
