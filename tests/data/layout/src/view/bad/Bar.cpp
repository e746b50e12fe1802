#include "frame/ToolBar.h"
#  include "app/MainFrame.h"
