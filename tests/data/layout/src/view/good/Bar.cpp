#include "frame/ToolBar.h"
#include "messages/RegisteredMessages.h"
