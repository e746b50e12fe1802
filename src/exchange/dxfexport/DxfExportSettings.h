#pragma once

#include <QString>

// What the DXF export writes and on which layers; the program keeps one for
// the whole run and in section DXF of its settings file. Flags are 0 or 1.
struct DxfExportSettings
{
    int Points = 1, Lines = 1, Contours = 1, ID = 0, Desc = 0, Note = 0, Elev = 0;
    QString IDLayer = "PNT_ID", DescLayer = "PNT_DESC", NoteLayer = "PNT_NOTE", ElevLayer = "PNT_ELEV";
    double TextHgt = 0.2; // drawing units; also the drawing's point display size

    bool operator==(const DxfExportSettings&) const = default;
};
