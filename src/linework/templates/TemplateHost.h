#pragma once

#include <QString>

class CFigures;
class CSurveyUtility;
class CSvPnts;
class FeatureControl;
class NDCModel;
class NDCView;

// What the template file and its bars ask of the program. The defaults
// answer for a program without a project: nothing to store into, no map.
class TemplateHost
{
public:
    virtual ~TemplateHost() = default;

    virtual CSurveyUtility* Units() { return nullptr; }
    virtual NDCModel* Model() { return nullptr; }
    virtual NDCView* View() { return nullptr; }
    virtual CSvPnts* Points() { return nullptr; }
    virtual CFigures* Figures() { return nullptr; }
    virtual QString ProjectFolder() { return QString(); }
    // The observation controller's next point id, and moving it on past the
    // one just used (shown on the topo bar).
    virtual QString NextPointId() { return QString(); }
    virtual void MoveNextPointIdOn(const QString& /*used*/) {}
    // The topo bar's current feature; figures built from a template take it.
    virtual FeatureControl* CurrentFeature() { return nullptr; }
    // Leaving the save (28) and open (29) modes.
    virtual void LeaveSaveMode() {}
    virtual void LeaveOpenMode() {}
    // The menu's page stack emptied, so that the next menu starts at the top.
    virtual void ClearMenuPages() {}
};

TemplateHost& templateHost();
// Null restores the defaults.
void setTemplateHost(TemplateHost* host);
