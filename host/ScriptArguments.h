// Reading the page's arguments from a DISPPARAMS. Of n arguments, the k-th
// in script order (k from 1) is element n - k. A field is read only when the
// variant's type matches: a variant of another type counts as absent, so no
// number is ever taken for a pointer.
#pragma once

#include <ole2.h>

namespace script_arguments {

// The number of arguments; 0 for a missing block or argument array.
UINT Count(const DISPPARAMS* params);

// The k-th argument in script order (k from 1), or null when there is none.
const VARIANT* At(const DISPPARAMS* params, UINT k);

// A whole number: VT_I4, VT_INT, VT_I2, VT_I1, VT_UI1, VT_UI2, VT_UI4 or
// VT_UINT (the page's whole numbers arrive as VT_I4). False for any other
// type or a missing argument.
bool ReadWholeNumber(const VARIANT* v, int* value);

// A text: true for VT_BSTR (whose string may be null, the empty text).
bool ReadText(const VARIANT* v, const wchar_t** text);

}  // namespace script_arguments
