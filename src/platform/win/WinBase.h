#pragma once

#include <QString>
#include <cstdint>

// Value types and constants of the system services that the program's code is
// written in. The aliases match the framework layer's, so both may be included.
using UINT = unsigned int;
using DWORD = std::uint32_t;
using BYTE = std::uint8_t;
using BOOL = int;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;

// Milliseconds since an arbitrary start, monotonic; wraps after 49.7 days
// like the device's counter, so callers must compare by subtraction.
DWORD GetTickCount();
void Sleep(DWORD ms);

// Folder of the running program without a trailing slash; $QV_PROGRAM_FOLDER
// overrides it (tests and side-by-side installs).
QString GetProgramFolder();
// Full path of the running program file.
QString GetModuleFileName();

// Folder for lock files of named objects: $QV_RUNTIME_DIR, else
// $XDG_RUNTIME_DIR, else /tmp/qv-<uid>; created when missing. Empty when
// the /tmp folder exists but belongs to someone else.
QString GetRuntimeFolder();
