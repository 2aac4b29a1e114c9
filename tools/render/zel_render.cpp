// zel_render: plays a note script through one engine offline and writes the result as a WAV file,
// so a person can listen to the engine (and profile it) without the processor.
//
//   zel_render <script.txt> <out.wav> [--program file.xml] [--rate 44100] [--block 256]
//
// The script format is described in NoteScript.h. The wave bank is loaded from (or built into)
// the user's wave cache, as the product does.
#include "NoteScript.h"
#include "WavFile.h"

#include "engine/LoadingThread.h"
#include "engine/WaveBank.h"
#include "engine/ZelCore.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace
{
// The file is read in binary mode, so its bytes arrive unchanged, line ends included. On failure
// out is left as it was.
bool readFile (const std::string& path, std::string& out)
{
    std::ifstream in (path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

int usage()
{
    std::fprintf (stderr,
                  "usage: zel_render <script.txt> <out.wav> [--program file.xml] [--rate hz] [--block n]\n");
    return 2;
}
} // namespace

// Checks the command line first, then loads the script, the program and the wave bank, and renders
// only when all of them are there. The exit code is 2 for a wrong command line, 1 for a failed
// load or write and 0 once the WAV file is written.
int main (int argc, char** argv)
{
    if (argc < 3)
        return usage();
    const std::string scriptPath = argv[1], wavPath = argv[2];
    std::string programPath;
    double rate = 44100.0;
    int block = 256;
    for (int i = 3; i < argc; ++i)
    {
        const std::string a = argv[i];
        // Each option takes a value, so an option in last place is an error whatever its name.
        if (i + 1 >= argc)
            return usage();
        if (a == "--program")
            programPath = argv[++i];
        else if (a == "--rate")
            rate = std::atof (argv[++i]);
        else if (a == "--block")
            block = std::atoi (argv[++i]);
        else
            return usage();
    }
    // Written as a negated range so that a NaN rate is refused too. Text that is not a number
    // comes out of atof and atoi as 0, which also fails here.
    if (!(rate >= 8000.0 && rate <= 384000.0) || block < 1 || block > 65536)
    {
        std::fprintf (stderr, "zel_render: rate must be 8000..384000 Hz and block 1..65536 samples\n");
        return 2;
    }

    std::string scriptText, error;
    zelrender::NoteScript script;
    if (!readFile (scriptPath, scriptText))
    {
        std::fprintf (stderr, "zel_render: cannot read %s\n", scriptPath.c_str());
        return 1;
    }
    if (!zelrender::parseNoteScript (scriptText, script, error))
    {
        std::fprintf (stderr, "zel_render: %s: %s\n", scriptPath.c_str(), error.c_str());
        return 1;
    }

    auto engine = std::make_unique<ZelCore>();
    engine->resetAll();
    if (!programPath.empty())
    {
        std::string xml;
        if (!readFile (programPath, xml) || !engine->setStateXml (xml.c_str()))
        {
            std::fprintf (stderr, "zel_render: cannot load program %s\n", programPath.c_str());
            return 1;
        }
    }

    {
        // The loader lives only in this inner scope, so it is destroyed before the engine is set
        // up for rendering. The main thread just polls until the loading is over.
        LoadingThread loader (engine.get());
        loader.startThread();
        while (!loader.isDone())
            juce::Thread::sleep (20);
    }
    // The end of the wait does not by itself mean success, so the bank is asked separately.
    if (!WaveBank::isReady())
    {
        std::fprintf (stderr, "zel_render: the wave bank could not be prepared\n");
        return 1;
    }
    engine->setSampleRate (rate);
    engine->reset();

    // A fraction of a sample is rounded up: 1.5 s at 44100 Hz is 66150 frames, and each frame
    // takes two floats in the interleaved buffer. A length of 0 gives no frames and skips the
    // loop.
    const int64_t total = static_cast<int64_t> (std::ceil (script.lengthSeconds * rate));
    std::vector<float> interleaved (static_cast<size_t> (total) * 2);
    std::vector<float> left (static_cast<size_t> (block)), right (static_cast<size_t> (block));
    // Index of the first event not yet sent. It only moves forward, which relies on the events
    // being sorted by time.
    size_t next = 0;
    for (int64_t pos = 0; pos < total; pos += block)
    {
        // The last block may be shorter: 1000 frames in blocks of 256 end with one of 232.
        const int n = static_cast<int> (std::min<int64_t> (block, total - pos));
        // Events of this block, timed at their sample within it.
        while (next < script.events.size())
        {
            const auto& ev = script.events[next];
            const int64_t at = static_cast<int64_t> (std::llround (ev.seconds * rate));
            // An event past this block stays for a later one, and so do those after it. Events at
            // or beyond the last frame are not sent at all.
            if (at >= pos + n)
                break;
            // The offset counts from the start of the block: 0.01 s at 44100 Hz is sample 441,
            // which is offset 185 in the block that starts at 256.
            const uint32_t t = static_cast<uint32_t> (std::max<int64_t> (0, at - pos));
            switch (ev.kind)
            {
            case zelrender::ScriptEvent::NoteOn:
                engine->processMidiMessage (0x90, ev.a, static_cast<int> (ev.b), t);
                break;
            case zelrender::ScriptEvent::NoteOff:
                engine->processMidiMessage (0x80, ev.a, 0, t);
                break;
            case zelrender::ScriptEvent::Controller:
                // The script's controller 96 is channel pressure, a message of its own whose value
                // goes in the first data byte.
                if (ev.a == 96)
                    engine->processMidiMessage (0xd0, static_cast<int> (ev.b), 0, t);
                else
                    engine->processMidiMessage (0xb0, ev.a, static_cast<int> (ev.b), t);
                break;
            case zelrender::ScriptEvent::PitchBend:
            {
                // The bend is shifted to 0..16383 and split into two 7-bit halves, low one first:
                // 0 becomes 8192, sent as 0 and 64.
                const int v = static_cast<int> (ev.b) + 8192;
                engine->processMidiMessage (0xe0, v & 0x7f, (v >> 7) & 0x7f, t);
                break;
            }
            case zelrender::ScriptEvent::Parameter:
                // No offset is passed here: the call comes before the block is rendered, so the
                // block size sets how finely parameter changes are timed.
                engine->setParameter (static_cast<uint32_t> (ev.a), ev.b);
                break;
            case zelrender::ScriptEvent::End:
                // The parser puts no End event in the list; the case only completes the switch.
                break;
            }
            ++next;
        }
        float* outs[2] = {left.data(), right.data()};
        std::fill (left.begin(), left.end(), 0.0f); // no audio input: the buffers are the input
        std::fill (right.begin(), right.end(), 0.0f);
        engine->renderBlock (nullptr, outs, n);
        for (int i = 0; i < n; ++i)
        {
            interleaved[static_cast<size_t> (pos + i) * 2] = left[static_cast<size_t> (i)];
            interleaved[static_cast<size_t> (pos + i) * 2 + 1] = right[static_cast<size_t> (i)];
        }
    }

    // The peak is only reported. Samples above 1.0 go to the float file unclipped.
    float peak = 0.0f;
    for (float v : interleaved)
        peak = std::max (peak, std::abs (v));
    if (!zelrender::writeWavFloatStereo (wavPath, interleaved, static_cast<uint32_t> (std::lround (rate))))
    {
        std::fprintf (stderr, "zel_render: cannot write %s\n", wavPath.c_str());
        return 1;
    }
    std::printf ("zel_render: %lld samples at %.0f Hz, block %d, peak %.4f -> %s\n",
                 static_cast<long long> (total), rate, block, static_cast<double> (peak), wavPath.c_str());
    return 0;
}
