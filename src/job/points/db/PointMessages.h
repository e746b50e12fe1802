#pragma once

#include <QString>

// Messages of the point database and the point store, by text number.
QString PointText(int id);

// A one-button message with a title, in the program's prompt.
void PointMessage(const QString& title, const QString& body);

// A yes/no question in the program's prompt; true for yes.
bool PointAskYesNo(const QString& title, const QString& question);
