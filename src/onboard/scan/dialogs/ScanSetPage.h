#pragma once

#include <QString>

#include "platform/mfc/Dialog.h"
#include "platform/mfc/MoreControls.h"
#include "platform/mfc/ScrollBar.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/StaticEx.h"

class CScanParameters;
class CScanSettingsDlg;

// One page of the scan settings: a child dialog inside the settings
// dialog's tab control that edits part of the record. Enter moves on to the
// next control, as Tab does.
class CScanSetPage : public CDialog
{
public:
    CScanSetPage(UINT templateId, CScanSettingsDlg* owner);
    ~CScanSetPage() override;

    void SetRecord(CScanParameters* record) { m_record = record; }
    CScanParameters* GetRecord() const { return m_record; }
    CScanSettingsDlg* GetOwnerDialog() const { return m_owner; }

    // Fills the page; 1.
    virtual int EnterPage();
    // Writes the page; 1 when it could be read.
    virtual int LeavePage();
    // Writes the page and validates it; 1 when valid, else 0 with the
    // control to focus (0: none), the box title and the message.
    virtual int Check(UINT& controlId, QString& title, QString& message);
    // Reads the controls into the record; 0 when they could not be read.
    virtual int WriteToRecord() = 0;
    virtual void FillFromRecord() = 0;

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    BOOL OnInitDialog() override;
    void OnSize(UINT type, int cx, int cy) override;
    // Places the page's controls in its client area.
    virtual void LayOut() = 0;
    // The controls' texts as the page reads them: there is nothing to fail
    // while the page's window exists.
    bool ReadControls() const { return IsCreated(); }

    // A label and its control on one row; returns the next row's top.
    int PlaceRow(int y, CWnd* label, CWnd* control, int controlWidth = 0);
    int RowHeight() const;

private:
    CScanSettingsDlg* m_owner;
    CScanParameters* m_record = nullptr;
};

// Scan type, rate and the two options.
class CScanSetPage_Type : public CScanSetPage
{
public:
    static constexpr UINT TemplateId = 3355;
    static constexpr UINT IdType = 2779, IdRate = 2802, IdSnr = 1401, IdArtifact = 1417;
    static constexpr UINT IdTypeLabel = 821, IdRateLabel = 823;

    explicit CScanSetPage_Type(CScanSettingsDlg* owner) : CScanSetPage(TemplateId, owner) {}

    int Check(UINT& controlId, QString& title, QString& message) override;
    int WriteToRecord() override;
    void FillFromRecord() override;

    CComboEx& TypeList() { return m_type; }
    CComboEx& RateList() { return m_rate; }
    CCheckBox& SnrBox() { return m_snr; }
    CCheckBox& ArtifactBox() { return m_artifact; }

protected:
    BOOL OnInitDialog() override;
    void LayOut() override;

private:
    CStaticEx m_typeLabel, m_rateLabel;
    CComboEx m_type, m_rate;
    CCheckBox m_snr, m_artifact;
};

// The angular resolution, typed as angles or as spacings at a reference
// distance. The reference distance is kept in metres (as the instrument
// measures it); the page shows it and the spacings in the job's length unit.
class CScanSetPage_Res : public CScanSetPage
{
public:
    static constexpr UINT TemplateId = 3356;
    static constexpr UINT IdForm = 2779;
    static constexpr UINT IdHzStep = 744, IdVStep = 747, IdHzStepLabel = 821, IdVStepLabel = 823;
    static constexpr UINT IdRefDistance = 772, IdHzSpacing = 746, IdVSpacing = 1235;
    static constexpr UINT IdRefLabel = 825, IdHzSpacingLabel = 3263, IdVSpacingLabel = 3276;
    static constexpr UINT IdMeasure = 1151;
    enum Form { FormSpacing = 0, FormAngle = 1 };
    enum Field { FieldHzStep, FieldVStep, FieldRef, FieldHzSpacing, FieldVSpacing, FieldCount };

