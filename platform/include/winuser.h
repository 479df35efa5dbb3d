// user32 as this program uses it: windows, window classes, the thread message
// queue, placement, layered windows. Implemented by platform/shared on top of
// one window backend (platform/gtk or platform/headless).
#pragma once

#ifndef WINAPI
#include "windows.h"
#endif

// What the result means depends on the message. Messages the procedure does not handle belong to
// DefWindowProcW, whose result it should return.
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagPOINT {
  LONG x;
  LONG y;
} POINT, *PPOINT, *LPPOINT;

typedef struct tagSIZE {
  LONG cx;
  LONG cy;
} SIZE;

// Right and bottom lie just outside the rectangle, so the width is right - left: 10 to 110 is 100
// wide.
typedef struct tagRECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
} RECT, *PRECT, *LPRECT;
typedef const RECT* LPCRECT;

typedef struct tagMSG {
  // Null for a message posted to the thread instead of a window, WM_QUIT among them.
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
} MSG, *PMSG, *LPMSG;

typedef struct tagWNDCLASSEXW {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
  HICON hIconSm;
} WNDCLASSEXW, *LPWNDCLASSEXW;

// WM_NCCREATE and WM_CREATE point to this in lParam; lpCreateParams is the last argument of
// CreateWindowExW. Note the order: height before width and y before x.
typedef struct tagCREATESTRUCTW {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
} CREATESTRUCTW, *LPCREATESTRUCTW;

// ---- Messages ---------------------------------------------------------------
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
// Ends the message loop, as GetMessageW returns 0 for it; it is not sent to a window procedure.
#define WM_QUIT 0x0012
#define WM_SHOWWINDOW 0x0018
// Comes before WM_CREATE. A 0 result here stops the creation, while WM_CREATE stops it with -1.
#define WM_NCCREATE 0x0081
// The last message a window gets, and so the place to let go of data tied to it.
#define WM_NCDESTROY 0x0082
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCOMMAND 0x0112
#define WM_SIZING 0x0214
// Private messages of a window class start here; those from RegisterWindowMessageW lie at 0xC000
// and above.
#define WM_USER 0x0400

// WM_SIZING: the edge being dragged (wParam)
#define WMSZ_LEFT 1
// Corners are sums of their edges: top (3) plus right (2) is top right (5), bottom (6) plus left
// (1) is bottom left (7).
#define WMSZ_RIGHT 2
#define WMSZ_TOP 3
#define WMSZ_TOPLEFT 4
#define WMSZ_TOPRIGHT 5
#define WMSZ_BOTTOM 6
#define WMSZ_BOTTOMLEFT 7
#define WMSZ_BOTTOMRIGHT 8

// ShowWindow commands (also a started program's nShow)
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10
#define SW_FORCEMINIMIZE 11

// Hit-test codes
#define HTCAPTION 2
// From here on each code is the matching WMSZ value plus 9: left is 1 and 10, bottom right 8 and
// 17.
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17

// Virtual keys
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_F4 0x73

// ---- Styles -----------------------------------------------------------------
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
// Two bits, WS_BORDER and WS_DLGFRAME together: a test for a caption must compare both, or a mere
// border passes.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
// Adds up to 0x00CF0000. WS_VISIBLE is not in it, so such a window stays hidden until it is shown.
#define WS_OVERLAPPEDWINDOW \
  (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)

#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_APPWINDOW 0x00040000L
// A window needs this style before SetLayeredWindowAttributes can work on it.
#define WS_EX_LAYERED 0x00080000L

#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008

#define CW_USEDEFAULT (static_cast<int>(0x80000000))

// Negative indexes name the window's own fields; offsets from 0 up reach the extra bytes asked for
// in cbWndExtra.
#define GWL_WNDPROC (-4)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_WNDPROC (-4)
#define GWLP_USERDATA (-21)

// These flags say which of the key and alpha arguments counts; the other is ignored.
#define LWA_COLORKEY 0x00000001
#define LWA_ALPHA 0x00000002

#define COLOR_WINDOW 5
#define IDC_ARROW MAKEINTRESOURCEW(32512)

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

extern "C" {

// ---- Window classes and windows --------------------------------------------
ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* wc);
BOOL WINAPI GetClassInfoExW(HINSTANCE instance, LPCWSTR className, LPWNDCLASSEXW wc);
BOOL WINAPI UnregisterClassW(LPCWSTR className, HINSTANCE instance);
HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style,
                            int x, int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param);
BOOL WINAPI DestroyWindow(HWND hwnd);
LRESULT WINAPI DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// For a procedure that replaced another: it passes messages on to the one it displaced.
LRESULT WINAPI CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL WINAPI IsWindow(HWND hwnd);
HWND WINAPI GetParent(HWND hwnd);
HWND WINAPI GetDesktopWindow();
BOOL WINAPI IsWindowVisible(HWND hwnd);
BOOL WINAPI IsWindowEnabled(HWND hwnd);
BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable);
BOOL WINAPI IsIconic(HWND hwnd);
BOOL WINAPI IsZoomed(HWND hwnd);

LONG WINAPI GetWindowLongW(HWND hwnd, int index);
LONG WINAPI SetWindowLongW(HWND hwnd, int index, LONG value);
LONG_PTR WINAPI GetWindowLongPtrW(HWND hwnd, int index);
// Returns the former value, which may rightly be 0. Procedures and pointers need this form, as the
// LONG of SetWindowLongW would cut them on a 64-bit host.
LONG_PTR WINAPI SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value);

BOOL WINAPI SetWindowTextW(HWND hwnd, LPCWSTR text);
// maxCount includes the terminator, but GetWindowTextLengthW does not count it: a title of 5
// characters needs a buffer of 6.
int WINAPI GetWindowTextW(HWND hwnd, LPWSTR text, int maxCount);
int WINAPI GetWindowTextLengthW(HWND hwnd);

// ---- Placement ----------------------------------------------------------------
BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect);  // outer frame, screen coordinates
BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect);  // client area, origin (0, 0)
BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
// Tells whether the window was visible before, not whether the call succeeded.
BOOL WINAPI ShowWindow(HWND hwnd, int cmdShow);
BOOL WINAPI GetCursorPos(LPPOINT point);
HWND WINAPI SetFocus(HWND hwnd);
HWND WINAPI GetFocus();
BOOL WINAPI SetForegroundWindow(HWND hwnd);
BOOL WINAPI SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags);
BOOL WINAPI GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags);
HCURSOR WINAPI LoadCursorW(HINSTANCE instance, LPCWSTR cursorName);

// ---- The thread message queue -----------------------------------------------
BOOL WINAPI PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void WINAPI PostQuitMessage(int exitCode);
// Returns after the window procedure has handled the message, so pointers to locals may be sent.
// PostMessageW returns at once, and they may be gone by then.
LRESULT WINAPI SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Returns 0 for WM_QUIT, -1 on error, non-zero otherwise; waits for a message.
BOOL WINAPI GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
// Does not wait: 0 means that no message was there.
BOOL WINAPI PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg);
// Turns key messages into WM_CHAR in the queue, so accelerators must be tried before it.
BOOL WINAPI TranslateMessage(const MSG* msg);
LRESULT WINAPI DispatchMessageW(const MSG* msg);
// The same name gives the same number, which is known only at run time and so cannot be a case
// label.
UINT WINAPI RegisterWindowMessageW(LPCWSTR name);

}  // extern "C"
