#include "job/automap/DlgAutomapAttr.h"

#include <QPainter>
#include <QSet>

#include "design/AutomapCollectionQV.h"
#include "design/AutomapObjectQV.h"
#include "design/DesignHost.h"
#include "job/automap/DlgAutomapList.h"
#include "tools/FeatureControl.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "view/NDCColours.h"

void MakeColourSwatches(CImageList& list, int size)
{
    list = CImageList();
    const QVector<QRgb>& map = NDCColourMap();
    for (int i = 0; i < CDlgAutomapAttr::SwatchCount; ++i) {
        QRgb c = i < map.size() ? map[i] : qRgb(0, 0, 0);
        if ((c & 0xFFFFFF) == 0xFFFFFF)
            c = qRgb(255, 255, 240);
        QImage image(size, size, QImage::Format_RGB32);
        image.fill(c);
        QPainter p(&image);
        p.setPen(Qt::black);
        p.drawRect(0, 0, size - 1, size - 1);
        p.end();
        list.Add(image);
    }
}

CDlgAutomapAttr::CDlgAutomapAttr(CWnd* pParent) : CXGDialog(TemplateId, pParent)
{
    MapMessage(WM_NOTIFY, [this](WPARAM, LPARAM lParam) -> LRESULT {
        const auto* nm = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
        if (nm && nm->hdr.idFrom == IdPicker && nm->hdr.code == NM_CLICK)
            OnPickerClick(nm->iItem);
        return 0;
    });
}

CDlgAutomapAttr::~CDlgAutomapAttr() = default;

int CDlgAutomapAttr::Run(AutomapObjectQV* entry)
{
    m_feature = entry ? entry->GetFeature() : nullptr;
    if (!m_feature)
        return 0;
    m_scale = m_feature->GetSymbolScale();
    m_description = m_feature->GetDescription();
    m_code = m_feature->GetCode();
    m_connect = (m_feature->GetConnect() == 'y' || m_feature->GetConnect() == 'Y') ? 1 : 0;
    m_exclude = m_feature->GetExcludeFromSurface() ? 1 : 0;
    m_symbol = m_feature->GetSymbol();
    m_symbolColour = m_feature->GetSymbolColour();
    m_lineColour = m_feature->GetLineColour();
    m_layer = m_feature->GetLineLayer();
    return DoModal() == IDOK ? 1 : 0;
}

BOOL CDlgAutomapAttr::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle) + m_code);
    SetButtonLayout(1);
    SetRightButton(CLoadStr(TextCancel), XGDlg::ImageCancel, XGDlg::ImageCancelDisabled);

    m_descriptionEdit.Create(this, CRect(), IdDescription);
    m_scaleEdit.Create(this, CRect(), IdScale);
    // The height covers the box and its dropped-down list.
    m_layerBox.Create(this, CRect(0, 0, DlgScaleX(100), DlgScaleY(120)), IdLayer);
    m_connectBox.Create(this, CRect(), IdConnect);
    m_connectBox.SetWindowText(CLoadStr(TextConnect));
    m_excludeBox.Create(this, CRect(), IdExclude);
    m_excludeBox.SetWindowText(CLoadStr(TextExclude));
    m_labels[0].Create(this, CRect(), IdLabelDescription, CLoadStr(TextDescription));
    m_labels[1].Create(this, CRect(), IdLabelScale, CLoadStr(TextScale));
    m_labels[2].Create(this, CRect(), IdLabelLayer, CLoadStr(TextLayer));
    m_pickerCaption.Create(this, CRect(), IdPickerCaption, QString());
    m_picker.Create(this, CRect(), IdPicker);

    CXGDialog::OnInitDialog();
    m_descriptionEdit.Init(CEditEx::StyleLimit256);
    m_scaleEdit.Init(CEditEx::StyleLimit256);

    const struct
    {
        CBtn* button;
        UINT id;
        int text;
    } buttons[] = {{&m_symbolButton, IdSymbol, TextSymbol},
                   {&m_symbolColourButton, IdSymbolColour, TextSymbolColour},
                   {&m_lineColourButton, IdLineColour, TextLineColour}};
    for (const auto& b : buttons) {
        b.button->Initialize(this, b.id, 0, CLoadStr(b.text));
        b.button->SetWindowText(CLoadStr(b.text));
        b.button->SetAlign(CCeButtonST::AlignVertical);
    }
    MakeSymbolImages(m_symbols, DlgScaleX(16));
    MakeColourSwatches(m_swatches, DlgScaleX(16));
    Refresh();
    m_descriptionEdit.SetFocus();
    return FALSE;
}

