#pragma once
// The few Windows-style scalar types the installer's interfaces are written in.
#include <cstdint>

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef int BOOL;
constexpr BOOL FALSE = 0;
constexpr BOOL TRUE = 1;

struct CWindowHandleTag;
typedef CWindowHandleTag* HWND;  // opaque; see platform/Messages.h
