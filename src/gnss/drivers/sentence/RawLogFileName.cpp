#include "gnss/drivers/sentence/RawLogFileName.h"

#include "gnss/core/G2Base.h"

namespace sentence {

int GetRawLogFileName(G2Base& driver, QString* name)
{
    const int result = driver.RequestFileList();
    if (result == 1 && name) {
        name->clear();
        *name = driver.m_FileList.GetCurrentFile();
    }
    return result;
}

} // namespace sentence
