#pragma once

#include <QString>

// Code of the controller's own (a hardware library, a radio utility) is only
// ever taken from an absolute path that the administrator or the user owns
// and that nobody else may write: anyone able to replace the file could
// otherwise run code inside the program.
// false with the reason in *why when the file may not be used.
bool IsTrustedCodeFile(const QString& path, QString* why = nullptr);

// A shared library loaded by absolute path once IsTrustedCodeFile accepts
// it; null (and the reason in *why) otherwise. Entry points are looked up by
// name; null when missing.
using HMODULE = void*;
HMODULE LoadLibrary(const QString& path, QString* why = nullptr);
void* GetProcAddress(HMODULE module, const char* name);
void FreeLibrary(HMODULE module);
