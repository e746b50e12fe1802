#pragma once

#include <QString>
#include <functional>

#include "exchange/replay/RawRecordReplay.h"

class CCoordAv_CollectionManager;
class CgPoint;

// The replay's handlers of point averaging: every "PA" record adds its
// observation to the averager of its job point (making the averager at the
// first), a trailing used flag restores an inclusion or exclusion, and the
// averaging notes give the averager its method. Other handlers go on to the
// next hooks (or are accepted when there are none).
class CCoordAvReplayHooks : public CRawRecordHooks
{
public:
    struct Services
    {
        std::function<CCoordAv_CollectionManager*()> manager;
        // The job point of that name, or null.
        std::function<CgPoint*(const QString&)> findPoint;
    };

    explicit CCoordAvReplayHooks(Services services, CRawRecordHooks* next = nullptr)
        : m_services(std::move(services)), m_next(next)
    {
    }
    void SetNext(CRawRecordHooks* next) { m_next = next; }

    int Handle(RawHandler handler, RawReplayContext& context, const QString& line) override;
    bool HearsCode(char16_t first, char16_t second) const override;

    // Reads one "PA" record; 1 when the fields it needs were there.
    int Observation(RawReplayContext& context, const QString& line);
    int MethodNote(RawReplayContext& context, const QString& line);
    int PointNote(RawReplayContext& context, const QString& line);

private:
    CgPoint* notePoint(const QString& name) const;

    Services m_services;
    CRawRecordHooks* m_next;
};
