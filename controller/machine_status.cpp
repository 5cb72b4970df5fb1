#include "controller/machine_status.h"

#include "controller/axis_units.h"

bool MachineStatus::emergencyStopClear() const
{
    return InputBit(inputs, 1) == 1;
}

bool MachineStatus::sawOut() const
{
    return InputBit(inputs, 3) == 1;
}

bool MachineStatus::material() const
{
    return InputBit(inputs, 8) == 1;
}
