// zel_jack_midi_send <destination port> <hold seconds>: a JACK client with one MIDI output that
// connects to the destination, sends breath (controller 2 fully open) and note 69 at full
// velocity, holds the note for the given time, releases it and exits (status 0 on success).
#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{
jack_port_t* port = nullptr;
std::atomic<int> pending{0}; // 1: send breath and note on, 2: send note off and breath 0

int process (jack_nframes_t frames, void*)
{
    void* buffer = jack_port_get_buffer (port, frames);
    jack_midi_clear_buffer (buffer);
    const int what = pending.exchange (0);
    if (what == 1)
    {
        const unsigned char breath[3] = {0xb0, 2, 127}, on[3] = {0x90, 69, 127};
        jack_midi_event_write (buffer, 0, breath, 3);
        jack_midi_event_write (buffer, 0, on, 3);
    }
    else if (what == 2)
    {
        const unsigned char off[3] = {0x80, 69, 0}, breath[3] = {0xb0, 2, 0};
        jack_midi_event_write (buffer, 0, off, 3);
        jack_midi_event_write (buffer, 0, breath, 3);
    }
    return 0;
}

void sendAndWait (int what)
{
    pending = what;
    while (pending.load() != 0)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: %s <destination port> <hold seconds>\n", argv[0]);
        return 2;
    }
    jack_status_t status;
    // JACK names a client's socket after the client, whatever the server: a name of our own.
    const std::string name = "zel-midi-send-" + std::to_string ((long)getpid());
    jack_client_t* client = jack_client_open (name.c_str(), JackNoStartServer, &status);
    if (client == nullptr)
    {
        std::fprintf (stderr, "no JACK server (status 0x%x)\n", (unsigned)status);
        return 1;
    }
    port = jack_port_register (client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    if (port == nullptr || jack_set_process_callback (client, process, nullptr) != 0 ||
        jack_activate (client) != 0)
    {
        std::fprintf (stderr, "cannot set up the MIDI port\n");
        return 1;
    }
    if (jack_connect (client, jack_port_name (port), argv[1]) != 0)
    {
        std::fprintf (stderr, "cannot connect to %s\n", argv[1]);
        return 1;
    }
    sendAndWait (1);
    std::this_thread::sleep_for (std::chrono::duration<double> (std::atof (argv[2])));
    sendAndWait (2);
    jack_client_close (client);
    return 0;
}
