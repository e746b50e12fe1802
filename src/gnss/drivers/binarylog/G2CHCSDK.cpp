/*
 * Defines the G2CHCSDK destructor out of line, with no cleanup code of its own.
 */
#include "gnss/drivers/binarylog/G2CHCSDK.h"

G2CHCSDK::~G2CHCSDK() = default;
