// The Windows API as this program uses it: types, constants with their
// documented Windows values, and the kernel32, advapi32, user32 and shell32
// calls. Implemented by platform/posix (files, registry, process, version),
// platform/shared (windows and the message queue) and one window backend
// (platform/gtk or platform/headless).
#pragma once

#include <cstddef>
#include <cstdint>

#define WINAPI
#define CALLBACK
#define APIENTRY
#define STDMETHODCALLTYPE
#define FAR
#define NEAR

// ---- Base types (Windows widths, not the host's: LONG is 32-bit) ----------
typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
// Fixed at 32 bits because long is 64 bits wide on many hosts; a POINT of two LONGs thus stays 8
// bytes.
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int32_t INT;
typedef uint32_t UINT;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef char CHAR;
// A character above U+FFFF takes two elements: U+1F600 is 0xD83D followed by 0xDE00, and counts as
// two in string lengths.
typedef wchar_t WCHAR;  // holds one UTF-16 code unit
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef uintptr_t UINT_PTR;
typedef intptr_t INT_PTR;
typedef uintptr_t ULONG_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t DWORD_PTR;
// Message parameters and results are as wide as a pointer, because messages carry pointers in
// them; CAxWindow::QueryHost casts such a result back to an object.
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
// Signed and exactly 32 bits, since failure is the top bit: E_FAIL, 0x80004005, must come out
// negative for FAILED to see it.
typedef int32_t HRESULT;
typedef DWORD LCID;
typedef DWORD REGSAM;
typedef WORD ATOM;
typedef DWORD COLORREF;

typedef void VOID;
typedef void* PVOID;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef BOOL* LPBOOL;
typedef BYTE* LPBYTE;
typedef DWORD* LPDWORD;
typedef DWORD* PDWORD;
typedef LONG* PLONG;
typedef CHAR* LPSTR;
typedef const CHAR* LPCSTR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef WCHAR* PWSTR;
typedef const WCHAR* PCWSTR;
typedef WCHAR OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
typedef LPWSTR LPTSTR;
typedef LPCWSTR LPCTSTR;

#define TRUE 1
#define FALSE 0
#define MAX_PATH 260

// Gives each handle kind its own pointer type, so passing an HMENU where an HWND is expected does
// not compile. The struct is only a tag for the type. HANDLE itself is void* and accepts them all.
#define DECLARE_HANDLE(name) \
  struct name##__ { int unused; }; \
  typedef struct name##__* name
typedef void* HANDLE;
typedef HANDLE* PHANDLE;
DECLARE_HANDLE(HINSTANCE);
DECLARE_HANDLE(HWND);
DECLARE_HANDLE(HKEY);
DECLARE_HANDLE(HRSRC);
DECLARE_HANDLE(HMENU);
DECLARE_HANDLE(HICON);
DECLARE_HANDLE(HBRUSH);
DECLARE_HANDLE(HMONITOR);
typedef HINSTANCE HMODULE;
typedef HICON HCURSOR;
typedef HANDLE HGLOBAL;
typedef HKEY* PHKEY;
// The real signature is lost here: cast the pointer to the function's true type before calling it.
typedef intptr_t (*FARPROC)();

// All bits set, not null, so a null test does not catch it.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))

// The result is unsigned. For a signed coordinate convert it to SHORT: 0xFFFE reads as 65534 here,
// but as -2 after the conversion.
#define LOWORD(l) (static_cast<WORD>(static_cast<DWORD_PTR>(l) & 0xffff))
#define HIWORD(l) (static_cast<WORD>((static_cast<DWORD_PTR>(l) >> 16) & 0xffff))
// Both halves are cut to 16 bits first, so a negative low half cannot spill its sign into the high
// one: MAKELONG(-1, 2) is 0x0002FFFF. The DWORD cast keeps the shift unsigned.
#define MAKELONG(a, b) \
  (static_cast<LONG>((static_cast<WORD>(a)) | (static_cast<DWORD>(static_cast<WORD>(b)) << 16)))
// Passing through DWORD stops sign extension in a 64-bit LPARAM: a high half of 0x8000 with a low
// half of 0 gives 0x80000000 with the upper 32 bits clear.
#define MAKELPARAM(l, h) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(l, h))))

