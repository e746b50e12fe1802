#include "app/frame/ToolBar.h"
#  include "app/MainFrame.h"
