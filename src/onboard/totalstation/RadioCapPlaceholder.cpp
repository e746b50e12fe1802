/*
 * Registers the placeholder as the maker's product; freeing its null library handle releases
 * nothing.
 */
#include "onboard/totalstation/RadioCapPlaceholder.h"

namespace onboard {

CRadio_PS236EXT::~CRadio_PS236EXT()
{
    FreeLibrary(m_libraryHandle);
}

void InstallRadioCapPlaceholder()
{
    ::CRadio_PS236EXT::SetMaker([] { return std::make_unique<onboard::CRadio_PS236EXT>(); });
}

} // namespace onboard
