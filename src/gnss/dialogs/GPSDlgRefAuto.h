#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>

#include "gnss/core/G2.h"
#include "gnss/core/G2Data.h"
#include "tools/Pnt.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

// Starts a reference receiver on its own averaged autonomous position. Mode
// 0 puts the base here; mode 1 also ties the average to a known job point
// through a one-point local transformation. Modeless; the GNSS manager
// keeps the one instance and feeds it positions while averaging runs.
class CGPSDlgRefAuto : public CXGDialog, public G2ReferenceFeed
{
public:
    static constexpr UINT Template0 = 465, Template0Landscape = 2684;
    static constexpr UINT Template1 = 3743, Template1Landscape = 3744;
    static constexpr UINT IdLat = 1275, IdLon = 1277, IdHeight = 772, IdStatus = 1270;
    static constexpr UINT IdName = 746, IdNorth = 1235, IdEast = 745, IdElev = 2744;
    static constexpr UINT IdGroupFirst = 2746, IdGroupLast = 2750;
    static constexpr int TextTitle = 26926, TextOk = 26927, TextRestart = 26928, TextTransformActive = 26929;
    static constexpr int TextAveraged = 26932, TextRejected = 26933, TextStoreAsk = 26935, TextDone = 26938;
    static constexpr int TextStoreKnownAsk = 26940, TextNoKnownPoint = 26944;

    CGPSDlgRefAuto(G2& manager, int mode, CWnd* pParent = nullptr);
    ~CGPSDlgRefAuto() override;

    // Commands 42 (mode 0) and 43 (mode 1) of the manager: a new dialog
    // replaces the kept one, shown and started.
    static CGPSDlgRefAuto* Open(G2& manager, int mode, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Asks the receiver for autonomous positions and starts averaging.
    void Start();
    // Reader thread: the latest data copied under the data lock, then the
    // message posted to the dialog.
    void UpdateReferencePosition(const G2Data& data) override;
    LRESULT OnReferenceMessage(WPARAM, LPARAM);
    // A new average from the next epoch on.
    void Restart();
    void OnNameKillFocus();

    // Milliseconds of a monotonic clock; tests give their own.
    void SetClock(std::function<std::uint64_t()> clock) { m_Clock = std::move(clock); }

    int GetMode() const { return m_Mode; }
    int GetCount() const { return m_Count; }
    double GetAvgLat() const { return m_Avg[0]; }
    double GetAvgLon() const { return m_Avg[1]; }
    double GetAvgHeight() const { return m_Avg[2]; }
    QString GetStatusText() const { return m_Status; }
    // Copies handled so far (each at most once).
    std::uint64_t HandledCopies() const { return m_HandledStamp; }
    const Pnt& GetKnownPoint() const { return m_Known; }
    // The shown texts: latitude, longitude, height, name, N, E, Z, status.
    QString GetText(int i) const { return m_Texts[i]; }
    CEditEx& NameEdit() { return m_Edits[3]; }

protected:
    void OnPaint(CDC& dc) override;

private:
    void Refresh(bool messageMode);
    void FindKnownPoint(const QString& name);
    // The averaged position as a point record in the job's units.
    Pnt GridRecord();
    void Finish();
    std::uint64_t Now() const;

    G2& m_g2;
    const int m_Mode;
    std::atomic<HWND> m_Handle{0};
    // The latest data and its stamp, both under the data lock: each copy is
    // averaged at most once however many messages were posted for it.
    G2Data m_Latest;
    std::uint64_t m_LatestStamp = 0;
    std::uint64_t m_HandledStamp = 0;
    Pnt m_Known;
    int m_Count = 0;
    // Sums of height and latitude, and of longitudes taken relative to the
    // first epoch's, so the mean stays whole across 180 degrees.
    double m_Sum[3] = {0, 0, 0};
    double m_FirstLon = 0;
    double m_Avg[3] = {0, 0, 0};
    std::uint64_t m_StartMs = 0;
    std::function<std::uint64_t()> m_Clock;
    QString m_Status;
    QString m_Texts[8];
    CEditEx m_Edits[7];
    CStaticEx m_StatusField;
    CStaticEx m_Labels[8];
    bool m_relayout = true;
};
