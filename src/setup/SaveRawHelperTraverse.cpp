#include "setup/SaveRawHelperTraverse.h"

#include "setup/TraverseCtrl.h"

void CSaveRawHelper_TraverseCtrl::SetShot(TraverseCtrl* controller, int recordCode, const Shot& shot,
                                          double targetHeight)
{
    m_controller = controller;
    m_recordCode = recordCode;
    m_shot = shot;
    m_targetHeight = targetHeight;
}

int CSaveRawHelper_TraverseCtrl::Store(const Pnt& point, int sideShot)
{
    if (!m_controller)
        return 0;
    Pnt stored = point;
    m_controller->WriteShotRecords(m_recordCode, m_shot, m_targetHeight, stored, sideShot);
    // An averaged check shot goes on to the next check point as a stored
    // one does.
    if (m_barMode == CheckShotMode)
        m_controller->StartPickCheckPoint();
    return 1;
}
