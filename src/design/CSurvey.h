#pragma once

#include "tools/lx/LXProperty.h"

// The Survey element written with a job export. The exchange code's OsXML
// survey derives from it and supplies the instrument setups.
class CSurvey : public Object
{
public:
    explicit CSurvey(Object* parent = nullptr) : Object(parent) {}

    const QString& getName() const { return m_name; }
    void setName(const QString& n) { m_name = n; }

    // Whether at least one OsXML setup holds an observation; only then is the
    // survey written.
    virtual bool hasObservations() const { return false; }
    // Header inside the OsXML root element.
    virtual void WriteHeader(FStream&) const {}

    // Survey, an empty SurveyHeader with the name, then the setups.
    void toXml(FStream& s) const override;

protected:
    virtual void writeSetups(FStream&) const {}

private:
    QString m_name;
};
