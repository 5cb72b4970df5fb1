#pragma once

// What the axis controller reported last: its input byte, its output byte and
// the axis position. Bits are numbered from 1 (the lowest) as the controller's
// documentation numbers its inputs.
struct MachineStatus
{
    int inputs = 0;
    int outputs = 0;
    int positionTenths = 0; // tenths of a millimetre

    // Input bit 1: the emergency-stop circuit is closed (no emergency stop).
    bool emergencyStopClear() const;
    // Input bit 3: the saw is out of the cut.
    bool sawOut() const;
    // Input bit 8: a piece lies against the stop.
    bool material() const;

    friend bool operator==(const MachineStatus &, const MachineStatus &) = default;
};
