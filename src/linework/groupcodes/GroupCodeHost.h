#pragma once

#include <QString>

#include "platform/mfc/Geometry.h"

class AutomapCollectionQV;
class CFigures;
class CGroupCodeEngine;
class COffsets;
class CWnd;

// What the group-code editors, bar and panel ask of the program. The
// defaults answer for a program without a main window or project.
class GroupCodeHost
{
public:
    virtual ~GroupCodeHost() = default;

    // The set in use (the open project's, else the program-wide one).
    virtual CGroupCodeEngine* engine();
    // The open project's set; none without a project.
    virtual CGroupCodeEngine* projectEngine() { return nullptr; }
    // The program-wide set of Settings.xml, and writing that file.
    virtual CGroupCodeEngine* defaults();
    virtual int saveSettings();
    // Writes the project settings file; 0 without a project.
    virtual int saveProjectIni() { return 0; }
    // The project's path without its extension.
    virtual QString projectPath() { return QString(); }
    virtual CFigures* figures();

    virtual int lineMode() { return 0; }
    virtual void setLineMode(int mode);
    // The topo tool bar's code.
    virtual QString topoCode() { return QString(); }
    virtual void setTopoCode(const QString&) {}
    // The instrument tool bar applies its measurement mode again.
    virtual void restoreInstrumentMode() {}
    virtual int receiverOnline() { return 0; }
    virtual COffsets* offsets() { return nullptr; }
    // The offsets dialog of the kind (1 GNSS, else total station) on the
    // program's offsets; 1 after OK.
    virtual int runOffsetsDialog(int /*gnss*/) { return 0; }
    // The editor on a copy of the set in use; on OK the set takes the copy
    // and the project settings file is written. 1 after OK.
    virtual int editGroupCodes(CWnd* parent);

    // The code chooser of the automap library; 1 when a code was taken.
    virtual int translateAutomapCode(QString& /*code*/) { return 0; }
    virtual AutomapCollectionQV* automap() { return nullptr; }

    // The main frame: leaving the bar's mode, the panel's window, showing
    // or hiding it, where the map view lies (frame coordinates) and
    // whether the program runs full screen.
    virtual void leaveGroupCodeMode() {}
    // The program's main menu over the map, the bar staying up.
    virtual void showMainMenu() {}
    virtual CWnd* frame() { return nullptr; }
    virtual CWnd* codePanel() { return nullptr; }
    virtual void showCodePanel(int /*on*/) {}
    virtual CRect mapViewRect() { return CRect(); }
    virtual int isFullScreen() { return 0; }
};

GroupCodeHost& groupCodeHost();
// Null restores the defaults.
void setGroupCodeHost(GroupCodeHost* host);