void CDlgAutomapAttr::Fill()
{
    m_descriptionEdit.SetWindowText(m_description);
    m_scaleEdit.SetWindowText(QString::asprintf("%.2f", m_scale));
    m_connectBox.SetCheck(m_connect);
    m_excludeBox.SetCheck(m_exclude);
    for (int i = 0; i < m_layerBox.GetCount(); ++i)
        if (m_layerBox.GetLBText(i) == m_layer)
            m_layerBox.SetCurSel(i);
}

void CDlgAutomapAttr::Refresh()
{
    if (!m_feature)
        return;
    m_mode = PickNone;
    ShowForm(true);
    m_symbolButton.SetPixmap(m_symbols.Get(m_symbol));
    // The last colour index has no swatch of its own.
    m_symbolColourButton.SetPixmap(m_swatches.Get(m_symbolColour == 255 ? 0 : m_symbolColour));
    m_lineColourButton.SetPixmap(m_swatches.Get(m_lineColour == 255 ? 0 : m_lineColour));

    QStringList layers;
    if (const AutomapCollectionQV* automap = designHost().automapCollection())
        for (const AutomapObjectQV* entry : automap->Records())
            if (const FeatureControl* f = entry->GetFeature(); f && !layers.contains(f->GetLineLayer()))
                layers.append(f->GetLineLayer());
    if (!layers.contains(m_layer))
        layers.append(m_layer);
    m_layerBox.ResetContent();
    for (int i = 0; i < layers.size(); ++i)
        m_layerBox.AddItem(layers[i], i);
    Fill();
}

int CDlgAutomapAttr::Retrieve()
{
    bool ok = false;
    const double scale = m_scaleEdit.GetWindowText().trimmed().toDouble(&ok);
    if (!ok)
        return 0;
    m_scale = double(float(scale));
    m_description = m_descriptionEdit.GetWindowText();
    if (m_layerBox.GetCurSel() >= 0)
        m_layer = m_layerBox.GetSelText();
    m_connect = m_connectBox.GetCheck() ? 1 : 0;
    m_exclude = m_excludeBox.GetCheck() ? 1 : 0;
    return 1;
}

int CDlgAutomapAttr::FailedCheck() const
{
    // Scales are kept to two places; anything that shows as 10.00 is refused.
    if (m_scale < 0 || m_scale > 9.99 + 1e-6)
        return TextScaleRange;
    if (m_symbol < 0 || m_symbol >= SymbolCount)
        return TextSymbolRange;
    if (m_symbolColour < 0 || m_symbolColour > 255)
        return TextSymbolColourRange;
    if (m_lineColour < 0 || m_lineColour > 255)
        return TextLineColourRange;
    return 0;
}

void CDlgAutomapAttr::OnOK()
{
    const int read = Retrieve();
    Refresh();
    const int failed = read ? FailedCheck() : TextScaleRange;
    if (failed) {
        CPrompt prompt(CLoadStr(TextCheckTitle), this);
        prompt.ShowMessage(CLoadStr(failed));
        return;
    }
    EndDialog(IDOK);
}

int CDlgAutomapAttr::Apply(AutomapObjectQV* entry)
{
    FeatureControl* f = entry ? entry->GetFeature() : nullptr;
    if (!f)
        return 0;
    // Only what changed is written, so the other fields keep their text.
    if (m_description != f->GetDescription())
        entry->SetDescription(m_description);
    if (float(m_scale) != f->GetSymbolScale())
        entry->SetSymbolScale(float(m_scale));
    if (m_layer != f->GetLineLayer())
        entry->SetLineLayer(m_layer);
    const int connect = (f->GetConnect() == 'y' || f->GetConnect() == 'Y') ? 1 : 0;
    if (m_connect != connect)
        entry->SetConnect(m_connect);
    if (m_exclude != (f->GetExcludeFromSurface() ? 1 : 0)) {
        entry->SetExcludeFromSurface(m_exclude);
        if (const auto& rebuild = automapDlgServices().rebuildSurface)
            rebuild();
    }
    if (m_symbol != f->GetSymbol())
        entry->SetSymbol(m_symbol);
    if (m_symbolColour != f->GetSymbolColour())
        entry->SetSymbolColour(m_symbolColour);
    if (m_lineColour != f->GetLineColour())
        entry->SetLineColour(m_lineColour);
    return 1;
}

