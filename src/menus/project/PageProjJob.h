#pragma once

#include <QString>
#include <array>
#include <utility>

#include "platform/mfc/Controls.h"
#include "tools/DuzStat.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

class CTDSRaw;

// The job information page: the eight job texts of the station state. It
// edits its own copy; the caller stores it and notes changes in the raw file.
class CPageProjJob : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 133;
    static constexpr int MaxTextLength = 64;
    static constexpr int TextTitle = 23386;
    static constexpr int TextFirstNote = 21991;  // raw note formats, in text order
    static constexpr int TextFirstLabel = 21971; // field labels, in text order
    static constexpr int TextTooLong = 21979;
    static constexpr int TextNotANumber = 91735;
    // The texts that are numbers in a unit, and the unit each is in.
    static constexpr int TemperatureText = 3, PressureText = 4;
    static QString UnitOf(int i);
    // The readings those numbers can be, inclusive, in their units.
    static std::pair<int, int> ReadingRange(int i);
    static bool InReadingRange(int i, double value);
    // Controls of the texts, in the order of the station state's texts.
    static constexpr std::array<UINT, 8> ControlIds = {2627, 2628, 2629, 2630, 2631, 2632, 805, 806};

    explicit CPageProjJob(CWnd* pParent = nullptr);
    ~CPageProjJob() override;

    // A null station state changes nothing (Load) or stores nothing (0).
    void LoadJobInfo(const DuzStat* stat);
    int StoreJobInfo(DuzStat* stat) const;
    // All eight notes when any text differs from the station state's, none
    // otherwise. 0 when either is null.
    int WriteChangesToRaw(const DuzStat* stat, CTDSRaw* raw) const;

    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Controls into the texts; false (and a message) when one is too long
    // or a temperature or pressure is not a number.
    bool DoDataExchange(bool save);

    QString& Text(int i) { return m_texts[i]; }
    CEditEx& Edit(int i) { return m_edits[i]; }
    CStaticEx& Label(int i) { return m_labels[i]; }

protected:
    void OnPaint(CDC& dc) override;

private:
    void LayoutFields();
    static QString* Field(DuzJobInfo& job, int i);

    std::array<CEditEx, 8> m_edits;
    std::array<CStaticEx, 8> m_labels;
    std::array<QString, 8> m_texts;
    bool m_relayout = true;
};