// ---- Error codes ----------------------------------------------------------
#define ERROR_SUCCESS 0L
#define NO_ERROR 0L
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_BAD_FORMAT 11L
#define ERROR_GEN_FAILURE 31L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_BAD_EXE_FORMAT 193L
#define ERROR_FILENAME_EXCED_RANGE 206L
#define ERROR_MORE_DATA 234L
#define ERROR_INVALID_FLAGS 1004L
#define ERROR_NO_ASSOCIATION 1155L
#define ERROR_CANCELLED 1223L
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_TLW_WITH_WSCHILD 1406L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_CLASS_HAS_WINDOWS 1412L

extern "C" {

// ---- Errors, process, module (platform/posix) -----------------------------
DWORD WINAPI GetLastError();
// The last error means something only right after a call that reports failure through it. Set it
// to 0 before a call whose 0 result may also be a valid value, such as SetWindowLongPtrW.
void WINAPI SetLastError(DWORD error);

LPWSTR WINAPI GetCommandLineW();
// The size counts characters, not bytes. A result equal to the size means that the path was cut.
DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR filename, DWORD size);
HMODULE WINAPI GetModuleHandleW(LPCWSTR moduleName);
HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName);
FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName);
BOOL WINAPI CloseHandle(HANDLE handle);

// ---- Files and system directory (platform/posix) --------------------------
#define INVALID_FILE_ATTRIBUTES (static_cast<DWORD>(-1))
// Attributes are single bits to test with &. Compare with INVALID_FILE_ATTRIBUTES first: it has
// all bits set, so a missing file would otherwise pass as a directory.
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400

// On success the result is the length without the terminator; when the buffer is too small it is
// the size needed, terminator included.
UINT WINAPI GetSystemDirectoryW(LPWSTR buffer, UINT size);
DWORD WINAPI GetFileAttributesW(LPCWSTR fileName);
BOOL WINAPI DeleteFileW(LPCWSTR fileName);

// ---- Registry (platform/posix), read-only ---------------------------------
#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000000)))
// The root keys are fixed values in a pointer type, not addresses; they must not be dereferenced.
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002)))
#define HKEY_USERS (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000003)))

#define KEY_QUERY_VALUE 0x0001
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
// A combination: query (0x1), enumerate (0x8) and notify (0x10) make 0x19, and the standard read
// right adds 0x20000.
#define KEY_READ 0x20019
// These two choose the 64-bit or the 32-bit registry view. Add one of them to the access rights,
// not both.
#define KEY_WOW64_64KEY 0x0100
#define KEY_WOW64_32KEY 0x0200

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_DWORD_BIG_ENDIAN 5
#define REG_LINK 6
#define REG_MULTI_SZ 7
#define REG_QWORD 11

LONG WINAPI RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM desired, PHKEY result);
// The size is in bytes, goes in as the buffer's capacity and comes out as the data's length.
// Errors are the return value, not GetLastError. String data may lack a terminator, so do not rely
// on one.
LONG WINAPI RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type,
                             LPBYTE data, LPDWORD dataSize);
LONG WINAPI RegCloseKey(HKEY key);

// ---- Version sources (platform/posix) -------------------------------------
#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2

typedef struct _OSVERSIONINFOW {
  // To be set by the caller before GetVersionExW, which learns from it which of the two structures
  // it was given.
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
} OSVERSIONINFOW, *POSVERSIONINFOW, *LPOSVERSIONINFOW, RTL_OSVERSIONINFOW, *PRTL_OSVERSIONINFOW;

// The leading members repeat OSVERSIONINFOW in the same order, which is what lets a pointer to
// this structure be cast and passed to GetVersionExW.
typedef struct _OSVERSIONINFOEXW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
} OSVERSIONINFOEXW, *POSVERSIONINFOEXW, *LPOSVERSIONINFOEXW, RTL_OSVERSIONINFOEXW;

// Accepts a size member of sizeof(OSVERSIONINFOW) or sizeof(OSVERSIONINFOEXW).
BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW info);

// ---- Debugger (platform/posix) --------------------------------------------
BOOL WINAPI IsDebuggerPresent();
void WINAPI OutputDebugStringA(LPCSTR text);
void WINAPI OutputDebugStringW(LPCWSTR text);

