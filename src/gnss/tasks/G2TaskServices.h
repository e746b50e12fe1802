#pragma once

#include <QString>
#include <cstdint>
#include <functional>

class G2;
class G2DataPosGeod;

// What the GNSS task menu and the measure commands open and ask of the
// program. The application fills it; an empty member gives the fall-back
// noted beside it. Dialog members return the dialog's modal result.
struct G2TaskServices
{
    // --- GNSS dialogs; empty: nothing opens (result 0) ---
    std::function<int()> infoDialog;                                   // receiver information
    std::function<int(int linkType, int transformation)> linkInfoDialog; // link information
    std::function<int()> datumInfoDialog;
    // The seed dialog of a seed kind; on 1 it has filled the position.
    std::function<int(int kind, const QString& title, G2DataPosGeod* position)> seedDialog;
    std::function<int()> lbandDialog;
    std::function<int()> glonassBiasDialog;
    std::function<int()> nmeaDialog;
    // The NTRIP mountpoint dialog; empty: CGPSDlgNTRIP on the manager.
    std::function<int(G2& manager)> ntripDialog;
    // The receiver terminal (kept by its owner between runs); true when it
    // ended the receiver connection.
    std::function<bool()> terminalDialog;
    // The measure dialog with a measure command: 1 when a point was stored,
    // and then its result text.
    std::function<int(unsigned command, QString* resultText)> measureDialog;
    // The offset dialog (1 when it stored a point) and the tilt-offset
    // dialog; empty: the manager's own CGPSOffsetDlg and kept CGPSDlgTiltOffset.
    std::function<int()> offsetDialog;
    std::function<void()> tiltOffsetDialog;
    // The base dialogs, shown modeless and started (a previous one replaced):
    // known position, automatic position in mode 0 or 1.
    std::function<void()> referenceKnownDialog;
    std::function<void(int mode)> referenceAutoDialog;

    // --- the program ---
    // The instrument and profile choice, run modally.
    std::function<void()> instrumentChoice;
    // Makes 2 (total station), 4, 16 or 32 the active instrument type.
    std::function<void(int type)> setInstrumentType;
    // Connects the instrument of the current type through a new instrument
    // choice dialog.
    std::function<void()> connectInstrument;
    // The application's two instrument-combination flags (index 0, 1); empty: 0.
    std::function<int(int index)> instrumentCombination;
    // The map view: redraw when its lock is free, and refresh.
    std::function<void()> redrawView;
    std::function<void()> refreshView;
    // The instrument tool bar's follow button.
    std::function<void(int checked)> setFollowButton;
    // The traverse controller: its pending point, and the map pick of a
    // backsight point. Empty: no pending point, no pick.
    std::function<bool()> hasPendingPoint;
    std::function<void()> startPickBacksightPoint;
    // The local transformation's GNSS reference-point step.
    std::function<void()> referencePointStep;
    // The external toolbox program; empty: "GNSS Toolbox/Toolbox" in the
    // program folder.
    std::function<QString()> toolboxProgram;
    // Milliseconds of the tick counter; empty: the system's.
    std::function<std::uint32_t()> tickCount;
};
G2TaskServices& g2TaskServices();

// The toolbox program's place below the program folder.
QString G2ToolboxProgram();
