#pragma once

#include "tools/lx/ApplicationCollection.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/LXProperty.h"
#include "tools/lx/LXStream.h"
#include "tools/lx/ProjectCollection.h"
#include "tools/lx/RoadwaysCollection.h"
#include "tools/lx/UnitsCollection.h"

// The root of a LandXML document: its units, project, application and
// roadways, the root attributes, and which kinds of root element a save
// includes.
class LXDoc : public Object
{
public:
    // Which blocks a save writes; all on for a new document.
    struct Includes
    {
        bool coordinateSystem = true;
        bool units = true;
        bool project = true;
        bool application = true;
        bool pointGroups = true;
        bool jobPoints = true;
        bool alignments = true;
        bool gradeModels = true;
        bool parcels = true;
        bool planFeatures = true;
        bool surfaces = true;
        bool figures = true;
        bool roadways = true;
    };

    LXDoc();
    ~LXDoc() override;

    bool IsMetric() const override;

    UnitsCollection* units() const { return m_units; }
    ProjectCollection* project() const { return m_project; }
    ApplicationCollection* application() const { return m_application; }
    RoadwaysCollection* roadways() const { return m_roadways; }

    Includes& includes() { return m_includes; }
    const Includes& includes() const { return m_includes; }

    // The point of that name that design elements may refer to; none in a
    // bare document.
    virtual CgPoint* FindPoint(const QString& name) const;

    // Empties the root collections (creating them when missing).
    virtual void lowInit();
    // Deletes the root collections.
    virtual void DeleteInternals();

    // 1 and the text when loading left an error, else 0.
    int GetLoadErrorStr(QString& text) const;
    void SetLoadError(const QString& text) { m_loadError = text; }
    void SetLXDocFileName(const QString& path) { m_fileName = path; }
    const QString& GetLXDocFileName() const { return m_fileName; }

    // Namespace and schema texts of the root element; settings whose
    // defaults are the LandXML 1.0 ones.
    static QString& NamespaceUri();
    static QString& SchemaInstanceUri();
    static QString& SchemaLocation();

protected:
    // The root start tag with the namespaces and the root attributes present.
    void writeRootOpen(FStream& s) const;

    UnitsCollection* m_units = nullptr;
    ProjectCollection* m_project = nullptr;
    ApplicationCollection* m_application = nullptr;
    RoadwaysCollection* m_roadways = nullptr;
    Includes m_includes;
    QString m_loadError;
    QString m_fileName;

    LX_PROPERTIES(((StringObject, Date, "date"))((StringObject, Time, "time"))((StringObject, Version, "version"))(
        (StringObject, Language, "language"))((BooleanObject, ReadOnly, "readOnly"))(
        (IntegerObject, LandXMLId, "LandXMLId"))((IntegerObject, Crc, "crc")))
};
