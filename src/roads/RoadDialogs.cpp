/*
 * Makes the alignment list and the road settings on first use and keeps them until destruction, so
 * repeated calls reach the same two dialogs. The settings hold a pointer to the list, so making
 * them makes the list too. The calls that forget, reset or hide act on dialogs that already exist
 * and create none.
 */
#include "roads/RoadDialogs.h"

#include "roads/AlignSettings.h"
#include "roads/AlignmentDlg.h"

CRoadDialogs::CRoadDialogs(StkManager* manager, CWnd* parent) : m_manager(manager), m_parent(parent) {}

CRoadDialogs::~CRoadDialogs()
{
    // The settings' editors go with them; the list last, as the settings
    // point at it.
    m_settings.reset();
    m_list.reset();
}

CAlignmentDlg* CRoadDialogs::List()
{
    if (!m_list)
        m_list = std::make_unique<CAlignmentDlg>(m_manager, m_parent);
    return m_list.get();
}

CAlignSettings* CRoadDialogs::Settings()
{
    if (!m_settings) {
        m_settings = std::make_unique<CAlignSettings>(m_manager, m_parent);
        // List() makes the list here if it has not been opened yet, so the settings do not start
        // with a null one.
        m_settings->SetAlignmentList(List());
    }
    return m_settings.get();
}

int CRoadDialogs::ShowAlignmentList()
{
    CAlignmentDlg* list = List();
    const int shown = list->ShowModeless(1);
    list->ShowForWorkArea();
    return shown ? 1 : 0;
}

int CRoadDialogs::ShowSettings(AlignmentQV* alignment, int fromList)
{
    // Tested before Settings(), so a null alignment neither creates the dialogs nor shows them.
    if (!alignment)
        return 0;
    CAlignSettings* settings = Settings();
    const int shown = settings->ShowModeless(1);
    settings->ShowForAlignment(alignment, fromList);
    return shown ? 1 : 0;
}

void CRoadDialogs::ForgetAlignment(const AlignmentQV* alignment)
{
    if (m_settings)
        m_settings->ForgetAlignment(alignment);
    if (m_list)
        m_list->ForgetAlignment(alignment);
}

void CRoadDialogs::ResetSettings()
{
    if (m_settings)
        m_settings->ResetAlignment();
    if (m_list)
        m_list->Clear();
}

void CRoadDialogs::HideAlignmentList()
{
    if (m_list && m_list->IsCreated())
        m_list->HideModeless();
}
