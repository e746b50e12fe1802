/*
 * Defines the drawing interface's destructor out of line, with default behaviour.
 */
#include "tools/lx/HoopsAccessBase.h"

CHoopsAccessBase::~CHoopsAccessBase() = default;
