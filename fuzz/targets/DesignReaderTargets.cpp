// A design file through the reader that makes the program's documents of
// it, as opening one does.
#include "FuzzTargets.h"

#include <memory>

#include "design/LXDocQV.h"
#include "design/landxml/LandXML.h"
#include "platform/mfc/ModalScript.h"

namespace qvfuzz {

int LandXmlReader(const std::uint8_t* data, std::size_t size)
{
    const QString path = WriteScratch(QStringLiteral("design.xml"), data, size);
    // Its messages are answered at once instead of waiting for a person.
    ModalScript::SetStrict([](const QString&) { return 0; });
    QString error;
    std::unique_ptr<LXDocQV> doc = LandXML::LoadDocument(path, nullptr, &error);
    doc.reset();
    ModalScript::SetStrict(nullptr);
    ModalScript::Clear();
    return 0;
}

} // namespace qvfuzz
