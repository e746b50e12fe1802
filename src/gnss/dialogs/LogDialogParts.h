#pragma once

#include <QByteArray>
#include <QGuiApplication>
#include <QString>

#include "tools/controls/GridCtrl.h"

// What the receiver logging dialogs share.
namespace logdialog {

// The wait cursor while the receiver answers.
struct WaitCursor
{
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Each character's low byte: receivers take single-byte names.
inline QByteArray SingleByte(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text)
        out.append(char(c.unicode() & 0xFF));
    return out;
}

// Empties the grid to a list with one header row and no columns.
inline void ResetListGrid(CGridCtrl& grid)
{
    grid.DeleteAllItems();
    grid.SetColumnCount(0);
    grid.SetRowCount(1);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(0);
    grid.SetListMode(TRUE);
}

} // namespace logdialog
