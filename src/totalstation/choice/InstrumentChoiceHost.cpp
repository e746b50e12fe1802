#include "totalstation/choice/InstrumentChoiceHost.h"

InstrumentChoiceHost& instrumentChoiceHost()
{
    static InstrumentChoiceHost host;
    return host;
}

bool IsGnssKind(int type)
{
    return type == 4 || type == 16 || type == 32;
}
