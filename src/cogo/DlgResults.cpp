/*
 * Shows the end of a text file in a read-only field. Raw tail bytes go through Decode, which picks
 * the encoding, and then Shown, which trims to the character limit; the dialog runs this chain
 * once, while it initialises. A file that cannot be read still opens an empty window, followed by
 * a prompt with the reason. File name and title must be set before DoModal, because initialisation
 * uses both.
 */
#include "cogo/DlgResults.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/settings/XmlSupport.h"

namespace {

constexpr int TextTitle = 21654;
constexpr int TextEarlier = 21656;
constexpr int TextUnreadable = 91943;

// UTF-8 marks the bytes after a character's first with the top bits 10: 0xA9 & 0xC0 gives 0x80 and
// is one, 'A' (0x41) gives 0x40 and is not.
bool isContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

// ------------------------------------------------------------- the text

QString CResultsText::Decode(const QByteArray& bytes, bool cutAtStart)
{
    qsizetype skip = 0;
    // A tail may begin inside a character: at most three continuation bytes.
    while (cutAtStart && skip < 3 && skip < bytes.size() && isContinuation(bytes.at(skip)))
        ++skip;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(QByteArrayView(bytes).sliced(skip));
    // The decoder converts lazily, when its result becomes a QString, so the error flag means
    // something only after the line above. Being stateless, it also counts a character cut off at
    // the end as an error.
    if (!utf8.hasError())
        return text;
    // The fallback takes the skipped bytes too, since in an 8-bit encoding each is a character of
    // its own.
    return qvxml::From8Bit(bytes);
}

QString CResultsText::Shown(const QString& text)
{
    if (text.size() <= MaxShown)
        return text;
    QString tail = text.right(MaxShown);
    // Never the second half of a character outside the basic plane alone.
    if (!tail.isEmpty() && tail.at(0).isLowSurrogate())
        tail.remove(0, 1);
    return CLoadStr(TextEarlier) + tail;
}

bool CResultsText::Read(const QString& path, QString* shown, QString* error)
{
    if (shown)
        shown->clear();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return true; // nothing kept yet: shown empty, and not made
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const qint64 size = file.size();
    const bool cut = size > TailBytes;
    if (cut && !file.seek(size - TailBytes)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.read(cut ? TailBytes : size);
    // read returns an empty array on failure as well as for an empty file, so only the error state
    // tells them apart.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // A cut tail that is UTF-8 always outgrows MaxShown: at most three bytes go into one UTF-16
    // unit, so 262144 bytes give over 87000 units and Shown adds its line about earlier text.
    if (shown)
        *shown = Shown(Decode(bytes, cut));
    return true;
}

// ------------------------------------------------------------- the window

CDlgResults::CDlgResults(CWnd* parent, UINT templateId) : CXGDialog(templateId, parent) {}

CDlgResults::~CDlgResults() = default;

BOOL CDlgResults::OnInitDialog()
{
    if (GetTitle().isEmpty())
        SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(2);
    SetRightButton(GetAltRightButtonText(), -1, -1);
    CXGDialog::OnInitDialog();
    m_field.Create(this, CRect(), IdText);
    m_field.SetReadOnly(TRUE);
    m_field.ShowWindow(SW_SHOW);

    QString error;
    const bool read = m_fileName.isEmpty() || CResultsText::Read(m_fileName, &m_text, &error);
    m_field.SetFontName(QStringLiteral("Courier New"));
    // The onboard screens show the results at the font's regular weight.
    if (!GetDialogHost().IsOnboardShell())
        m_field.SetFontBold(TRUE);
    placeField();
    m_field.SetWindowText(m_text);
    m_field.SetSel(-1, -1); // the caret at the end, nothing selected
    m_field.ScrollCaret();
    m_field.SetFocus();
    if (!read) {
        // The window still comes up, empty; the user hears why.
        CPrompt prompt(GetTitle(), this, 4);
        prompt.ShowMessage(CLoadStr(TextUnreadable).arg(m_fileName + QStringLiteral("\r\n") + error));
    }
    return FALSE; // the focus is set
}

// Fills the space between header and button bar; a window too low for both gives height 0, not a
// negative one.
void CDlgResults::placeField()
{
    if (!m_field.IsCreated())
        return;
    const CRect client = GetClientRect();
    const int top = std::max(DlgScaleY(20), GetHeaderHeight());
    const int bottom = client.Height() - std::max(DlgScaleY(54) - DlgScaleY(20), GetButtonBarHeight());
    m_field.MoveWindow(DlgScaleX(1), top, client.Width() - DlgScaleX(1), std::max(0, bottom - top));
}

void CDlgResults::OnPaint(CDC& dc)
{
    CXGDialog::OnPaint(dc);
    placeField();
}

void CDlgResults::OnSize(UINT type, int cx, int cy)
{
    CXGDialog::OnSize(type, cx, cy);
    placeField();
    // Resizing returns the caret to the end, so the last lines stay in view and a selection is
    // lost.
    if (m_field.IsCreated()) {
        m_field.SetSel(-1, -1);
        m_field.ScrollCaret();
    }
}

void ShowResultsWindow(CWnd* parent, const QString& path, const QString& title, const QString& helpPage)
{
    CDlgResults results(parent, CDlgResults::TemplateId);
    results.SetFileName(path);
    results.SetTitle(title);
    if (!helpPage.isEmpty())
        results.SetHelpPage(helpPage);
    results.DoModal();
}
