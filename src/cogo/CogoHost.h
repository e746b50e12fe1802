#pragma once

#include <QString>

class CAreaCalcDlg;
class CSurveyUtility;
class NDCModel;
class NDCView;
class ParcelQV;
class ParcelsCollectionQV;

// What the COGO tools need of the program beyond the main window's
// operations (app/frame): the job's units and points, the COGO history, the
// area dialog the application keeps and the frame's COGO modes. The
// application installs its own host; without one there is no program and
// every part is missing.
class CCogoHost
{
public:
    virtual ~CCogoHost() = default;

    virtual CSurveyUtility* Units() { return nullptr; }
    virtual NDCModel* Model() { return nullptr; }
    virtual NDCView* View() { return nullptr; }

    // The project's "CogoCalcs.txt": a report appended, and the file shown
    // in the results window.
    virtual void AppendCogoHistory(const QString& /*report*/) {}
    virtual void ShowCogoHistory(const QString& /*title*/) {}

    // The area dialog, made on first use and kept for the run.
    virtual CAreaCalcDlg* AreaDialog() { return nullptr; }
    // The frame's area mode (23) in or out.
    virtual void ShowAreaToolbar(int /*on*/) {}
    // Leaves the inverse mode (18): back to the mode before, a waiting edit
    // field handed its value, or the main menu.
    virtual void LeaveInverse() {}
    // The main menu after the current message.
    virtual void PostShowMainMenu() {}

    // Parcels list and parcel bar: the design document's parcel
    // collections (null without one), the frame's parcel mode (20) in or
    // out, its parcels command (1913) posted, and the application menu.
    virtual ParcelsCollectionQV* ParcelCollections() { return nullptr; }
    virtual void ShowParcelTool(int /*on*/, ParcelQV* /*parcel*/) {}
    virtual void PostParcelsCommand() {}
    virtual void ShowAppMenu() {}
};

CCogoHost& cogoHost();
void setCogoHost(CCogoHost* host); // null: the built-in host
