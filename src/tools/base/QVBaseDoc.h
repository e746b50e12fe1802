#pragma once

#include "platform/mfc/DocView.h"

// Document base of the tools library: the program's project document derives
// from it.
// pending: the four document parts (feature document, figures, point store,
// design document) and their factories come with the project document.
class CQVBaseDoc : public CDocument
{
public:
    ~CQVBaseDoc() override = default;
};
