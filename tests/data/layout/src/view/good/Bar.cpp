#include "app/frame/ToolBar.h"
#include "app/messages/RegisteredMessages.h"
