/*
 * Wraps whatever a derived class's writeSetups streams in one Survey element.
 */
#include "design/CSurvey.h"

void CSurvey::toXml(FStream& s) const
{
    s.write("<Survey><SurveyHeader name=\"");
    StringObject::streamOut(s, m_name);
    s.write("\"></SurveyHeader>");
    writeSetups(s);
    s.write("</Survey>");
}
