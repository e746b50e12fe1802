#pragma once

class QWidget;

// The stack of the program's top-level windows where no window manager keeps
// one: as on the controller, a dialog stays above the main window it was
// opened over, the one that came last highest, and the keys go to what the
// user sees on top. Bringing the main window forward (it comes up whenever
// it is activated, and an activation may arrive after the next dialog has
// opened) never buries a dialog nor leaves the keys under one.

// Whether windows stand in a stack of the window system's that lets the
// keys go nowhere and delivers activations late (not so a screen without a
// window system, such as the tests' offscreen one, which keeps its own).
bool WindowSystemStacks();

// Records that a top-level window came to the front (shown or raised).
void NoteWindowToFront(QWidget* window);

// Puts the shown dialogs back above the main window just brought forward,
// in the order they came, an open modal run's window last, and returns the
// window that takes the keys: that modal window, else the top dialog when
// a dialog covers the main window (no tap can have reached the main window
// then), else the main window. restack false leaves the stack to the
// platform (one without windows of its own) and only picks the window.
QWidget* RaiseDialogsOverMain(QWidget* main, bool restack);

// Asks for the keys for window even when the framework takes it for active
// already (a dialog of its own has them, and that one is going).
void GiveKeysTo(QWidget* window);

// The window that takes the keys when window, which had them, goes: the
// top dialog still shown, else the main window; null when none is left.
QWidget* NextWindowForKeys(const QWidget* window, QWidget* main);
