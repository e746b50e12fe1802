#pragma once

#include <QString>

// Messages of the point database and the point store, by text number.
QString PointText(int id);

// A one-button message with a title.
// pending: the program's prompt (CPrompt) is not in the tree yet; the
// framework's message box stands in for it.
void PointMessage(const QString& title, const QString& body);

// A yes/no question; true for yes.
bool PointAskYesNo(const QString& title, const QString& question);
