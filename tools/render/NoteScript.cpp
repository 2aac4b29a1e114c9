/*
 * Turns a script text into a list of timed events and a length for the render. Each line is cut at
 * its comment, read in the classic locale so that a decimal point works whatever the user's
 * settings, and checked against the ranges of its event. The first bad line ends the parse with
 * its number in the error. Only after the last line are the events sorted and the default length
 * worked out.
 */
#include "NoteScript.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace zelrender
{
bool parseNoteScript (const std::string& text, NoteScript& out, std::string& error)
{
    // Results of an earlier parse are dropped. After a failure out may still hold the events read
    // before the bad line, unsorted, so it is for use only when true is returned.
    out = {};
    std::istringstream lines (text);
    lines.imbue (std::locale::classic());
    std::string line;
    int lineNumber = 0;
    bool haveEnd = false;
    double lastTime = 0.0;

    while (std::getline (lines, line))
    {
        ++lineNumber;
        if (const auto hash = line.find ('#'); hash != std::string::npos)
            line.erase (hash);
        std::istringstream in (line);
        in.imbue (std::locale::classic());
        double seconds = 0.0;
        std::string word;
        // A failed read has two causes: a line that is blank once its comment is gone is skipped,
        // and anything else is an error.
        if (!(in >> seconds))
        {
            if (line.find_first_not_of (" \t\r") == std::string::npos)
                continue;
            error = "line " + std::to_string (lineNumber) + ": expected a time in seconds";
            return false;
        }
        if (!std::isfinite (seconds) || seconds < 0.0 || !(in >> word))
        {
            error = "line " + std::to_string (lineNumber) + ": expected a non-negative time and an event";
            return false;
        }

        ScriptEvent e;
        e.seconds = seconds;
        bool ok = true;
        if (word == "on")
        {
            e.kind = ScriptEvent::NoteOn;
            ok = static_cast<bool> (in >> e.a >> e.b) && e.a >= 0 && e.a <= 127 && e.b >= 0 && e.b <= 127;
        }
        else if (word == "off")
        {
            e.kind = ScriptEvent::NoteOff;
            ok = static_cast<bool> (in >> e.a) && e.a >= 0 && e.a <= 127;
        }
        else if (word == "cc")
        {
            e.kind = ScriptEvent::Controller;
            ok = static_cast<bool> (in >> e.a >> e.b) && e.a >= 0 && e.a <= 96 && e.b >= 0 && e.b <= 127;
        }
        else if (word == "bend")
        {
            e.kind = ScriptEvent::PitchBend;
            ok = static_cast<bool> (in >> e.b) && e.b >= -8192 && e.b <= 8191;
        }
        else if (word == "param")
        {
            e.kind = ScriptEvent::Parameter;
            ok = static_cast<bool> (in >> e.a >> e.b) && e.a >= 0 && e.a < 200 && std::isfinite (e.b);
        }
        else if (word == "end")
        {
            e.kind = ScriptEvent::End;
            haveEnd = true;
            // With several end lines the latest time wins.
            out.lengthSeconds = std::max (out.lengthSeconds, seconds);
        }
        else
        {
            error = "line " + std::to_string (lineNumber) + ": unknown event \"" + word + "\"";
            return false;
        }
        if (!ok)
        {
            error = "line " + std::to_string (lineNumber) + ": bad or out-of-range arguments for \"" + word +
                    "\"";
            return false;
        }
        lastTime = std::max (lastTime, seconds);
        if (e.kind != ScriptEvent::End)
            out.events.push_back (e);
    }

    std::stable_sort (out.events.begin(), out.events.end(),
                      [] (const ScriptEvent& x, const ScriptEvent& y) { return x.seconds < y.seconds; });
    // With no end line, a last event at 2.5 s gives 3.5 s, and a script without events gives 1 s.
    if (!haveEnd)
        out.lengthSeconds = lastTime + 1.0;
    return true;
}
} // namespace zelrender
