#pragma once

#include <vector>

class CSurveyUtilityBase;
class CWnd;
class CXGDialog;

// One row of a profile page: a caption on the left, the field on the rest;
// an end control (a button or a typed field) sits at the row's right end
// while it is shown.
struct T2PageRow
{
    CWnd* label = nullptr;
    CWnd* field = nullptr;
    CWnd* end = nullptr;
    int endWidth = 0; // 0: as wide as the row is high
};

// The height of a closed list, so captions and fields stand level.
int T2PageLineHeight(CWnd& sample);
// Places the rows whose field is shown, from y down, between the page's
// margins; returns the y below the last row.
int LayOutT2PageRows(CXGDialog& page, int y, const std::vector<T2PageRow>& rows);

// The program's unit service; null without one.
CSurveyUtilityBase* T2PageUnits();
// The controller's expansion-port radio, as the profile's radio settings
// see it.
bool T2ExpansionRadioAvailable();
