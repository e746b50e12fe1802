#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "gnss/core/G2LevelCtrl.h"
#include "platform/mfc/Controls.h"
#include "tools/controls/Btn.h"
#include "ui/dialogs/OptionTree.h"
#include "ui/dialogs/XGDialog.h"

class G2;
class G2Base;
class COptionTreeItem;

// The electronic bubble of a rover whose receiver has a tilt sensor: the
// live bubble with buttons for the settings and the sensor calibrations,
// and a settings page with the profile's bubble, tilt and declination
// values. A few models calibrate the tilt sensor with a program of their
// own, which gets the receiver port while it runs.
class CGPSDlgLevel : public CXGDialog
{
public:
    static constexpr UINT TemplateLandscape = 140;
    static constexpr UINT TemplatePortrait = 3041;
    static constexpr UINT IdSettings = 1151;
    static constexpr UINT IdCalibrateTilt = 3042;
    static constexpr UINT IdCalibrateCompass = 3043;
    static constexpr UINT IdLevel = 2729;
    static constexpr UINT IdDate = 1769;
    static constexpr UINT IdTree = 2578;
    static constexpr int TextTitle = 26529;
    // Not the base's status timer (id 1).
    static constexpr UINT BubbleTimerId = 2729;
    static constexpr int BubbleMs = 200;
    static constexpr int TextSettings = 92160, TextTiltCalibration = 92161, TextCompassCalibration = 92162;
    static constexpr int TextToolTimedOut = 92163, TextNotReconnected = 92164;
    // How long the external calibration program may run.
    static constexpr int ToolTimeoutMs = 30 * 60 * 1000;

    enum Page
    {
        PageBubble = 0,
        PageSettings = 1
    };
    enum Item
    {
        ItRoot, ItBubble, ItTiltCompensated, ItTiltReject, ItTiltRejectValue, ItDeclination, ItDeclinationValue,
        ItemCount
    };

    explicit CGPSDlgLevel(G2& manager, CWnd* pParent = nullptr);
    ~CGPSDlgLevel() override;

    virtual int DoModalForModel(std::uint32_t model);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnTimer(UINT id) override;
    BOOL OnCommand(UINT id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void OnSettings();
    void OnCalibrateTilt();
    void OnCalibrateCompass();
    void UpdatePage();
    void BuildSettingsTree();
    void UpdateItemVisibility();
    void SaveSettings();
    void OnTreeItemChanged(COptionTreeItem* item);

    // The external program of a model ("CalibrationTool.exe", ...), empty
    // for models without one.
    static QString CalibrationProgramOf(std::uint32_t model);
    // The program's folder under the program folder, named after the model;
    // empty when the name could lead elsewhere (a separator, "..").
    static QString CalibrationFolderOf(const QString& programFolder, const QString& modelName);
    // The two files the program reads, with the receiver's port number. A
    // file that cannot be written is left out.
    static void WriteCalibrationToolConfig(const QString& folder, int port);

    // Runs the calibration dialog of the type; tests replace it.
    std::function<int(G2Base* driver, int type, CWnd* parent)> runCalibration;
    // The external program's time limit (tests shorten it).
    int toolTimeoutMs = ToolTimeoutMs;

    int GetPage() const { return m_page; }
    std::uint32_t GetModel() const { return m_model; }
    COptionTree& Tree() { return m_tree; }
    COptionTreeItem* ItemAt(Item which) const { return m_items[which]; }
    G2LevelCtrl& Level() { return m_level; }
    CBtn& SettingsButton() { return *m_settings; }
    CBtn& TiltButton() { return *m_tilt; }
    CBtn& CompassButton() { return *m_compass; }
    CStatic& DateText() { return m_date; }
    bool IsBubbleTimerRunning() const { return m_timerId != 0; }
    bool IsClosed() const { return m_closed; }
    // The labels of the shown tree rows, in order.
    QStringList ShownLabels() const;

protected:
    void OnPaint(CDC& dc) override;

private:
    G2Base* Driver() const;
    int Ask(int (G2Base::*query)()) const;
    bool OffersCalibration() const;
    void StartBubbleTimer();
    void StopBubbleTimer();
    void RunExternalCalibration(const QString& program);
    void Message(const QString& text);
    void Place();

    G2& m_manager;
    std::uint32_t m_model = 0;
    int m_page = PageBubble;
    std::unique_ptr<CBtn> m_settings;
    std::unique_ptr<CBtn> m_tilt;
    std::unique_ptr<CBtn> m_compass;
    G2LevelCtrl m_level;
    CStatic m_date;
    COptionTree m_tree;
    bool m_treeMade = false;
    COptionTreeItem* m_items[ItemCount] = {};
    UINT m_timerId = 0;
    // Set once the manager dropped the receiver; nothing is asked of it then.
    bool m_disconnected = false;
    bool m_closed = false;
};

// The electronic bubble for the manager's receiver model, when the working
// profile is a rover's and its connected receiver has a tilt sensor. The
// dialog's end code, 0 when it was not offered.
int RunElectronicBubble(G2& manager, CWnd* parent);
