#pragma once

#include <QString>

#include "platform/mfc/MoreControls.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

// The less common attributes a stored point carries: survey role, DTM
// attribute, surveyed-point type, point geometry and zone number, with the
// point's time stamp shown. The caller sets the members, runs the dialog and
// on 1 reads the five values back.
class CPntEditAdvanced : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 2193;
    static constexpr UINT IdRole = 1980;
    static constexpr UINT IdDtm = 1973;
    static constexpr UINT IdSurveyType = 1983;
    static constexpr UINT IdGeometry = 1986;
    static constexpr UINT IdZone = 1976;
    static constexpr UINT IdTimeStamp = 2020;
    static constexpr UINT IdLabelRole = 821;
    static constexpr UINT IdLabelDtm = 823;
    static constexpr UINT IdLabelSurveyType = 825;
    static constexpr UINT IdLabelGeometry = 3234;
    static constexpr UINT IdLabelZone = 1975;
    static constexpr int TextTitle = 23769;
    static constexpr int TextRole = 15856;
    static constexpr int TextDtm = 15857;
    static constexpr int TextSurveyType = 15858;
    static constexpr int TextGeometry = 27586;
    static constexpr int TextZone = 23770;
    static constexpr int TextZoneNotNumber = 23771;

    explicit CPntEditAdvanced(CWnd* pParent = nullptr);
    ~CPntEditAdvanced() override;

    int m_nRole = 0;
    int m_nDtmAttribute = 0;
    int m_nSurveyPointType = 0;
    int m_nGeometry = 0;
    int m_nZone = 0;
    QString m_strTimeStamp;

    // The values of each list, in list order.
    static const int RoleOrder[9];
    static const int DtmOrder[4];
    static const int SurveyTypeOrder[4];
    static const int GeometryOrder[3];

    BOOL OnInitDialog() override;
    void OnOK() override;

    CComboBox& RoleList() { return m_role; }
    CComboBox& DtmList() { return m_dtm; }
    CComboBox& SurveyTypeList() { return m_surveyType; }
    CComboBox& GeometryList() { return m_geometry; }
    CEditEx& ZoneEdit() { return m_zone; }
    CStaticEx& TimeStampLabel() { return m_timeStamp; }

protected:
    void OnPaint(CDC& dc) override;

private:
    void LayoutFields();

    CComboBox m_role;
    CComboBox m_dtm;
    CComboBox m_surveyType;
    CComboBox m_geometry;
    CEditEx m_zone;
    CStaticEx m_timeStamp;
    CStaticEx m_labels[5];
    bool m_relayout = true;
};
