// COM and OLE Automation as this program uses them: GUIDs, HRESULTs,
// IUnknown, IDispatch, BSTR, VARIANT and DISPPARAMS. Implemented by
// platform/shared.
#pragma once

#include <cstring>

#include "windows.h"

// Declares the binary vocabulary of COM and OLE Automation that the other headers build on.
// Objects are reached through IUnknown, whose QueryInterface finds further interfaces by GUID and
// whose reference count controls lifetime. IDispatch adds calls by name: GetIDsOfNames turns a
// name into a DISPID, and Invoke takes that number with the arguments packed as VARIANTs in a
// DISPPARAMS. Results travel as HRESULTs, where a negative value means failure.
typedef struct _GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
} GUID, IID, CLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

// Comparing raw bytes is valid because the struct has no padding: 4 + 2 + 2 + 8 bytes make 16.
inline bool IsEqualGUID(REFGUID a, REFGUID b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
#define IsEqualIID(a, b) IsEqualGUID(a, b)
inline bool operator==(REFGUID a, REFGUID b) { return IsEqualGUID(a, b); }
inline bool operator!=(REFGUID a, REFGUID b) { return !IsEqualGUID(a, b); }

typedef LONG SCODE;
typedef LONG DISPID;
typedef DISPID MEMBERID;
typedef uint16_t VARTYPE;
typedef int16_t VARIANT_BOOL;
typedef OLECHAR* BSTR;
typedef double DATE;

// Tests the sign only, so S_FALSE (1) counts as success too; compare with S_OK where the
// difference matters.
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)

#define S_OK static_cast<HRESULT>(0x00000000L)
#define S_FALSE static_cast<HRESULT>(0x00000001L)
#define E_NOTIMPL static_cast<HRESULT>(0x80004001L)
#define E_NOINTERFACE static_cast<HRESULT>(0x80004002L)
#define E_POINTER static_cast<HRESULT>(0x80004003L)
#define E_ABORT static_cast<HRESULT>(0x80004004L)
#define E_FAIL static_cast<HRESULT>(0x80004005L)
#define E_UNEXPECTED static_cast<HRESULT>(0x8000FFFFL)
#define E_ACCESSDENIED static_cast<HRESULT>(0x80070005L)
#define E_HANDLE static_cast<HRESULT>(0x80070006L)
#define E_OUTOFMEMORY static_cast<HRESULT>(0x8007000EL)
#define E_INVALIDARG static_cast<HRESULT>(0x80070057L)
#define DISP_E_MEMBERNOTFOUND static_cast<HRESULT>(0x80020003L)
#define DISP_E_TYPEMISMATCH static_cast<HRESULT>(0x80020005L)
#define DISP_E_UNKNOWNNAME static_cast<HRESULT>(0x80020006L)
#define DISP_E_BADVARTYPE static_cast<HRESULT>(0x80020008L)
#define DISP_E_EXCEPTION static_cast<HRESULT>(0x80020009L)
#define DISP_E_BADPARAMCOUNT static_cast<HRESULT>(0x8002000EL)
#define CONNECT_E_NOCONNECTION static_cast<HRESULT>(0x80040200L)
#define CONNECT_E_ADVISELIMIT static_cast<HRESULT>(0x80040201L)
// Maps a Windows error code into the 0x8007xxxx range: ERROR_ACCESS_DENIED (5) becomes 0x80070005,
// which is E_ACCESSDENIED. Zero and values already negative pass through unchanged. The argument
// is evaluated more than once, so it must have no side effects.
#define HRESULT_FROM_WIN32(x)                                                      \
  (static_cast<HRESULT>(x) <= 0 ? static_cast<HRESULT>(x)                          \
                                : static_cast<HRESULT>((static_cast<uint32_t>(x) & 0x0000FFFF) | \
                                                       0x80070000u))

// True is -1, all bits set, and not the 1 of TRUE; comparing a VARIANT_BOOL with TRUE therefore
// fails. Test against VARIANT_FALSE instead.
#define VARIANT_TRUE static_cast<VARIANT_BOOL>(-1)
#define VARIANT_FALSE static_cast<VARIANT_BOOL>(0)

