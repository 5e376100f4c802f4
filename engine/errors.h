// The system's own result codes (facility 766) as COM error information.
#pragma once

#include "platform/types.h"

// The message of a facility-766 code: the table text, or "Unknown error" for any other code of it.
const OLECHAR* FonolixErrorMessage(HRESULT code);

// Sets COM error information for a failure code of facility 766 (description = `text`, or the code's
// message when `text` is null; GUID = IPOLTFonolixManager; source = the manager's registered ProgID)
// and returns `code` unchanged. Success codes and other facilities pass through untouched.
HRESULT ReportFonolixError(HRESULT code, const OLECHAR* text);