// ---- National language support (platform/posix) --------------------------
#define LCMAP_LOWERCASE 0x00000100
#define LCMAP_UPPERCASE 0x00000200
#define LOCALE_NAME_USER_DEFAULT nullptr
#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_USER_DEFAULT 0x0400

typedef struct _nlsversioninfoex* LPNLSVERSIONINFO;
// A source count of -1 means null-terminated, and the result then counts the terminator. A
// destination count of 0 only asks for the size needed.
int WINAPI LCMapStringEx(LPCWSTR localeName, DWORD mapFlags, LPCWSTR src, int srcCount,
                         LPWSTR dest, int destCount, LPNLSVERSIONINFO versionInfo,
                         LPVOID reserved, LPARAM sortHandle);

// ---- ANSI code page (platform/shared) ---------------------------------------
// The stand-in's ANSI code page is Windows-1252; only CP_ACP is supported.
#define CP_ACP 0

// Counts work as in LCMapStringEx: "abc" with -1 needs 4 wide characters. Bytes are not simply
// widened: 0x80 in Windows-1252 is the euro sign, U+20AC.
int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteCount,
                               LPWSTR wide, int wideCount);
// A character that the code page lacks is replaced by the default character, and usedDefaultChar
// reports that this loss took place.
int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideCount,
                               LPSTR multiByte, int multiByteCount, LPCSTR defaultChar,
                               LPBOOL usedDefaultChar);

// ---- Resources of the executable (platform/posix) -------------------------
#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
// A name below 0x10000 is a number in pointer form, as MAKEINTRESOURCEW makes it. Test this before
// reading it as a string.
#define IS_INTRESOURCE(r) ((reinterpret_cast<ULONG_PTR>(r) >> 16) == 0)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)
#define RT_VERSION MAKEINTRESOURCEW(16)
#define RT_HTML MAKEINTRESOURCEW(23)
#define RT_MANIFEST MAKEINTRESOURCEW(24)

// Names and types compare without regard to ASCII letter case, as on Windows.
HRSRC WINAPI FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
// The order is find, load, lock: this takes the HRSRC of FindResourceW, and its result goes to
// LockResource. SizeofResource takes the HRSRC again. The bytes carry no terminator of their own,
// so the size must go with them.
HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC resource);
LPVOID WINAPI LockResource(HGLOBAL data);
DWORD WINAPI SizeofResource(HMODULE module, HRSRC resource);

// ---- Shell execution (platform/posix) -------------------------------------
// The show commands (SW_*) are user32's: winuser.h.

// ShellExecuteW's failure values (32 or less).
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

#define SEE_MASK_DEFAULT 0x00000000
// With this flag hProcess receives the started process, and the caller must close that handle.
#define SEE_MASK_NOCLOSEPROCESS 0x00000040
#define SEE_MASK_FLAG_NO_UI 0x00000400

typedef struct _SHELLEXECUTEINFOW {
  // The caller sets this to the structure's size before the call.
  DWORD cbSize;
  ULONG fMask;
  HWND hwnd;
  LPCWSTR lpVerb;
  LPCWSTR lpFile;
  LPCWSTR lpParameters;
  LPCWSTR lpDirectory;
  int nShow;
  // Written by the call: above 32 on success, otherwise one of the SE_ERR values.
  HINSTANCE hInstApp;
  void* lpIDList;
  LPCWSTR lpClass;
  HKEY hkeyClass;
  DWORD dwHotKey;
  union {
    HANDLE hIcon;
    HANDLE hMonitor;
  };
  HANDLE hProcess;
} SHELLEXECUTEINFOW, *LPSHELLEXECUTEINFOW;

// The parameters are split with the CommandLineToArgvW rules and the file is
// executed directly, never through a shell.
BOOL WINAPI ShellExecuteExW(SHELLEXECUTEINFOW* info);
// Returns a value above 32 on success, the Windows error code otherwise.
HINSTANCE WINAPI ShellExecuteW(HWND hwnd, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters,
                               LPCWSTR directory, int showCmd);

// ---- Program entry, called by the stand-in's main -------------------------
int WINAPI WinMain(HINSTANCE instance, HINSTANCE prevInstance, LPSTR cmdLine, int showCmd);

}  // extern "C"

#include "winuser.h"
