#pragma once

#include <QString>
#include <memory>

class CWnd;

// Windows made by class name, for code that cannot name the class: a lower
// layer opening a dialog of a higher one (the demo total station runs the
// manual observation dialog). The higher layer registers its classes when
// the program starts.
using DynamicFactory = CWnd* (*)();

// A later registration of the same name replaces the earlier one.
void RegisterDynamicClass(const QString& className, DynamicFactory factory);
bool IsDynamicClassRegistered(const QString& className);
// A new object of the class, or null for a name nobody registered.
std::unique_ptr<CWnd> CreateDynamicObject(const QString& className);
