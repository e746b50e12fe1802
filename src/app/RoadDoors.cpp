/*
 * Guards the two road dialogs behind one shared check and reports each outcome as text. Both
 * openers first ask RoadDoorsRefusal and pass on its reason; past that they call the application's
 * StkManager, and a null manager or a zero result becomes a message. An empty string means success
 * throughout.
 */
#include "app/RoadDoors.h"

#include "app/QuorvexApp.h"
#include "app/QuorvexDoc.h"
#include "stakeout/StkManager.h"

QString RoadDoorsRefusal(CQuorvexApp* app)
{
    // A null app counts as no open project, so the openers may use app freely once this check has
    // returned empty.
    CQuorvexDoc* doc = app ? app->GetProjDoc() : nullptr;
    if (!doc || doc->GetProjectFolder().isEmpty())
        return QStringLiteral("No project is open: alignments are kept in a project's design file.");
    if (!app->GetLXDoc())
        return QStringLiteral("The project has no design file to hold alignments.");
    return QString();
}

QString OpenAlignmentList(CQuorvexApp* app)
{
    if (QString why = RoadDoorsRefusal(app); !why.isEmpty())
        return why;
    // The list itself, whatever road was staked last: it is where another
    // road is chosen or made.
    StkManager* stake = app->GetStakeManager();
    if (stake && stake->ShowAlignmentDlg() != 0)
        return QString();
    return QStringLiteral("The road dialogs could not be made, so nothing was opened.");
}

QString OpenAlignmentStaking(CQuorvexApp* app)
{
    if (QString why = RoadDoorsRefusal(app); !why.isEmpty())
        return why;
    StkManager* stake = app->GetStakeManager();
    if (stake && stake->StakeAlignment(nullptr, 0) != 0)
        return QString();
    return QStringLiteral("The road dialogs could not be made, so nothing was opened.");
}
