#pragma once

#include <QStringList>
#include <memory>

#include "job/TDSRaw.h"
#include "platform/resources/ResourceModule.h"
#include "tools/base/QVBaseApp.h"
#include "ui/units/CSurveyUtility.h"

// An application base with the program's English texts, its own unit service
// (metres, degrees-minutes-seconds) and a chosen encoding setting.
class RawTestApp : public CQVBaseApp
{
public:
    RawTestApp()
    {
        m_module = CResourceModule::Load(QStringLiteral(QV_SOURCE_DIR "/resources/kvresources"));
        utility.SetUnitLen(UL_Metre);
        utility.SetUnitAng(UA_Dms);
        utility.SetPrecLen(3);
    }
    ~RawTestApp() override { m_pUtility = nullptr; }

    const CResourceModule* GetResourceModule() override { return m_module.get(); }
    void CreateUtility() override { m_pUtility = &utility; }
    int GetEncodingType() override { return encoding; }
    QString GetProductTitle() override { return QStringLiteral("Varnholt Tarvolin"); }
    void GetVersionText(QString& text) override { text = QStringLiteral(" 3.1.23.0"); }

    CSurveyUtility utility;
    int encoding = 0;

private:
    std::unique_ptr<CResourceModule> m_module;
};

// Every record from the first on, with the reader's count of damaged ones.
inline QStringList ReadRecordsAgain(CTDSRaw& reader, int* damaged = nullptr)
{
    QStringList out;
    reader.RewindRecords();
    QString line;
    while (reader.ReadRecord(line))
        out << line;
    if (damaged)
        *damaged = reader.GetDamagedRecordCount();
    return out;
}

// Every record of a raw file, read with a reader of its own.
inline QStringList ReadAllRecords(const QString& path, int enciphered = 0, const QByteArray& key = QByteArray(),
                                  int* damaged = nullptr)
{
    CTDSRaw reader;
    reader.SetEnciphered(enciphered);
    if (!key.isEmpty())
        reader.SetCipherKey(key);
    if (!reader.OpenForJob(path, 1) || !reader.Open(1))
        return QStringList();
    const QStringList out = ReadRecordsAgain(reader, damaged);
    reader.Close();
    return out;
}
