#pragma once
// A tiny text format for playing the engine offline, one event per line:
//
//   # comment
//   <seconds> on <note> <velocity>
//   <seconds> off <note>
//   <seconds> cc <controller> <value>      (controller 0..95, or 96 for channel pressure)
//   <seconds> bend <value>                  (-8192..8191)
//   <seconds> param <index> <value>         (a synthesizer parameter, plain value)
//   <seconds> end                           (length of the render; default: last event + 1 s)
//
// Times need not be sorted; events are played in time order (stable for equal times).
#include <cstdint>
#include <string>
#include <vector>

namespace zelrender
{
struct ScriptEvent
{
    enum Kind
    {
        NoteOn,
        NoteOff,
        Controller,
        PitchBend,
        Parameter,
        End
    };
    double seconds = 0.0;
    Kind kind = End;
    int a = 0;      // note, controller or parameter index
    float b = 0.0f; // velocity, controller value, bend or parameter value
};

struct NoteScript
{
    std::vector<ScriptEvent> events; // sorted by time
    double lengthSeconds = 0.0;
};

/** Parses a script text. On a malformed line returns false and puts "line N: reason" in error. */
bool parseNoteScript (const std::string& text, NoteScript& out, std::string& error);
} // namespace zelrender
