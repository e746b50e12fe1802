#include "app/QuorvexDoc.h"

CQuorvexDoc::CQuorvexDoc() = default;
CQuorvexDoc::~CQuorvexDoc() = default;
