#pragma once

#include <QString>

#include "platform/mfc/MoreControls.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "tools/controls/IconList.h"
#include "tools/controls/ResImage.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

class AutomapObjectQV;
class FeatureControl;

// The colour swatches of the drawing palette: swatch i is colour i, 16 x 16
// scaled to size, framed in black; white is drawn off-white so that it shows
// on a white list. 255 swatches (the last colour index has none).
void MakeColourSwatches(CImageList& list, int size);

// One library entry's attributes: description, symbol and its scale and
// colour, line layer and colour, and the connect and exclude-from-surface
// flags. The symbol and colours are picked from image lists in place.
class CDlgAutomapAttr : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 2679;
    static constexpr UINT IdDescription = 1286;
    static constexpr UINT IdScale = 772;
    static constexpr UINT IdLayer = 2779;
    static constexpr UINT IdConnect = 1417;
    static constexpr UINT IdExclude = 1403;
    static constexpr UINT IdSymbol = 1151;
    static constexpr UINT IdSymbolColour = 1158;
    static constexpr UINT IdLineColour = 1157;
    static constexpr UINT IdPicker = 2718;
    static constexpr UINT IdPickerCaption = 1523;
    static constexpr UINT IdLabelDescription = 1564;
    static constexpr UINT IdLabelScale = 2720;
    static constexpr UINT IdLabelLayer = 2721;
    static constexpr UINT IdLabelConnect = 2722;
    static constexpr UINT IdLabelExclude = 2723;
    static constexpr int TextScaleRange = 16230;
    static constexpr int TextSymbolRange = 16231;
    static constexpr int TextSymbolColourRange = 16232;
    static constexpr int TextLineColourRange = 16233;
    static constexpr int TextCheckTitle = 16234;
    static constexpr int TextTitle = 20940;
    static constexpr int TextSymbol = 20942;
    static constexpr int TextSymbolColour = 20943;
    static constexpr int TextLineColour = 20944;
    static constexpr int TextCancel = 24735;
    static constexpr int TextDescription = 21094;
    static constexpr int TextScale = 21095;
    static constexpr int TextLayer = 21096;
    static constexpr int TextConnect = 21097;
    static constexpr int TextExclude = 21098;
    static constexpr int SymbolCount = 27;
    static constexpr int SwatchCount = 255;
    enum PickerMode { PickNone = 0, PickSymbol = 1, PickSymbolColour = 2, PickLineColour = 3 };

    explicit CDlgAutomapAttr(CWnd* pParent = nullptr);
    ~CDlgAutomapAttr() override;

    // Loads the entry's feature and runs the dialog; 1 for OK.
    virtual int Run(AutomapObjectQV* entry);
    // Reads the controls; 0 when a value cannot be read.
    virtual int Retrieve();
    // Shows the members (and the form, not the picker).
    virtual void Refresh();
    // Writes the changed members through the entry's setters, each of which
    // rewrites the library. 0 for a null entry.
    int Apply(AutomapObjectQV* entry);

    QString m_description;
    double m_scale = 1.0;
    QString m_layer;
    int m_connect = 0;
    int m_exclude = 0;
    int m_symbol = 0;
    int m_symbolColour = 0;
    int m_lineColour = 0;
    int GetPickerMode() const { return m_mode; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(UINT id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint(CDC& dc) override;

    // The first failing check's message text, 0 when all pass.
    int FailedCheck() const;
    void OpenPicker(int mode);
    void OnPickerClick(int item);

    CEditEx& DescriptionEdit() { return m_descriptionEdit; }
    CEditEx& ScaleEdit() { return m_scaleEdit; }
    CComboEx& LayerBox() { return m_layerBox; }
    CCheckBox& ConnectBox() { return m_connectBox; }
    CCheckBox& ExcludeBox() { return m_excludeBox; }
    CBtn& SymbolButton() { return m_symbolButton; }
    CBtn& SymbolColourButton() { return m_symbolColourButton; }
    CBtn& LineColourButton() { return m_lineColourButton; }
    CIconListCtrl& Picker() { return m_picker; }

private:
    void Fill();
    void ShowForm(bool form);
    void Layout();

    CEditEx m_descriptionEdit;
    CEditEx m_scaleEdit;
    CComboEx m_layerBox;
    CCheckBox m_connectBox;
    CCheckBox m_excludeBox;
    CBtn m_symbolButton;
    CBtn m_symbolColourButton;
    CBtn m_lineColourButton;
    CIconListCtrl m_picker;
    CStaticEx m_pickerCaption;
    CStaticEx m_labels[3];
    CImageList m_symbols;
    CImageList m_swatches;
    FeatureControl* m_feature = nullptr;
    QString m_code;
    int m_mode = PickNone;
    bool m_relayout = true;
};
