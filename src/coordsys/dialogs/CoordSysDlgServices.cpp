/*
 * Keeps one program-wide set of dialog services, created empty on first use.
 */
#include "coordsys/dialogs/CoordSysDlgServices.h"

CoordSysDlgServices& coordSysDlgServices()
{
    static CoordSysDlgServices services;
    return services;
}