void CDlgAutomapAttr::OpenPicker(int mode)
{
    Retrieve();
    m_mode = mode;
    m_picker.DeleteAllItems();
    if (mode == PickSymbol) {
        m_picker.SetImageList(&m_symbols);
        m_picker.SetIconSpacing(DlgScaleX(40), DlgScaleY(40));
        for (int i = 0; i < SymbolCount; ++i)
            m_picker.InsertItem(i, QString(), i);
    } else {
        m_picker.SetImageList(&m_swatches);
        m_picker.SetIconSpacing(DlgScaleX(30), DlgScaleY(30));
        for (int i = 0; i < SwatchCount; ++i)
            m_picker.InsertItem(i, QString(), i);
    }
    const int caption = mode == PickSymbol ? TextSymbol : mode == PickSymbolColour ? TextSymbolColour : TextLineColour;
    m_pickerCaption.SetWindowText(CLoadStr(caption));
    ShowForm(false);
}

void CDlgAutomapAttr::OnPickerClick(int item)
{
    if (item < 0 || m_mode == PickNone)
        return;
    if (m_mode == PickSymbol)
        m_symbol = item;
    else if (m_mode == PickSymbolColour)
        m_symbolColour = item;
    else
        m_lineColour = item;
    Refresh();
}

void CDlgAutomapAttr::ShowForm(bool form)
{
    const int formShow = form ? SW_SHOW : SW_HIDE;
    const int pickShow = form ? SW_HIDE : SW_SHOW;
    for (CWnd* w : std::initializer_list<CWnd*>{&m_descriptionEdit, &m_scaleEdit, &m_layerBox, &m_connectBox,
                                                &m_excludeBox, &m_symbolButton, &m_symbolColourButton,
                                                &m_lineColourButton, &m_labels[0], &m_labels[1], &m_labels[2]})
        w->ShowWindow(formShow);
    m_picker.ShowWindow(pickShow);
    m_pickerCaption.ShowWindow(pickShow);
}

BOOL CDlgAutomapAttr::OnCommand(UINT id)
{
    switch (id) {
    case IdSymbol: OpenPicker(PickSymbol); return TRUE;
    case IdSymbolColour: OpenPicker(PickSymbolColour); return TRUE;
    case IdLineColour: OpenPicker(PickLineColour); return TRUE;
    case IdConnect:
    case IdExclude:
        Retrieve();
        Refresh();
        return TRUE;
    default: return CXGDialog::OnCommand(id);
    }
}

LRESULT CDlgAutomapAttr::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && (LOWORD(wParam) == IdDescription || LOWORD(wParam) == IdScale)
        && HIWORD(wParam) == EN_KILLFOCUS)
        Retrieve();
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CDlgAutomapAttr::OnPaint(CDC& dc)
{
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_relayout) {
        Layout();
        m_relayout = false;
    }
}

void CDlgAutomapAttr::Layout()
{
    const CRect client = GetClientRect();
    const int top = client.top + GetHeaderHeight();
    const int bottom = client.bottom - DlgScaleY(34);
    const int gap = DlgScaleX(4);
    const int line = DlgScaleY(22);
    const int labelW = DlgScaleX(80);
    const int fieldX = client.left + gap + labelW;
    const int fieldW = client.Width() - labelW - 2 * gap;
    int y = top + DlgScaleY(4);
    CWnd* fields[] = {&m_descriptionEdit, &m_scaleEdit, &m_layerBox};
    for (int i = 0; i < 3; ++i) {
        m_labels[i].MoveWindow(client.left + gap, y, labelW - gap, line);
        if (i == 2)
            m_layerBox.SetWindowPos(fieldX, y, fieldW, line);
        else
            fields[i]->MoveWindow(fieldX, y, fieldW, line);
        y += line + DlgScaleY(3);
    }
    const int half = (client.Width() - 3 * gap) / 2;
    m_connectBox.MoveWindow(client.left + gap, y, half, line);
    m_excludeBox.MoveWindow(client.left + 2 * gap + half, y, half, line);
    y += line + DlgScaleY(4);
    const int third = (client.Width() - 4 * gap) / 3;
    const int buttonH = std::max(DlgScaleY(40), bottom - y - DlgScaleY(2));
    int x = client.left + gap;
    for (CBtn* b : {&m_symbolButton, &m_symbolColourButton, &m_lineColourButton}) {
        b->MoveWindow(x, y, third, std::min(buttonH, DlgScaleY(56)));
        x += third + gap;
    }
    m_pickerCaption.MoveWindow(client.left + DlgScaleX(7), top + DlgScaleY(5), client.Width() - DlgScaleX(8),
                               DlgScaleY(15));
    const int pickTop = top + DlgScaleY(25);
    m_picker.MoveWindow(client.left + 1, pickTop, client.Width() - 2, bottom - DlgScaleY(2) - pickTop);
}
