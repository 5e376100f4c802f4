// Per-thread message queues. There are no windows: every message is a thread message (hwnd null).
// A thread gets its queue the first time it calls one of these functions, calls CoInitialize, or
// starts through CreateThread.
#pragma once

#include "platform/types.h"

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
    DWORD lPrivate;
};
using LPMSG = MSG*;

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;
// Carries a callback: wParam is a PlatformMessageCallback, lParam its argument; DispatchMessageW runs it.
constexpr UINT WM_PLATFORM_CALLBACK = 0x03FE;
using PlatformMessageCallback = void (*)(LPARAM argument);

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

constexpr DWORD QS_KEY = 0x0001;
constexpr DWORD QS_MOUSEMOVE = 0x0002;
constexpr DWORD QS_MOUSEBUTTON = 0x0004;
constexpr DWORD QS_POSTMESSAGE = 0x0008;
constexpr DWORD QS_TIMER = 0x0010;
constexpr DWORD QS_PAINT = 0x0020;
constexpr DWORD QS_SENDMESSAGE = 0x0040;
constexpr DWORD QS_HOTKEY = 0x0080;
constexpr DWORD QS_ALLPOSTMESSAGE = 0x0100;
constexpr DWORD QS_RAWINPUT = 0x0400;
constexpr DWORD QS_MOUSE = QS_MOUSEMOVE | QS_MOUSEBUTTON;
constexpr DWORD QS_INPUT = QS_MOUSE | QS_KEY | QS_RAWINPUT;
constexpr DWORD QS_ALLEVENTS = QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY;
constexpr DWORD QS_ALLINPUT = QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY | QS_SENDMESSAGE;

// FALSE with ERROR_INVALID_THREAD_ID when the thread has no queue.
PLATFORM_API BOOL PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);
// Posts a WM_PLATFORM_CALLBACK message that runs callback(argument) when the target thread dispatches it.
PLATFORM_API BOOL PostThreadCallback(DWORD idThread, PlatformMessageCallback callback, LPARAM argument);
// WM_QUIT is delivered once no other posted message is waiting.
PLATFORM_API void PostQuitMessage(int nExitCode);
// hWnd is ignored. wMsgFilterMin = wMsgFilterMax = 0 takes every message. TRUE when a message was found.
PLATFORM_API BOOL PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
// Blocks for the next message; 0 for WM_QUIT, -1 on error, else non-zero.
PLATFORM_API BOOL GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
PLATFORM_API BOOL TranslateMessage(const MSG* lpMsg);  // no keyboard: always FALSE
PLATFORM_API LRESULT DispatchMessageW(const MSG* lpMsg);
// Waits for the handles (WaitForMultipleObjects rules) or for a message posted since the queue was last
// examined, when dwWakeMask holds QS_POSTMESSAGE or QS_ALLPOSTMESSAGE. WAIT_OBJECT_0 + nCount for the message.
PLATFORM_API DWORD MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL fWaitAll,
                                             DWORD dwMilliseconds, DWORD dwWakeMask);