    explicit CScanSetPage_Res(CScanSettingsDlg* owner) : CScanSetPage(TemplateId, owner) {}

    int Check(UINT& controlId, QString& title, QString& message) override;
    int WriteToRecord() override;
    void FillFromRecord() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    int GetForm() const { return m_form; }
    bool IsChanged(Field f) const { return m_changed[f]; }
    CComboEx& FormList() { return m_formList; }
    CEditEx& Edit(Field f) { return m_edit[f]; }
    CBtn& MeasureButton() { return m_measure; }

    // The resolution that a spacing gives at a reference distance, in
    // degrees; false (and nothing given) for a spacing that is not greater
    // than 0 by more than 0.001, a reference that is not positive, or a
    // spacing past the reference, which no angle gives.
    static bool ResolutionFromSpacing(double spacing, double reference, double* degrees);

protected:
    BOOL OnInitDialog() override;
    void LayOut() override;

private:
    void OnMeasure();
    int FieldOf(UINT id) const;

    int m_form = FormSpacing;
    bool m_changed[FieldCount] = {};
    CComboEx m_formList;
    CEditEx m_edit[FieldCount];
    CStaticEx m_label[FieldCount];
    CBtn m_measure;
};

// The distance filter and its limits.
class CScanSetPage_Dist : public CScanSetPage
{
public:
    static constexpr UINT TemplateId = 3357;
    static constexpr UINT IdFilter = 1401, IdMin = 744, IdMax = 747, IdMinLabel = 821, IdMaxLabel = 823;
    static constexpr double NoMinimum = -99999999.0;
    static constexpr double NoMaximum = 99999999.0;

    explicit CScanSetPage_Dist(CScanSettingsDlg* owner) : CScanSetPage(TemplateId, owner) {}

    int Check(UINT& controlId, QString& title, QString& message) override;
    int WriteToRecord() override;
    void FillFromRecord() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CCheckBox& FilterBox() { return m_filter; }
    CEditEx& MinEdit() { return m_min; }
    CEditEx& MaxEdit() { return m_max; }

protected:
    BOOL OnInitDialog() override;
    void LayOut() override;

private:
    // A limit's text in metres; an empty text gives the no-value marker.
    static bool ReadLimit(const QString& text, double noValue, double* metres);

    bool m_minChanged = false, m_maxChanged = false;
    CCheckBox m_filter;
    CEditEx m_min, m_max;
    CStaticEx m_minLabel, m_maxLabel;
};

// The video options; the dome scans take no video.
class CScanSetPage_Video : public CScanSetPage
{
public:
    static constexpr UINT TemplateId = 3421;
    static constexpr UINT IdVideoOn = 1151, IdMode = 2779, IdInterval = 2802, IdLevel = 3354;
    static constexpr UINT IdModeLabel = 821, IdIntervalLabel = 823, IdLevelLabel = 825, IdNote = 3263;

    explicit CScanSetPage_Video(CScanSettingsDlg* owner) : CScanSetPage(TemplateId, owner) {}

    int WriteToRecord() override;
    void FillFromRecord() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CBtn& VideoButton() { return m_videoOn; }
    CComboEx& ModeList() { return m_mode; }
    CComboEx& IntervalList() { return m_interval; }
    CSliderCtrl& LevelSlider() { return m_level; }
    CStaticEx& Note() { return m_note; }
    // The six controls that the dome scans hide, in the order 821, 2779,
    // 823, 2802, 825, 3354.
    CWnd* VideoControl(int n);

protected:
    BOOL OnInitDialog() override;
    void LayOut() override;

private:
    void LevelFollowsMode();

    CBtn m_videoOn;
    CComboEx m_mode, m_interval;
    CSliderCtrl m_level;
    CStaticEx m_modeLabel, m_intervalLabel, m_levelLabel, m_note;
};
