#pragma once

#include <QString>

// The window class names registered in this program instance, so that a
// custom control is registered once however many windows of it are made.
// Thread-safe.
bool AfxIsWindowClassRegistered(const QString& name);
// false for an empty name; true when registered now or already.
bool AfxRegisterWindowClass(const QString& name);
