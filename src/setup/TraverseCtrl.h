#pragma once

#include <memory>

#include "setup/orientation/COrientate.h"
#include "tools/DuzStat.h"
#include "tools/base/QVBaseApp.h"

// The total-station observation controller held by the application: the
// station state of total-station work and the orientation in force.
// pending: station set-up flow, storing of shots and next point IDs come with
// station set-up.
class TraverseCtrl : public CTraverseCtrlBase
{
public:
    TraverseCtrl() : m_pDuzStat(std::make_unique<DuzStat>()) {}

    // Start-up and project change: a fresh station state and no orientation.
    void Init()
    {
        m_initCount++;
        m_pDuzStat->InitStatus();
        m_current.Clear();
    }
    int InitCount() const { return m_initCount; }

    DuzStat* GetDuzStat() { return m_pDuzStat.get(); }
    COrientate& GetCurrentOrientation() { return m_current; }
    COrientate* GetOrientation() override { return &m_current; }

    // The point ID offered for the next stored shot.
    // pending: the increment and check flags take effect with station set-up.
    void SetNextPointIdText(const QString& text, int /*increment*/, int /*check*/) { m_nextPointId = text; }
    QString GetNextPointIdText() const { return m_nextPointId; }

    // Set when a shot was fine-aimed while the prism was locked: the
    // controller searches again once its current step is done.
    void SetRelockRequest(int on) { m_relockRequest = on; }
    int GetRelockRequest() const { return m_relockRequest; }

private:
    int m_initCount = 0;
    std::unique_ptr<DuzStat> m_pDuzStat;
    COrientate m_current;
    QString m_nextPointId;
    int m_relockRequest = 0;
};
