#pragma once

#include <QString>

class CEditEx;
class CStaticEx;
class T2;

// What the target dialogs share: heights shown and typed in the job's
// length unit, the driver's target family, and a refused entry shown again.
namespace targetdlg {

// Metres in the job's unit with the default decimals.
QString FormatHeight(double metres);
// A typed height (job's unit, operators allowed) in metres; false, with
// the reader's reason, when it cannot be read.
bool RecallHeight(const QString& text, double* metres, QString* error);
// Millimetres with one decimal, "mm" appended by the unit service.
QString FormatMillimetres(double millimetres);
// The driver's target family; 0 without a driver.
int TargetFamily();
T2* Driver();
// The reader's reason in a message box of the title, then the field
// focused with its whole text selected.
void RefuseEntry(const QString& title, const QString& reason, CEditEx& edit);
// A caption centred on the height of the row of fields beside it.
void PlaceLabel(CStaticEx& label, int left, int top, int width, int row);

} // namespace targetdlg

// Registers the target manager, the target list and the default heights
// dialog for creation by class name.
void RegisterTargetDialogs();
