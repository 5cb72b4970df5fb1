/*
 * Derives each answer from the stored input byte at every call, so nothing is cached.
 */
#include "controller/machine_status.h"

#include "controller/axis_units.h"

bool MachineStatus::emergencyStopClear() const
{
    return inputBit(inputs, 1) == 1;
}

bool MachineStatus::sawOut() const
{
    return inputBit(inputs, 3) == 1;
}

bool MachineStatus::material() const
{
    return inputBit(inputs, 8) == 1;
}
