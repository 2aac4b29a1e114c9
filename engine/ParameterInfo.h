#pragma once
// One parameter definition. The synthesizer's 200-row table and every effect unit's table use
// this one record. All rows are constant, process-wide data.
#include <cstdint>

enum ParameterType : int32_t
{
    Continuous = 0, // any float in range; text: fixed point, 2 decimals
    Switch = 1,     // 0 off, 1 on; text: "On" / "Off"
    Choice = 2,     // index into the row's choice list; text: the choice name
    Cents = 3,      // cents of tuning
    Integer = 4     // whole numbers; text: no decimals
};

struct ParameterInfo
{
    const char* name;  // display name, e.g. "OSC 1 Sync"
    const char* id;    // identifier without blanks; the XML element name in a program
    const char* unit;  // unit label, empty text when there is none
    int32_t type;      // a ParameterType
    float minValue;
    float maxValue;
    float defaultValue;
    float step;
    int32_t reserved;  // 0 in every row
};
