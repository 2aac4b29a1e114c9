#pragma once
// The settings pages' way to the framework's stand-alone plug-in holder (present only while the
// system runs as the application). Message thread.

namespace standaloneholder
{
/** True while the stand-alone plug-in holder exists. */
bool exists();
/** Opens the holder's audio and MIDI device dialog; false (nothing shown) without a holder. */
bool showAudioSettingsDialog();
/** The holder saves its device set-up and input muting to the application's settings file;
    false (nothing saved) without a holder. */
bool saveAudioDeviceState();
} // namespace standaloneholder
