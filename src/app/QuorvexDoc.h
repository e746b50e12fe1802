#pragma once

#include "tools/base/QVBaseDoc.h"

// The project document: the one open project.
// pending: project files, the point store, design data and the project
// settings file come with the project document work; the document is empty.
class CQuorvexDoc : public CQVBaseDoc
{
public:
    CQuorvexDoc();
    ~CQuorvexDoc() override;
};
