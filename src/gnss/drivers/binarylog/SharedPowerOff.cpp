#include "gnss/drivers/binarylog/SharedPowerOff.h"

#include "gnss/core/G2Base.h"

int SharedPowerOff(G2Base& driver, int stop)
{
    if (stop == 1)
        return driver.StopOutput() == 1 ? 1 : 0;
    return 1;
}
