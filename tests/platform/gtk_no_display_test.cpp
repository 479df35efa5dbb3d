// Without a display, window creation fails at once and the message loop
// does not wait for messages that cannot come.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

namespace {

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

TEST(GtkNoDisplay, WindowCreationFailsQuickly) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = L"NoDisplayWindow";
  ASSERT_NE(RegisterClassExW(&wc), 0);
  const auto start = std::chrono::steady_clock::now();
  HWND hwnd = CreateWindowExW(0, L"NoDisplayWindow", L"", WS_CAPTION | WS_SYSMENU, 0, 0, 0, 0,
                              nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(hwnd, nullptr);
  // A second attempt fails the same way.
  EXPECT_EQ(CreateWindowExW(0, L"NoDisplayWindow", L"", WS_CAPTION | WS_SYSMENU, 0, 0, 0, 0,
                            nullptr, nullptr, nullptr, nullptr),
            nullptr);
  MSG msg;
  EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), -1) << "nothing can arrive";
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

}  // namespace
