#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class G2Base;

// Which driver class serves a receiver model, by model id, as the receiver
// catalogue names it (G2DriverForModel). Empty name: no driver serves the id.
struct G2DriverChoice
{
    QString className;
    int portOpenOption = 0; // passed to the port open
};
G2DriverChoice G2ChooseDriverClass(std::uint32_t modelId);

// The driver classes by name. A driver library registers its classes at
// start-up (the application does it, tests register their own); a class
// without a maker cannot be created yet.
using G2DriverMaker = std::function<G2Base*()>;
void G2RegisterDriverClass(const QString& className, G2DriverMaker maker);
void G2UnregisterDriverClass(const QString& className);
// Null when the class has no maker.
G2Base* G2MakeDriver(const QString& className);
