/*
 * Keeps one program-wide set of services, created empty on first use.
 */
#include "coordsys/TransformServices.h"

TransformServices& transformServices()
{
    static TransformServices services;
    return services;
}