#define DISPID_UNKNOWN (-1)
#define DISPID_VALUE 0
// The identifier that names the new value among the named arguments of a property put.
#define DISPID_PROPERTYPUT (-3)
#define DISPATCH_METHOD 0x1
#define DISPATCH_PROPERTYGET 0x2
#define DISPATCH_PROPERTYPUT 0x4
#define DISPATCH_PROPERTYPUTREF 0x8

enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  // This and VT_BYREF are flags added to a base type: VT_BYREF | VT_I4 is 0x4003, a pointer to a
  // LONG. A switch on the plain types does not match such values.
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
};

struct ITypeInfo;

struct IUnknown {
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) = 0;
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE Release() = 0;

 protected:
  ~IUnknown() = default;  // lifetime goes through Release
};
typedef IUnknown* LPUNKNOWN;

struct IDispatch;

typedef struct tagVARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  // The members share storage, so vt must be checked before one is read and set together with the
  // member that is written.
  union {
    LONGLONG llVal;
    LONG lVal;
    BYTE bVal;
    SHORT iVal;
    float fltVal;
    double dblVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    DATE date;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    CHAR cVal;
    USHORT uiVal;
    ULONG ulVal;
    ULONGLONG ullVal;
    INT intVal;
    UINT uintVal;
    struct tagVARIANT* pvarVal;
    void* byref;
  };
} VARIANT, VARIANTARG, *LPVARIANT, *LPVARIANTARG;

// For a call f(a, b, c), cArgs is 3, rgvarg[0] holds c and rgvarg[2] holds a; argument i, counted
// from 0, is at cArgs - 1 - i. Named arguments come first in rgvarg and are included in cArgs.
typedef struct tagDISPPARAMS {
  VARIANTARG* rgvarg;  // last argument first
  DISPID* rgdispidNamedArgs;
  UINT cArgs;
  UINT cNamedArgs;
} DISPPARAMS;

typedef struct tagEXCEPINFO {
  WORD wCode;
  WORD wReserved;
  BSTR bstrSource;
  BSTR bstrDescription;
  BSTR bstrHelpFile;
  DWORD dwHelpContext;
  void* pvReserved;
  HRESULT(STDMETHODCALLTYPE* pfnDeferredFillIn)(struct tagEXCEPINFO*);
  SCODE scode;
} EXCEPINFO;

struct IDispatch : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count,
                                                  LCID lcid, DISPID* dispIds) = 0;
  virtual HRESULT STDMETHODCALLTYPE Invoke(DISPID dispId, REFIID riid, LCID lcid, WORD flags,
                                           DISPPARAMS* params, VARIANT* result,
                                           EXCEPINFO* excepInfo, UINT* argErr) = 0;

 protected:
  ~IDispatch() = default;
};
typedef IDispatch* LPDISPATCH;

struct IStream;

extern "C" {
extern const IID IID_NULL;
extern const IID IID_IUnknown;
extern const IID IID_IDispatch;
extern const IID IID_IDispatchEx;

// BSTR: length-prefixed, NUL-terminated; a null BSTR is the empty text.
BSTR WINAPI SysAllocString(const OLECHAR* text);
// Takes the length in characters, so the text may contain NULs that SysAllocString would stop at.
BSTR WINAPI SysAllocStringLen(const OLECHAR* text, UINT length);
void WINAPI SysFreeString(BSTR text);
UINT WINAPI SysStringLen(BSTR text);

// Sets the type to VT_EMPTY without freeing anything, so it is for fresh storage. A VARIANT that
// already holds a value needs VariantClear, or its string or reference leaks.
void WINAPI VariantInit(VARIANTARG* v);
HRESULT WINAPI VariantClear(VARIANTARG* v);
HRESULT WINAPI VariantCopy(VARIANTARG* dest, const VARIANTARG* src);

// Each successful call, S_FALSE included, needs one matching OleUninitialize on the same thread.
HRESULT WINAPI OleInitialize(LPVOID reserved);
void WINAPI OleUninitialize();
}
