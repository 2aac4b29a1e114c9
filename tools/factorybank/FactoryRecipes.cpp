// The factory bank's recipes.
//
// How they are made: every program is played by breath (controller 2). The breath opens the amplifiers
// and, through each filter's Breath amount, moves the cutoff from a dark resting point (the Cutoff
// knob) to an open one, so that blowing harder makes a sound both louder and brighter, as on an
// acoustic instrument. Each family starts from one idea of its own:
// - Leads: two detuned saws or pulses, a wide breath sweep, a little glide, vibrato from the
//   vibrato controller, delay and room.
// - Brass: saws through the 24 dB low-pass with a large breath sweep and a short pitch scoop from
//   envelope 1 at the start of each note; the exciter adds the brassy edge when blown hard.
// - Reeds: hollow pulses and the additive reed waves, band-pass or resonant low-pass filters for
//   the nasal colour, breath also raising the resonance or the exciter.
// - Flutes and pipes: sine and triangle voices with breath noise from OSC 4, short chiff envelopes
//   on the noise, gentle filters and key tracking.
// - Strings: several detuned saws and pulses with slow pulse-width motion, chorus and hall, and an
//   envelope on the amplifier for a bowed swell.
// - Pads: slow envelopes on the amplifiers (breath x envelope), the all-pass chain, phaser or chorus,
//   long reverbs.
// - Basses: transposed down, 24 dB filters with resonance, sub oscillators, little or no reverb.
// - Synth classics: hard sync swept by breath, pulse-width modulation, cross modulation, detuned
//   stacks and filter wobbles.
// - Effects: noise, lo-fi noise, LFO pitch sweeps, phase modulation bells and metallic tones, long
//   echoes.
// Levels are set so that a note held at full breath peaks well below full scale with room for the
// effects.
#include "FactoryRecipes.h"

namespace factory
{
namespace
{
// ---- small shared gestures ---------------------------------------------------------------------
void vibrato (Patch& p, int slot, float depth)
{
    // The pitch moves only as far as the player works the vibrato controller. A mod call replaces
    // the whole slot, so the slot number must not be used for anything else in the same recipe.
    p.mod (slot, "Vibrato (+-)", "OSC Master Pitch", depth);
}

void delayedLfoVibrato (Patch& p, int slot, float speed, float depth)
{
    // LFO 2 on the pitch, faded in by envelope 4 (a slow attack that holds).
    p.lfo (2, "TRI", speed).eg (4, 6.5f, 5.0f, 10.0f, 3.0f);
    // Envelope 4 is the second source and scales the LFO: the depth is zero at the note start,
    // grows through the attack and stays full because the sustain is 10. A recipe that calls this
    // gives up LFO 2 and envelope 4 for other uses.
    p.mod (slot, "LFO 2 (+-)", "OSC Master Pitch", depth, "EG 4 (+)");
}

void scoop (Patch& p, int slot, float depth, float decay)
{
    // Envelope 1 peaks at the note start and falls away: a negative depth bends up into the note.
    p.eg (1, 0.0f, decay, 0.0f, 2.0f);
    // With attack 0 the envelope starts at its peak, so a depth of -0.25 puts the pitch lowest at
    // the very start, and sustain 0 brings it back to the played note. The call rewrites envelope
    // 1, so a recipe that shapes its filter with envelope 1 cannot also scoop without sharing this
    // shape.
    p.mod (slot, "EG 1 (+)", "OSC Master Pitch", depth);
}

void room (Patch& p, float size, float wet, float damp = 4.0f)
{
    // The stereo width is fixed at 7.5. Mind the order: this helper takes wet before damping,
    // while reverb takes damping before wet.
    p.reverb (size, 7.5f, damp, wet);
}

void echo (Patch& p, float seconds, float feedback, float wet, float lowpass = 5000.0f)
{
    // Uses the second delay and leaves the first free for a recipe that wants two. The fixed 150
    // Hz high-pass keeps low notes from piling up in the repeats, and the low-pass decides how
    // dull they sound.
    p.delay (2, seconds, feedback, lowpass, 150.0f, wet);
}

void twoSaws (Patch& p, float cents)
{
    // Two equal saws a few cents apart beat against each other: 6 cents at 440 Hz is about 1.5
    // beats a second. The osc calls also clear the waveform and pulse levels of both oscillators,
    // so this belongs at the start of a recipe, before anything that adds to them.
    p.osc (1, 10.0f).osc (2, 10.0f).pitch (2, 0, cents);
}

void chiff (Patch& p, int slot, float depth)
{
    // Envelope 3 retriggers on every note and puts a short burst of noise at its start.
    p.eg (3, 0.0f, 2.0f, 0.0f, 1.0f, true);
    // The envelope adds to the noise level and falls to sustain 0, which leaves the steady level
    // given to noise. The two calls write different rows, so either may come first.
    p.mod (slot, "EG 3 (+)", "OSC 4 Noise Level", depth);
}

// The sustain is 10, so the decay has nothing to fall to and only attack and release shape the
// sound. Breath still multiplies the envelope, so the player keeps control of the loudness after
// the attack has finished.
void swell (Patch& p, float attack, float release)
{
    // Breath x envelope 2 on the amplifier: the sound blooms in even when breath comes fast.
    p.eg (2, attack, 5.0f, 10.0f, release).ampEnvelope (1, 2).ampEnvelope (2, 2);
}

void pluck (Patch& p, float decay, float sustain)
{
    // The release is four fifths of the decay: 5 gives 4, 8 gives 6.4. Retriggering restarts the
    // pluck on every note, and with sustain 0 the sound dies away even while the player keeps
    // blowing. It uses the same envelope 2 as swell, so a recipe takes one or the other.
    p.eg (2, 0.0f, decay, sustain, decay * 0.8f, true).ampEnvelope (1, 2).ampEnvelope (2, 2);
}

// ---- the recipes -------------------------------------------------------------------------------
const std::vector<Recipe> table = {
    // ===== Leads =====
    {"Leads", "Breath Saw Lead",
     [] (Patch& p)
     {
         twoSaws (p, 6.0f);
         // After the type come cutoff, resonance, breath and key tracking. The resting cutoff of
         // 1.7 is low and the breath amount of 7 is large, so most of the brightness comes from
         // blowing.
         p.filter (1, "LPF12", 1.7f, 2.5f, 7.0f, 2.0f).glide (1.0f);
         vibrato (p, 1, 0.3f);
         echo (p, 0.32f, 2.5f, 1.5f);
         room (p, 5.0f, 2.0f);
         p.level (8.0f);
     }},
    {"Leads", "Fat Unison Lead",
     [] (Patch& p)
     {
         twoSaws (p, 12.0f);
         // Oscillators 2 and 3 lie at +12 and -11 cents around oscillator 1, 23 cents from edge to
         // edge. The offsets are unequal, so the pairs beat at different rates and do not all
         // swell and fade together.
         p.osc (3, 8.0f).pitch (3, 0, -11.0f);
         p.filter (1, "LPF24", 2.0f, 3.0f, 7.0f, 2.0f).analog (3.0f).glide (1.5f);
         vibrato (p, 1, 0.3f);
         p.chorus (0.4f, 4.0f, 4.0f);
         room (p, 5.0f, 2.0f);
         p.level (7.0f);
     }},
    {"Leads", "Square Lead",
     [] (Patch& p)
     {
         // Width 5 is the middle of the scale, a square wave. Oscillator 2 is at 8 against 10, so
         // when the 5 cent beat brings the two into opposition a remainder of 2 is left and the
         // note does not drop out.
         p.osc (1, 0.0f, 0.0f, 10.0f, 5.0f).osc (2, 0.0f, 0.0f, 8.0f, 5.0f).pitch (2, 0, 5.0f);
         p.filter (1, "LPF12", 2.0f, 2.0f, 6.5f, 2.0f).glide (1.0f);
         vibrato (p, 1, 0.3f);
         // 0.375 s is a dotted eighth at 120 beats a minute, where a beat lasts 0.5 s. The time is
         // fixed and does not follow any tempo.
         echo (p, 0.375f, 3.0f, 2.0f);
         room (p, 4.0f, 1.5f);
         p.level (8.0f);
     }},
    {"Leads", "Mellow Triangle Lead",
     [] (Patch& p)
     {
         // The third argument of osc is the level of the selectable waveform and wave picks which
         // one plays at it. They write different rows, so their order is free, but a level of 0
         // would make the choice inaudible.
         p.osc (1, 2.0f, 10.0f).wave (1, "TRI").osc (2, 0.0f, 8.0f).wave (2, "SIN").pitch (2, 12, 3.0f);
         p.filter (1, "LPF12", 2.5f, 1.0f, 5.5f, 3.0f).glide (2.0f);
         // The automatic vibrato takes slot 1 and the player's own takes slot 2. Both act on the
         // master pitch, so they add up, and giving them one slot would lose the first.
         delayedLfoVibrato (p, 1, 2.3f, 0.12f);
         vibrato (p, 2, 0.25f);
         room (p, 6.0f, 2.5f);
         p.level (7.0f);
     }},
    {"Leads", "Screaming Sync Lead",
     [] (Patch& p)
     {
         p.osc (1, 6.0f).osc (2, 10.0f).sync (2).pitch (2, 7);
         // Breath raises the pitch of oscillator 2 alone. As hard sync keeps restarting its cycle,
         // the sweep changes the overtones and not the note that is heard.
         p.mod (1, "Breath (+)", "OSC 2 Pitch", 1.5f);
         p.filter (1, "LPF12", 3.0f, 2.0f, 6.0f, 2.0f).exciter (7.0f, 3.0f).glide (1.0f);
         vibrato (p, 2, 0.3f);
         echo (p, 0.3f, 3.0f, 2.0f);
         room (p, 4.0f, 1.5f);
         p.level (7.3f);
     }},
    {"Leads", "Soft Pulse Lead",
     [] (Patch& p)
     {
         // Widths 3 and 7 lie equally far on either side of the middle, 5, so the pair starts out
         // balanced.
         p.osc (1, 0.0f, 0.0f, 10.0f, 3.0f).osc (2, 0.0f, 0.0f, 10.0f, 7.0f).pitch (2, 0, -6.0f);
         // The LFO moves both widths in the same direction: while one comes closer to 5 the other
         // goes away from it, so the two tones change in opposite ways.
         p.lfo (1, "TRI", 0.8f).mod (1, "LFO 1 (+-)", "OSC Master PWM Width", 1.5f);
         p.filter (1, "LPF24", 2.0f, 1.5f, 5.5f, 2.0f).glide (1.5f);
         vibrato (p, 2, 0.3f);
         p.chorus (0.3f, 5.0f, 5.0f);
         room (p, 6.0f, 2.5f);
         p.level (8.0f);
     }},
    {"Leads", "Resonant Wah Lead",
     [] (Patch& p)
     {
         twoSaws (p, 4.0f);
         p.filter (1, "LPF24", 1.5f, 6.0f, 7.0f, 1.0f);
         // Resonance already starts at 6 and breath raises it further, so blowing harder sharpens
         // the peak while the filter's own breath amount moves it upwards.
         p.mod (1, "Breath (+)", "Filter 1 Resonance", 2.0f);
         vibrato (p, 2, 0.3f);
         echo (p, 0.25f, 2.0f, 1.5f);
         room (p, 4.0f, 1.5f);
         p.level (7.5f);
     }},
    {"Leads", "Glide Portamento Lead",
     [] (Patch& p)
     {
         p.osc (1, 10.0f).osc (2, 0.0f, 0.0f, 8.0f, 4.0f).pitch (2, -12, 0.0f);
         // The second glide value is 0, so the minimum speed of 4 alone sets the slide.
         p.filter (1, "LPF12", 2.0f, 3.0f, 6.5f, 2.0f).glide (4.0f, 0.0f);
         vibrato (p, 1, 0.35f);
         echo (p, 0.45f, 3.5f, 2.5f);
         room (p, 6.0f, 2.0f);
         p.level (9.2f);
     }},
    {"Leads", "Bright Solo Lead",
     [] (Patch& p)
     {
         twoSaws (p, 8.0f);
         p.filter (1, "LPF12", 2.5f, 1.0f, 7.0f, 2.0f).exciter (6.0f, 5.0f).eq (0.0f, 3.0f);
         // Breath adds to the exciter mix of 5 set above, so some edge is present at soft breath
         // and more arrives with loudness.
         p.mod (1, "Breath (+)", "Exciter Mix", 3.0f);
         vibrato (p, 2, 0.3f);
         p.enhancer (8.0f, 16.0f, 2.5f);
         room (p, 5.0f, 2.0f);
         // The exciter, its breath boost and the 3 dB of treble all add level, which is why the
         // master level is far below that of the other leads. Changing any of them calls for a new
         // level.
         p.level (4.1f);
     }},
    {"Leads", "Vintage Mono Lead",
     [] (Patch& p)
     {
         // Three different shapes: a saw, a square 9 cents flat and a triangle one octave down.
         // pitch leaves the cents of oscillator 3 at 0, so the low octave supports the tone
         // without adding a beat of its own.
         p.osc (1, 10.0f)
             .osc (2, 0.0f, 0.0f, 9.0f, 5.0f)
             .pitch (2, 0, -9.0f)
             .osc (3, 0.0f, 6.0f)
             .wave (3, "TRI")
             .pitch (3, -12);
         p.filter (1, "LPF24", 1.8f, 4.0f, 6.5f, 3.0f).analog (4.0f).glide (1.5f);
         vibrato (p, 1, 0.3f);
         room (p, 3.0f, 1.5f);
         p.level (7.0f);
     }},
    {"Leads", "Expressive Growl Lead",
     [] (Patch& p)
     {
         twoSaws (p, 5.0f);
         p.filter (1, "LPF24", 1.7f, 4.0f, 7.0f, 2.0f);
         // Breath is the second source and scales the LFO, so a soft note is smooth and the growl
         // comes in as the player blows harder.
         p.lfo (1, "TRI", 2.6f).mod (1, "LFO 1 (+-)", "Filter 1 Frequency", 0.6f, "Breath (+)");
         // The same LFO moves the level as well, so loudness and brightness pulse in step; a
         // second LFO would drift against the first.
         p.mod (2, "LFO 1 (+-)", "AMP Master Level", 0.8f, "Breath (+)");
         vibrato (p, 3, 0.3f);
         room (p, 4.0f, 1.5f);
         p.level (7.7f);
     }},
    {"Leads", "Octave Pulse Lead",
     [] (Patch& p)
     {
         // The 4 cents keep the octave from locking onto the second harmonic of oscillator 1: for
         // a 440 Hz note that is 880 Hz against about 882 Hz, a slow beat of 2 Hz.
         p.osc (1, 0.0f, 0.0f, 10.0f, 2.0f).osc (2, 0.0f, 0.0f, 7.0f, 5.0f).pitch (2, 12, 4.0f);
         p.filter (1, "LPF12", 2.0f, 2.0f, 6.5f, 2.0f).glide (1.0f);
         vibrato (p, 1, 0.3f);
         echo (p, 0.28f, 2.5f, 1.5f);
         room (p, 5.0f, 2.0f);
         p.level (7.4f);
     }},
    {"Leads", "Fifth Stack Lead",
     [] (Patch& p)
     {
         // Seven semitones are a fifth, a frequency ratio of about 1.5, and oscillator 3 lies an
         // octave below at 0.5. Every melody note therefore brings its own fifth, sounding in
         // parallel.
         p.osc (1, 10.0f).osc (2, 8.0f).pitch (2, 7, 3.0f).osc (3, 6.0f).pitch (3, -12, -3.0f);
         p.filter (1, "LPF24", 2.2f, 2.5f, 6.5f, 2.0f).glide (1.0f);
         vibrato (p, 1, 0.3f);
         room (p, 6.0f, 2.5f);
         p.level (7.1f);
     }},
    {"Leads", "Hollow Lead",
     [] (Patch& p)
     {
         p.osc (1, 0.0f, 0.0f, 10.0f, 5.0f).osc (2, 0.0f, 6.0f).wave (2, "SIN").pitch (2, 12);
         // Breath amount 0 keeps the band-pass where it is while filter 2 opens with the breath,
         // so the hollow colour stays constant and only the body of the sound changes.
         p.filter (1, "BPF12", 6.5f, 3.0f, 0.0f, 3.0f).connection ("Parallel 1");
         // Both filters get the oscillators only if both sends are on. osc switches on the Filter
         // 1 send alone, so the routes are set here, after the osc calls.
         p.route (1, true, true).route (2, true, true).filter (2, "LPF12", 2.5f, 1.0f, 4.5f, 3.0f);
         vibrato (p, 1, 0.3f);
         echo (p, 0.33f, 3.0f, 2.0f);
         room (p, 5.0f, 2.0f);
         p.level (7.2f);
     }},
    {"Leads", "Dark Breathy Lead",
     [] (Patch& p)
     {
         twoSaws (p, 7.0f);
         // The noise goes to Filter 1, so the same low-pass that darkens the saws also holds back
         // the hiss until the breath opens it.
         p.noise (2.0f);
         p.filter (1, "LPF24", 1.5f, 2.0f, 5.5f, 2.0f).glide (1.5f);
         vibrato (p, 1, 0.3f);
         // Damping of 6 instead of the helper's usual 4 keeps the reverb tail as dark as the
         // voice.
         room (p, 7.0f, 3.0f, 6.0f);
         p.level (7.6f);
     }},
    {"Leads", "Tremolo Lead",
     [] (Patch& p)
     {
         p.osc (1, 10.0f).osc (2, 0.0f, 0.0f, 8.0f, 3.0f).pitch (2, 0, 6.0f);
         p.filter (1, "LPF12", 2.2f, 2.0f, 6.5f, 2.0f);
         // The tremolo follows the breath, so it stops with it.
         p.lfo (1, "TRI", 2.4f).mod (1, "LFO 1 (+-)", "AMP Master Level", 2.0f, "Breath (+)");
         vibrato (p, 2, 0.3f);
         room (p, 5.0f, 2.0f);
         p.level (7.5f);
     }},

    // ===== Brass =====
    {"Brass", "Solo Trumpet",
     [] (Patch& p)
     {
         p.osc (1, 10.0f).osc (2, 0.0f, 8.0f).wave (2, "Tp").pitch (2, 0, 4.0f);
         p.filter (1, "LPF24", 1.6f, 2.0f, 7.5f, 3.0f).exciter (7.0f, 2.0f);
         // Slot 2 is filled before slot 1. Slots are addressed by number, so the order of these
         // calls makes no difference as long as the numbers differ.
         p.mod (2, "Breath (+)", "Exciter Mix", 4.0f);
         scoop (p, 1, -0.25f, 2.5f);
         vibrato (p, 3, 0.3f);
         room (p, 5.0f, 2.0f);
         p.level (5.4f);
     }},
    {"Brass", "Muted Trumpet",
     [] (Patch& p)
     {
         p.osc (1, 10.0f).osc (2, 0.0f, 0.0f, 7.0f, 2.5f);
         // With breath amount 0 the band stays fixed: blowing harder makes the note louder but
         // does not open the tone, as a mute would hold it. Key tracking of 4 moves the band with
         // the note.
         p.filter (1, "BPF12", 6.5f, 4.0f, 0.0f, 4.0f);
         scoop (p, 1, -0.15f, 2.0f);
         vibrato (p, 2, 0.3f);
         room (p, 4.0f, 2.0f);
         p.level (8.6f);
     }},
    {"Brass", "Warm Flugelhorn",
     [] (Patch& p)
     {
         p.osc (1, 7.0f).osc (2, 0.0f, 8.0f).wave (2, "TRI").pitch (2, 0, 3.0f);
         p.filter (1, "LPF24", 1.5f, 1.0f, 6.0f, 3.0f);
         scoop (p, 1, -0.12f, 3.0f);
         // Three slots now act on the pitch. The scoop has faded to nothing by the time the LFO
         // has grown, and they run from envelopes 1 and 4, so neither disturbs the other.
         delayedLfoVibrato (p, 2, 2.2f, 0.1f);
         vibrato (p, 3, 0.3f);
         room (p, 6.0f, 2.5f);
         p.level (8.0f);
     }},
    {"Brass", "Trombone",
     [] (Patch& p)
     {
         // transpose moves the whole voice down an octave, while the offsets given to pitch stay
         // relative to it: oscillator 2 remains 4 cents flat of oscillator 1.
         p.osc (1, 10.0f).osc (2, 0.0f, 8.0f).wave (2, "Tb").pitch (2, 0, -4.0f).transpose (-12);
         p.filter (1, "LPF24", 1.5f, 2.5f, 7.0f, 3.0f).exciter (6.0f, 2.0f);
         scoop (p, 1, -0.3f, 3.0f);
         vibrato (p, 2, 0.3f);
         p.glide (1.5f);
         room (p, 5.0f, 2.0f);
         p.level (7.0f);
     }},
    {"Brass", "French Horn",
     [] (Patch& p)
     {
         p.osc (1, 6.0f).osc (2, 0.0f, 10.0f).wave (2, "Tb").pitch (2, 0, 3.0f).transpose (-12);
         // The breath smoothing time of 20 ms rounds off quick changes in pressure, so the low
         // resting cutoff of 1.3 opens gradually.
         p.filter (1, "LPF24", 1.3f, 1.5f, 5.5f, 2.0f).breathSmooth (20.0f);
         scoop (p, 1, -0.1f, 3.5f);
         vibrato (p, 2, 0.25f);
         room (p, 7.5f, 3.0f, 5.0f);
         p.level (9.8f);
     }},
    {"Brass", "Tuba",
     [] (Patch& p)
     {
         // Offsets add up: the transposition of -24 and the pitch of -12 put oscillator 2 three
         // octaves down. For key 60 oscillator 1 sounds 36 and oscillator 2 sounds 24.
         p.osc (1, 8.0f).osc (2, 0.0f, 10.0f).wave (2, "TRI").pitch (2, -12).transpose (-24);
         p.filter (1, "LPF24", 1.5f, 2.0f, 5.5f, 3.0f).eq (4.0f, -2.0f);
         scoop (p, 1, -0.2f, 3.0f);
         vibrato (p, 2, 0.25f);
         room (p, 4.0f, 1.5f);
         p.level (6.8f);
     }},
    {"Brass", "Brass Section",
     [] (Patch& p)
     {
         twoSaws (p, 9.0f);
         // The third saw plays an octave lower and 7 cents flat, so it thickens the section below
         // while the 9 cent pair makes the movement above.
         p.osc (3, 8.0f).pitch (3, -12, -7.0f);
         p.filter (1, "LPF24", 1.7f, 2.0f, 7.0f, 2.0f).analog (3.0f);
         scoop (p, 1, -0.2f, 2.5f);
         vibrato (p, 2, 0.25f);
         p.chorus (0.5f, 3.0f, 3.0f);
         room (p, 6.5f, 2.5f);
         p.level (6.6f);
     }},
    {"Brass", "Synth Brass",
     [] (Patch& p)
     {
         twoSaws (p, 10.0f);
         // Filter 1 now follows breath times envelope 1, so each note opens and settles back by
         // itself even under steady breath.
         p.filter (1, "LPF24", 2.0f, 3.0f, 6.5f, 2.0f).filterEnvelope (1, 1);
         // This envelope belongs to the filter, which is why there is no scoop here: scoop would
         // overwrite it with sustain 0. Retriggering repeats the opening on every note.
         p.eg (1, 0.5f, 4.0f, 6.0f, 3.0f, true);
         vibrato (p, 1, 0.3f);
         p.chorus (0.6f, 4.0f, 5.0f);
         room (p, 5.0f, 2.0f);
         p.level (8.9f);
     }},
    {"Brass", "Brass Fall",
     [] (Patch& p)
     {
         p.osc (1, 10.0f).osc (2, 0.0f, 8.0f).wave (2, "Tp").pitch (2, 0, 5.0f);
         p.filter (1, "LPF24", 1.7f, 2.5f, 7.0f, 2.0f);
         // Key sync restarts the saw LFO at each note, so the pitch movement begins at the same
         // point every time instead of wherever the LFO happens to be.
         p.lfo (1, "SAW", 1.5f, true).mod (1, "LFO 1 (+)", "OSC Master Pitch", -0.4f, "Breath (+-)");
         vibrato (p, 2, 0.3f);
         room (p, 5.0f, 2.0f);
         p.level (8.7f);
     }},
    {"Brass", "Bright Fanfare",
     [] (Patch& p)
     {
         // Oscillator 2 doubles the saw an octave up and oscillator 3 sets the Tp waveform against
         // it at the played pitch. The offsets of +5 and -6 cents pull to opposite sides.
         p.osc (1, 10.0f)
             .osc (2, 10.0f)
             .pitch (2, 12, 5.0f)
             .osc (3, 0.0f, 8.0f)
             .wave (3, "Tp")
             .pitch (3, 0, -6.0f);
         p.filter (1, "LPF12", 2.0f, 1.5f, 7.0f, 2.0f).exciter (6.5f, 4.0f).eq (0.0f, 2.0f);
         scoop (p, 1, -0.15f, 2.0f);
         room (p, 7.0f, 3.0f);
         // The low level makes room for an exciter mix of 4 and 2 dB of added treble on top of
         // three strong oscillators.
         p.level (4.3f);
     }},
    {"Brass", "Soft Horn Pad",
     [] (Patch& p)
     {
         p.osc (1, 6.0f).osc (2, 6.0f).pitch (2, 0, 8.0f).osc (3, 0.0f, 8.0f).wave (3, "TRI").pitch (3, -12);
         p.filter (1, "LPF24", 1.2f, 1.0f, 5.0f, 2.0f);
         // Attack 5.5 lets the horns fade in, so no scoop is used: its pitch bend would be over
         // before the sound could be heard properly.
         swell (p, 5.5f, 5.0f);
         p.chorus (0.3f, 5.0f, 5.0f);
         room (p, 8.0f, 3.5f, 6.0f);
         p.level (8.5f);
     }},
    {"Brass", "Growl Trumpet",
     [] (Patch& p)
     {
         p.osc (1, 10.0f).osc (2, 0.0f, 8.0f).wave (2, "Tp");
         p.noise (1.5f, 6.0f);
         p.filter (1, "LPF24", 1.6f, 3.5f, 7.0f, 2.0f);
         // The LFO reaches the FM of oscillator 1 only, so oscillator 2 holds a steady pitch
         // beneath the roughness. A square wave jumps between two values, which makes a harsher
         // flutter than a triangle, and breath scales how far it jumps.
         p.lfo (1, "SQU", 3.2f).mod (1, "LFO 1 (+-)", "OSC 1 FM", 0.4f, "Breath (+)");
         scoop (p, 2, -0.2f, 2.0f);
         room (p, 4.0f, 1.5f);
         p.level (8.6f);
     }},
    {"Brass", "Cornet Ballad",
     [] (Patch& p)
     {
         p.osc (1, 6.0f, 8.0f).wave (1, "Tp").osc (2, 0.0f, 6.0f).wave (2, "SIN").pitch (2, 12, 2.0f);
         p.filter (1, "LPF12", 1.8f, 1.0f, 6.0f, 3.0f);
         scoop (p, 1, -0.1f, 3.0f);
         delayedLfoVibrato (p, 2, 2.3f, 0.12f);
         // A 3500 Hz low-pass replaces the helper's default of 5000, so the repeats are duller
         // than the note and stay behind the melody.
         echo (p, 0.42f, 3.0f, 2.0f, 3500.0f);
         room (p, 7.5f, 3.0f);
         p.level (7.5f);
     }},
    {"Brass", "Bass Trombone Blat",
     [] (Patch& p)
     {
         // A negative value puts the second saw 8 cents flat. The pair beats as it would 8 cents
         // sharp, but the average pitch leans slightly down.
         twoSaws (p, -8.0f);
         p.transpose (-12);
         p.filter (1, "LPF24", 1.2f, 4.5f, 7.5f, 2.0f).exciter (5.0f, 4.0f);
         // The mix starts at 4 and breath adds more, so the blat grows with pressure. The scoop
         // has to take slot 2 because this occupies slot 1.
         p.mod (1, "Breath (+)", "Exciter Mix", 4.0f);
         scoop (p, 2, -0.3f, 2.5f);
         room (p, 4.0f, 1.5f);
         // Resonance of 4.5 and an exciter driven up by breath make this voice gain a lot at full
         // pressure, so the master level is very low. Raise it only after checking a note at full
         // breath.
         p.level (3.7f);
     }},

    // ===== Reeds =====
    {"Reeds", "Alto Sax",
     [] (Patch& p)
     {
         // Oscillator 1 plays a saw at 4 and the ASax waveform at 10 together. They share one
         // pitch and do not beat; the movement comes from the pulse of oscillator 2, 4 cents away.
         p.osc (1, 4.0f, 10.0f).wave (1, "ASax").osc (2, 0.0f, 0.0f, 6.0f, 3.0f).pitch (2, 0, 4.0f);
         p.noise (1.0f);
         p.filter (1, "LPF12", 1.8f, 3.0f, 6.5f, 3.0f).exciter (7.0f, 2.0f);
         p.mod (1, "Breath (+)", "Exciter Mix", 3.0f);
         vibrato (p, 2, 0.35f);
         room (p, 5.0f, 2.0f);
         p.level (5.9f);
     }},
    {"Reeds", "Tenor Sax",
     [] (Patch& p)
     {
         p.osc (1, 5.0f, 10.0f)
             .wave (1, "ASax")
             .osc (2, 0.0f, 0.0f, 7.0f, 2.5f)
             .pitch (2, 0, -5.0f)
             .transpose (-12);
         p.noise (1.5f);
         p.filter (1, "LPF12", 1.6f, 3.5f, 6.5f, 3.0f).exciter (6.0f, 3.0f);
         // Here breath sharpens the resonance, where the alto drives the exciter mix. The exciter
         // keeps its fixed mix of 3.
         p.mod (1, "Breath (+)", "Filter 1 Resonance", 2.0f);
         vibrato (p, 2, 0.35f);
         room (p, 5.0f, 2.0f);
         p.level (5.6f);
     }},
    {"Reeds", "Soprano Sax",
     [] (Patch& p)
     {
         p.osc (1, 2.0f, 10.0f).wave (1, "ASax").osc (2, 0.0f, 6.0f).wave (2, "Oboe").pitch (2, 0, 3.0f);
         p.filter (1, "LPF12", 2.2f, 2.5f, 6.0f, 3.0f);
         delayedLfoVibrato (p, 1, 2.4f, 0.12f);
         vibrato (p, 2, 0.3f);
         echo (p, 0.36f, 2.5f, 1.5f);
         room (p, 6.0f, 2.5f);
         // With the level at 10, the equal boosts at both ends of the EQ supply extra loudness: 7
         // dB is a gain of about 2.2.
         p.eq (7.0f, 7.0f).level (10.0f);
     }},
    {"Reeds", "Baritone Sax",
     [] (Patch& p)
     {
         // transpose and pitch add up to 24 semitones for oscillator 2, so the narrow pulse growls
         // an octave below the ASax waveform, which itself sounds an octave below the key.
         p.osc (1, 7.0f, 8.0f)
             .wave (1, "ASax")
             .osc (2, 0.0f, 0.0f, 8.0f, 2.0f)
             .pitch (2, -12, 5.0f)
             .transpose (-12);
         p.noise (2.0f, 3.0f);
         p.filter (1, "LPF24", 1.4f, 3.5f, 6.5f, 3.0f).eq (3.0f, 0.0f);
         vibrato (p, 1, 0.3f);
         room (p, 4.0f, 1.5f);
         p.level (7.5f);
     }},
    {"Reeds", "Clarinet",
     [] (Patch& p)
     {
         // Width 5 makes oscillator 2 a square wave, which has odd harmonics only, much like the
         // low register of a clarinet.
         p.osc (1, 0.0f, 10.0f).wave (1, "Clarinet").osc (2, 0.0f, 0.0f, 6.0f, 5.0f).pitch (2, 0, 2.0f);
         p.filter (1, "LPF12", 2.0f, 1.5f, 5.5f, 4.0f);
         vibrato (p, 1, 0.2f);
         room (p, 6.0f, 2.5f);
         p.level (8.8f);
     }},
    {"Reeds", "Bass Clarinet",
     [] (Patch& p)
     {
         // Oscillator 2 ends up two octaves below the key (-12 and -12). It gives the weight,
         // while the Clarinet waveform one octave down carries the colour.
         p.osc (1, 0.0f, 10.0f)
             .wave (1, "Clarinet")
             .osc (2, 0.0f, 0.0f, 8.0f, 5.0f)
             .pitch (2, -12)
             .transpose (-12);
         p.noise (1.0f);
         p.filter (1, "LPF24", 1.6f, 2.0f, 5.5f, 3.0f);
         vibrato (p, 1, 0.2f);
         room (p, 5.0f, 2.0f);
         p.level (9.0f);
     }},
    {"Reeds", "Oboe",
     [] (Patch& p)
     {
         p.osc (1, 0.0f, 10.0f).wave (1, "Oboe").osc (2, 0.0f, 0.0f, 5.0f, 1.5f).pitch (2, 0, 3.0f);
         // The band-pass moves a little with the breath, by 2 against 5 for the low-pass, so the
         // nasal band shifts slightly while the rest of the tone opens much further.
         p.filter (1, "BPF12", 5.5f, 3.0f, 2.0f, 5.0f).connection ("Parallel 1");
         // Both oscillators feed both filters. Without the Filter 2 sends the parallel low-pass
         // would have nothing to add and only the thin band would remain.
         p.route (1, true, true).route (2, true, true).filter (2, "LPF12", 3.0f, 1.0f, 5.0f, 3.0f);
         delayedLfoVibrato (p, 1, 2.5f, 0.1f);
         vibrato (p, 2, 0.3f);
         room (p, 6.0f, 2.5f);
         p.level (7.8f);
     }},
    {"Reeds", "English Horn",
     [] (Patch& p)
     {
         p.osc (1, 0.0f, 10.0f)
             .wave (1, "Oboe")
             .osc (2, 0.0f, 6.0f)
             .wave (2, "Clarinet")
             .pitch (2, 0, -3.0f)
             .transpose (-5);
         p.filter (1, "LPF12", 1.8f, 3.0f, 5.5f, 3.0f);
         vibrato (p, 1, 0.3f);
         room (p, 7.0f, 3.0f);
         // Equal boosts of 4 dB, a gain of about 1.6, lift both ends of a soft voice whose master
         // level is already 10.
         p.eq (4.0f, 4.0f).level (10.0f);
     }},
    {"Reeds", "Bassoon",
     [] (Patch& p)
     {
         p.osc (1, 0.0f, 10.0f).wave (1, "Oboe").osc (2, 0.0f, 0.0f, 6.0f, 2.0f).transpose (-12);
         p.filter (1, "BPF12", 4.5f, 2.5f, 1.8f, 3.0f).connection ("Parallel 1");
         // Only oscillator 1 is given both sends here. The pulse of oscillator 2 has its Filter 1
         // send on from osc and keeps whatever Filter 2 send the neutral voice has.
         p.route (1, true, true).filter (2, "LPF24", 1.5f, 1.5f, 5.0f, 2.0f);
         vibrato (p, 1, 0.25f);
         room (p, 5.0f, 2.0f);
         p.eq (3.0f, 3.0f).level (10.0f);
     }},
    {"Reeds", "Harmonica",
     [] (Patch& p)
     {
         // Both oscillators play the same waveform 9 cents apart, like two reeds tuned almost
         // alike: at 440 Hz they beat a little over twice a second.
         p.osc (1, 0.0f, 10.0f)
             .wave (1, "Harmonica")
             .osc (2, 0.0f, 8.0f)
             .wave (2, "Harmonica")
             .pitch (2, 0, 9.0f);
         // The pitch bend range is narrowed to one semitone, so a full bend stays as small as a
         // bent reed note.
         p.filter (1, "LPF12", 2.5f, 2.5f, 5.5f, 2.0f).bendRange (1.0f);
         p.mod (1, "Breath (+)", "Filter 1 Resonance", 2.0f);
         vibrato (p, 2, 0.4f);
         room (p, 3.5f, 1.5f);
         p.eq (6.0f, 6.0f).level (10.0f);
     }},
    {"Reeds", "Accordion Reeds",
     [] (Patch& p)
     {
         // 14 cents is a wider tuning than the harmonica's 9 and gives the quicker accordion
         // tremble, about 3.6 beats a second at 440 Hz.
         p.osc (1, 0.0f, 10.0f)
             .wave (1, "Harmonica")
             .osc (2, 0.0f, 8.0f)
             .wave (2, "Harmonica")
             .pitch (2, 0, 14.0f);
         // A quieter third voice an octave up and 10 cents flat beats against the other two at
         // rates of its own, so the tremble is less regular.
         p.osc (3, 0.0f, 0.0f, 6.0f, 3.0f).pitch (3, 12, -10.0f);
         p.filter (1, "LPF12", 3.0f, 1.0f, 5.0f, 2.0f);
         p.chorus (0.3f, 2.0f, 3.0f);
         room (p, 4.0f, 1.5f);
         p.level (10.0f);
     }},
    {"Reeds", "Nasal Reed",
     [] (Patch& p)
     {
         // Widths of 1.5 and 2 are narrow pulses, whose energy is spread over many harmonics, so
         // the resonant band-pass finds something to pick out across the keyboard.
         p.osc (1, 0.0f, 0.0f, 10.0f, 1.5f).osc (2, 0.0f, 0.0f, 8.0f, 2.0f).pitch (2, 0, 5.0f);
         // The band ignores the breath, and the key tracking of 5 makes it follow the note, so the
         // nasal colour is similar in low and high registers.
         p.filter (1, "BPF12", 7.0f, 5.0f, 0.0f, 5.0f);
         vibrato (p, 1, 0.3f);
         echo (p, 0.3f, 2.0f, 1.5f);
         room (p, 5.0f, 2.0f);
         p.level (7.2f);
     }},
    {"Reeds", "Smoky Sax",
     [] (Patch& p)
     {
         p.osc (1, 3.0f, 10.0f).wave (1, "ASax").osc (2, 0.0f, 6.0f).wave (2, "SIN").pitch (2, 0, -4.0f);
         p.noise (3.0f);
         p.filter (1, "LPF24", 1.5f, 2.5f, 5.5f, 3.0f);
         vibrato (p, 1, 0.35f);
         // The repeats are cut at 3000 Hz and the reverb below is damped at 6, so the space around
         // the sax stays darker than the sax itself.
         echo (p, 0.5f, 3.0f, 2.0f, 3000.0f);
         room (p, 7.0f, 3.0f, 6.0f);
         p.eq (5.0f, 5.0f).level (10.0f);
     }},
    {"Reeds", "Reed Section",
     [] (Patch& p)
     {
         p.osc (1, 3.0f, 10.0f).wave (1, "ASax").osc (2, 0.0f, 10.0f).wave (2, "Clarinet").pitch (2, 0, 9.0f);
         // Oscillator 3 doubles the ASax waveform an octave down. With +9 cents on one side and -8
         // on the other, no two players of the section are exactly in tune.
         p.osc (3, 0.0f, 8.0f).wave (3, "ASax").pitch (3, -12, -8.0f);
         p.filter (1, "LPF12", 1.8f, 2.5f, 6.0f, 3.0f).analog (3.0f);
         vibrato (p, 1, 0.3f);
         p.chorus (0.4f, 3.0f, 3.0f);
         room (p, 6.0f, 2.5f);
         p.level (9.6f);
     }},

    // ===== Flutes and pipes =====
    {"Flutes", "Concert Flute",
     [] (Patch& p)
     {
         // A sine carries the note and a quiet triangle adds the octave, 2 cents sharp, so it
         // drifts slowly against the sine.
         p.osc (1, 0.0f, 10.0f).wave (1, "SIN").osc (2, 0.0f, 4.0f).wave (2, "TRI").pitch (2, 12, 2.0f);
         p.noise (1.5f);
         // The burst rides on the steady noise of 1.5 set above: strong at the tongued start, then
         // back to a light hiss.
         chiff (p, 1, 4.0f);
         p.filter (1, "LPF12", 3.0f, 1.0f, 4.5f, 4.0f);
         delayedLfoVibrato (p, 2, 2.4f, 0.1f);
         vibrato (p, 3, 0.3f);
         room (p, 6.5f, 2.5f);
         p.level (7.9f);
     }},
    {"Flutes", "Breathy Flute",
     [] (Patch& p)
     {
         p.osc (1, 0.0f, 10.0f).wave (1, "SIN");
         // There is no chiff here: the noise of 4 stays as long as the note does and follows the
         // filter and the breath.
         p.noise (4.0f);
         p.filter (1, "LPF12", 3.5f, 1.5f, 4.5f, 4.0f);
         vibrato (p, 1, 0.3f);
         room (p, 7.0f, 3.0f);
         p.level (7.1f);
     }},
    {"Flutes", "Alto Flute",
     [] (Patch& p)
     {
         // Five semitones down is a fourth, the distance at which an alto flute sounds below the
         // concert flute.
         p.osc (1, 0.0f, 10.0f)
             .wave (1, "SIN")
             .osc (2, 0.0f, 5.0f)
             .wave (2, "TRI")
             .pitch (2, 0, 4.0f)
             .transpose (-5);
         p.noise (2.5f);
         p.filter (1, "LPF12", 2.5f, 1.0f, 4.5f, 3.0f);
         vibrato (p, 1, 0.3f);
         room (p, 7.0f, 3.0f, 6.0f);
         p.level (7.8f);
     }},
    {"Flutes", "Piccolo",
     [] (Patch& p)
     {
         // The sine sounds an octave above the key and the triangle two octaves, since 12 and 12
         // add up: key 60 gives 72 and 84.
         p.osc (1, 0.0f, 10.0f)
             .wave (1, "SIN")
             .osc (2, 0.0f, 3.0f)
             .wave (2, "TRI")
             .pitch (2, 12)
             .transpose (12);
         p.noise (1.0f);
         chiff (p, 1, 3.0f);
         p.filter (1, "LPF12", 4.0f, 0.5f, 4.0f, 3.0f);
         vibrato (p, 2, 0.25f);
         room (p, 5.5f, 2.0f);
         p.level (9.0f);
     }},
    {"Flutes", "Pan Pipes",
     [] (Patch& p)
     {
         // 19 semitones are an octave and a fifth, close to three times the frequency. A pipe
         // closed at one end favours odd harmonics, so the third is added and the octave is left
         // out.
         p.osc (1, 0.0f, 10.0f).wave (1, "TRI").osc (2, 0.0f, 3.0f).wave (2, "SIN").pitch (2, 19);
         p.noise (3.0f);
         // A depth of 6, twice the piccolo's, makes the puff of air a clear part of each attack.
         chiff (p, 1, 6.0f);
         p.filter (1, "LPF12", 3.0f, 2.0f, 4.5f, 4.0f);
         vibrato (p, 2, 0.3f);
         echo (p, 0.4f, 3.0f, 2.0f, 4000.0f);
         room (p, 8.0f, 3.5f);
         p.level (9.5f);
     }},
    {"Flutes", "Shakuhachi",
     [] (Patch& p)
     {
         p.osc (1, 0.0f, 10.0f).wave (1, "SIN").osc (2, 0.0f, 3.0f).wave (2, "Clarinet");
         p.noise (4.5f, 2.0f);
         chiff (p, 1, 5.0f);
         // The band-pass rests fairly high and moves only a little with breath, so it adds a
         // steady windy colour beside the low-pass.
         p.filter (1, "BPF12", 5.5f, 3.0f, 1.8f, 5.0f).connection ("Parallel 1");
         // Oscillator 1 goes through both filters in parallel. The noise was sent to Filter 1 by
         // its own call, so much of the air passes through the band.
         p.route (1, true, true).filter (2, "LPF12", 3.0f, 1.0f, 4.5f, 3.0f);
         // The depth is tiny: blowing harder pushes the pitch up just a little, as on the real
         // instrument. Larger values would make the tuning depend audibly on loudness.
         p.mod (2, "Breath (+)", "OSC Master Pitch", 0.04f);
         vibrato (p, 3, 0.5f);
         room (p, 7.5f, 3.0f, 6.0f);
         p.level (8.2f);
     }},
    {"Flutes", "Recorder",
     [] (Patch& p)
     {
         // The pulse is square and at level 2 only, so it adds a trace of the octave and its odd
         // harmonics to the triangle.
         p.osc (1, 0.0f, 10.0f).wave (1, "TRI").osc (2, 0.0f, 0.0f, 2.0f, 5.0f).pitch (2, 12);
         p.noise (0.8f);
         chiff (p, 1, 3.0f);
         p.filter (1, "LPF12", 3.5f, 0.5f, 4.0f, 3.0f);
         room (p, 4.0f, 2.0f);
         p.level (10.0f);
     }},
    {"Flutes", "Ocarina",
     [] (Patch& p)
     {
         // 24 semitones are two octaves, the fourth harmonic. At 1.5 against 10 it is a faint
         // glint over an almost pure sine.
         p.osc (1, 0.0f, 10.0f).wave (1, "SIN").osc (2, 0.0f, 1.5f).wave (2, "SIN").pitch (2, 24);
         p.noise (0.8f);
         p.filter (1, "LPF12", 3.5f, 0.5f, 4.0f, 4.0f);
         vibrato (p, 1, 0.25f);
         room (p, 5.0f, 2.0f);
         p.level (9.3f);
     }},
    {"Flutes", "Whistle",
     [] (Patch& p)
     {
         p.osc (1, 0.0f, 10.0f).wave (1, "SIN").transpose (12);
         p.noise (1.0f);
         p.filter (1, "LPF12", 5.0f, 0.5f, 3.5f, 5.0f).glide (2.5f);
         vibrato (p, 1, 0.4f);
         room (p, 4.5f, 2.0f);
         p.level (6.8f);
     }},
    {"Flutes", "Pipe Organ Flute",
     [] (Patch& p)
     {
         // Sines at 0, 12 and 19 semitones stand for the first, second and third harmonics, built
         // up like organ stops. Their levels fall as 10, 6 and 4.
         p.osc (1, 0.0f, 10.0f).wave (1, "SIN").osc (2, 0.0f, 6.0f).wave (2, "SIN").pitch (2, 12);
         // route comes last because osc turns on the Filter 1 send but leaves the Filter 2 send
         // untouched; this call makes sure the latter is off.
         p.osc (3, 0.0f, 4.0f).wave (3, "SIN").pitch (3, 19).route (3, true, false);
         p.filter (1, "LPF12", 4.0f, 0.0f, 4.0f, 2.0f);
         chiff (p, 1, 2.0f);
         p.noise (0.5f);
         room (p, 9.0f, 4.0f, 5.0f);
         p.level (6.4f);
     }},
    {"Flutes", "Bamboo Flute",
     [] (Patch& p)
     {
         p.osc (1, 0.0f, 10.0f).wave (1, "TRI").osc (2, 0.0f, 4.0f).wave (2, "Clarinet").pitch (2, 12, -4.0f);
         p.noise (3.0f);
         chiff (p, 1, 4.0f);
         p.filter (1, "LPF12", 3.0f, 2.5f, 4.5f, 4.0f);
         vibrato (p, 2, 0.45f);
         room (p, 6.0f, 2.5f);
         p.level (9.5f);
     }},
    {"Flutes", "Flute Ensemble",
     [] (Patch& p)
     {
         // An 11 cent offset between sine and triangle gives nearly 3 beats a second at 440 Hz,
         // enough to suggest more than one player before the chorus adds to it.
         p.osc (1, 0.0f, 10.0f).wave (1, "SIN").osc (2, 0.0f, 8.0f).wave (2, "TRI").pitch (2, 0, 11.0f);
         p.osc (3, 0.0f, 6.0f).wave (3, "SIN").pitch (3, 12, -9.0f).route (3, true, false);
         p.noise (2.0f);
         p.filter (1, "LPF12", 3.0f, 1.0f, 4.5f, 3.0f);
         p.chorus (0.35f, 5.0f, 6.0f);
         room (p, 7.5f, 3.0f);
         p.level (6.4f);
     }},

    // ===== Strings =====
    {"Strings", "Solo Violin",
     [] (Patch& p)
     {
         p.osc (1, 10.0f).osc (2, 0.0f, 0.0f, 6.0f, 2.0f).pitch (2, 0, 4.0f);
         // The parallel connection lets the low-pass carry the full string tone while the
         // band-pass below adds a body resonance beside it. In series the band-pass would strip
         // the low end away.
         p.filter (1, "LPF12", 2.0f, 2.0f, 6.0f, 3.0f).connection ("Parallel 1");
         // The band rests at 6 with a small breath amount of 2.5, so the body resonance moves less
         // than the low-pass does.
         p.route (1, true, true).filter (2, "BPF12", 6.0f, 3.0f, 2.5f, 2.0f);
         swell (p, 3.0f, 4.0f);
         // Envelope 4 drives this vibrato and envelope 2 the bow swell, so the vibrato can arrive
         // later than the note itself.
         delayedLfoVibrato (p, 1, 2.5f, 0.15f);
         vibrato (p, 2, 0.3f);
         room (p, 6.5f, 2.5f);
         p.level (7.6f);
     }},
    {"Strings", "Viola",
     [] (Patch& p)
     {
         // Seven semitones down is a fifth, the interval between the strings of a violin and those
         // of a viola.
         p.osc (1, 10.0f).osc (2, 0.0f, 0.0f, 7.0f, 3.0f).pitch (2, 0, -5.0f).transpose (-7);
         p.filter (1, "LPF12", 1.8f, 2.0f, 5.5f, 3.0f);
         swell (p, 3.5f, 4.0f);
         delayedLfoVibrato (p, 1, 2.3f, 0.14f);
         room (p, 6.5f, 2.5f);
         p.level (8.0f);
     }},
    {"Strings", "Cello",
     [] (Patch& p)
     {
         p.osc (1, 10.0f).osc (2, 0.0f, 0.0f, 7.0f, 3.5f).pitch (2, 0, 3.0f).transpose (-12);
         p.filter (1, "LPF24", 1.7f, 2.5f, 6.0f, 3.0f).eq (2.0f, 0.0f);
         swell (p, 4.0f, 4.5f);
         delayedLfoVibrato (p, 1, 2.1f, 0.14f);
         room (p, 7.0f, 2.5f);
         p.level (7.5f);
     }},
    {"Strings", "Contrabass Bowed",
     [] (Patch& p)
     {
         // Oscillator 2 is an octave up within a voice moved two octaves down, so it sounds 12
         // semitones below the key. It keeps the pitch recognisable where the lowest saw is hard
         // to hear.
         p.osc (1, 10.0f).osc (2, 6.0f).pitch (2, 12, -4.0f).transpose (-24);
         p.filter (1, "LPF24", 1.5f, 2.0f, 5.5f, 3.0f);
         swell (p, 4.5f, 4.0f);
         room (p, 5.0f, 2.0f);
         p.level (9.3f);
     }},
    {"Strings", "String Ensemble",
     [] (Patch& p)
     {
         twoSaws (p, 12.0f);
         // Offsets of +12 and -13 cents spread the three saws over 25 cents with slightly
         // different beat rates, before the chorus widens them more.
         p.osc (3, 8.0f).pitch (3, 0, -13.0f).route (3, true, false);
         p.filter (1, "LPF12", 2.0f, 1.0f, 5.5f, 2.0f);
         swell (p, 5.0f, 5.5f);
         p.chorus (0.5f, 6.0f, 7.0f);
         room (p, 8.0f, 3.0f);
         p.level (7.4f);
     }},
    {"Strings", "Chamber Strings",
     [] (Patch& p)
     {
         // The saw, the pulse and the low saw each have their own tuning and shape, so the ear can
         // tell fewer, separate players instead of one broad mass.
         p.osc (1, 10.0f)
             .osc (2, 0.0f, 0.0f, 8.0f, 3.0f)
             .pitch (2, 0, 8.0f)
             .osc (3, 7.0f)
             .pitch (3, -12, -6.0f)
             .route (3, true, false);
         p.filter (1, "LPF24", 2.0f, 1.5f, 6.0f, 2.0f);
         swell (p, 4.0f, 5.0f);
         p.chorus (0.4f, 4.0f, 5.0f);
         room (p, 6.5f, 3.0f);
         p.level (7.5f);
     }},
    {"Strings", "Pizzicato",
     [] (Patch& p)
     {
         p.osc (1, 10.0f).osc (2, 0.0f, 6.0f).wave (2, "TRI").pitch (2, 12);
         // The filter uses envelope 2, the one pluck sets up in the next line for the amplifiers,
         // so the tone darkens and fades together.
         p.filter (1, "LPF12", 2.5f, 1.5f, 5.5f, 3.0f).filterEnvelope (1, 2);
         // Sustain 0 ends the note on its own, whatever the breath does. The release works out at
         // 4.
         pluck (p, 5.0f, 0.0f);
         room (p, 6.0f, 3.0f);
         p.eq (6.0f, 6.0f).level (10.0f);
     }},
    {"Strings", "Synth Strings",
     [] (Patch& p)
     {
         // Widths 4 and 6 are mirrored around the square at 5. The slow LFO below pushes both the
         // same way, so one nears the square as the other leaves it.
         p.osc (1, 0.0f, 0.0f, 10.0f, 4.0f).osc (2, 0.0f, 0.0f, 10.0f, 6.0f).pitch (2, 0, 10.0f);
         p.lfo (1, "TRI", 0.7f).mod (1, "LFO 1 (+-)", "OSC Master PWM Width", 2.0f);
         p.filter (1, "LPF24", 2.0f, 1.0f, 6.0f, 2.0f);
         swell (p, 4.5f, 5.0f);
         p.chorus (0.6f, 7.0f, 8.0f);
         room (p, 7.0f, 3.0f);
         p.level (6.5f);
     }},
    {"Strings", "Tremolo Strings",
     [] (Patch& p)
     {
         twoSaws (p, 9.0f);
         p.filter (1, "LPF12", 2.0f, 1.5f, 5.5f, 2.0f);
         // With breath as the second source the tremolo deepens as the player blows and rests when
         // the breath stops. It acts on the master level, on top of the swell of the two
         // amplifiers.
         p.lfo (1, "TRI", 3.0f).mod (1, "LFO 1 (+-)", "AMP Master Level", 2.5f, "Breath (+)");
         swell (p, 3.0f, 4.0f);
         room (p, 7.0f, 3.0f);
         p.level (7.7f);
     }},
    {"Strings", "Fiddle",
     [] (Patch& p)
     {
         p.osc (1, 10.0f).osc (2, 0.0f, 0.0f, 7.0f, 1.5f).pitch (2, 0, 6.0f);
         // One band-pass in place of a low-pass removes the low end as well, which leaves the
         // thin, scratchy middle that the exciter then brightens.
         p.filter (1, "BPF12", 5.5f, 3.5f, 2.0f, 4.0f).exciter (7.0f, 3.0f);
         scoop (p, 1, -0.1f, 2.0f);
         vibrato (p, 2, 0.4f);
         room (p, 4.0f, 1.5f);
         p.level (7.0f);
     }},
    {"Strings", "Slow Strings",
     [] (Patch& p)
     {
         // 14 cents gives about 3.6 beats a second at 440 Hz, and the analog amount of 4 comes on
         // top, so the beating is not perfectly regular.
         twoSaws (p, 14.0f);
         p.analog (4.0f);
         p.filter (1, "LPF24", 1.8f, 1.0f, 5.5f, 2.0f);
         // Attack 7 is among the slowest here: short notes stay quiet, so the sound suits held
         // lines. The long release lets one note overlap the silence before the next.
         swell (p, 7.0f, 6.5f);
         p.chorus (0.3f, 6.0f, 7.0f);
         room (p, 9.0f, 3.5f);
         p.level (8.2f);
     }},
    {"Strings", "Octave Strings",
     [] (Patch& p)
     {
         // Saws at -12, 0 and +12 cover three octaves. The detuning of +7 and -7 cents is balanced
         // around the middle one, so the stack does not sound sharp or flat.
         p.osc (1, 10.0f)
             .osc (2, 8.0f)
             .pitch (2, -12, 7.0f)
             .osc (3, 7.0f)
             .pitch (3, 12, -7.0f)
             .route (3, true, false);
         p.filter (1, "LPF12", 2.2f, 1.0f, 5.5f, 2.0f);
         swell (p, 5.0f, 5.0f);
         p.chorus (0.45f, 5.0f, 6.0f);
         room (p, 8.0f, 3.0f);
         p.level (7.5f);
     }},

    // ===== Pads =====
    {"Pads", "Warm Pad",
     [] (Patch& p)
     {
         twoSaws (p, 11.0f);
         // The triangle an octave down has no detuning, so the bottom of the pad stays firm while
         // the two saws above it beat.
         p.osc (3, 0.0f, 8.0f).wave (3, "TRI").pitch (3, -12).route (3, true, false);
         p.filter (1, "LPF24", 1.5f, 1.5f, 5.0f, 2.0f);
         swell (p, 6.0f, 6.5f);
         p.chorus (0.3f, 6.0f, 7.0f);
         room (p, 8.5f, 3.5f, 6.0f);
         p.level (7.8f);
     }},
    {"Pads", "Glass Pad",
     [] (Patch& p)
     {
         // 19 semitones put the second sine near the third harmonic of the first; the 4 cents keep
         // it from fusing and give a slow shimmer.
         p.osc (1, 0.0f, 10.0f).wave (1, "SIN").osc (2, 0.0f, 8.0f).wave (2, "SIN").pitch (2, 19, 4.0f);
         p.osc (3, 0.0f, 6.0f).wave (3, "TRI").pitch (3, 24, -4.0f).route (3, true, false);
         // Oscillator 2 is heard and also modulates the frequency of oscillator 1. There is no
         // second source, so the glassy overtones are there at every breath level.
         p.mod (1, "OSC 2 (+-)", "OSC 1 FM", 1.5f);
         p.filter (1, "LPF12", 4.0f, 1.0f, 4.5f, 2.0f);
         swell (p, 6.5f, 7.0f);
         // 8 is the damping-free idea here: no lowpass argument is given, so the repeats use the
         // helper's default of 5000 Hz.
         echo (p, 0.5f, 4.0f, 2.5f);
         room (p, 9.0f, 4.0f, 3.0f);
         p.level (6.4f);
     }},
    {"Pads", "Phaser Pad",
     [] (Patch& p)
     {
         p.osc (1, 10.0f).osc (2, 0.0f, 0.0f, 10.0f, 4.0f).pitch (2, 0, 8.0f);
         p.filter (1, "LPF24", 2.0f, 1.5f, 5.5f, 2.0f);
         swell (p, 5.5f, 6.0f);
         // The phaser comes first in the effect chain, so the reverb below receives the moving
         // sound and smears its notches into the tail.
         p.phaser (5.0f, 0.3f, 6.0f, 3.0f, 6.0f);
         room (p, 8.0f, 3.5f);
         p.level (7.0f);
     }},
    {"Pads", "Choir Aahs",
     [] (Patch& p)
     {
         p.osc (1, 0.0f, 10.0f)
             .wave (1, "LC_TC_MH_T3")
             .osc (2, 0.0f, 8.0f)
             .wave (2, "LC_TC_MH_T5")
             .pitch (2, 0, 9.0f);
         p.noise (0.8f);
         // A gently moving band-pass beside a low-pass gives a voice-like peak over a full body.
         // Key tracking is only 1, since a vowel's peak stays nearly in place while the sung note
         // changes.
         p.filter (1, "BPF12", 5.0f, 2.5f, 1.5f, 1.0f).connection ("Parallel 1");
         p.route (1, true, true).route (2, true, true).filter (2, "LPF12", 3.0f, 1.0f, 4.5f, 1.0f);
         swell (p, 6.0f, 6.0f);
         delayedLfoVibrato (p, 1, 2.0f, 0.08f);
         p.chorus (0.3f, 6.0f, 7.0f);
         room (p, 9.0f, 4.0f, 6.0f);
         p.level (8.5f);
     }},
    {"Pads", "Sweeping Pad",
     [] (Patch& p)
     {
         twoSaws (p, 9.0f);
         p.filter (1, "LPF24", 1.8f, 3.5f, 5.0f, 2.0f);
         // A slow LFO with no second source keeps the filter moving under steady breath. Resonance
         // of 3.5 is what makes such a small depth audible.
         p.lfo (1, "TRI", 0.45f).mod (1, "LFO 1 (+-)", "Filter 1 Frequency", 0.2f);
         swell (p, 6.0f, 6.0f);
         p.chorus (0.25f, 5.0f, 6.0f);
         room (p, 8.5f, 3.5f);
         p.level (7.9f);
     }},
    {"Pads", "Airy Pad",
     [] (Patch& p)
     {
         p.osc (1, 0.0f, 10.0f).wave (1, "TRI").osc (2, 0.0f, 8.0f).wave (2, "TRI").pitch (2, 12, 6.0f);
         // Noise at 3 passes the same resonant low-pass as the triangles, so the slow LFO below is
         // heard mainly as air that brightens and dims.
         p.noise (3.0f);
         p.filter (1, "LPF12", 3.5f, 3.0f, 4.5f, 2.0f);
         p.lfo (1, "TRI", 0.5f).mod (1, "LFO 1 (+-)", "Filter 1 Frequency", 0.1f);
         swell (p, 6.5f, 7.0f);
         echo (p, 0.6f, 4.0f, 2.5f, 4000.0f);
         room (p, 9.5f, 4.0f, 5.0f);
         p.level (7.4f);
     }},
    {"Pads", "Dark Drone Pad",
     [] (Patch& p)
     {
         // The voices lie at 0, -12 and -24 semitones: for key 60 that is 60, 48 and 36. The
         // lowest is a plain sine, which adds depth without more overtones.
         p.osc (1, 10.0f)
             .osc (2, 10.0f)
             .pitch (2, -12, 5.0f)
             .osc (3, 0.0f, 8.0f)
             .wave (3, "SIN")
             .pitch (3, -24)
             .route (3, true, false);
         p.filter (1, "LPF24", 1.2f, 3.0f, 4.0f, 1.0f);
         swell (p, 7.0f, 7.0f);
         p.phaser (7.0f, 0.1f, 5.0f, 4.0f, 5.0f);
         room (p, 9.0f, 4.0f, 7.0f);
         p.level (6.1f);
     }},
    {"Pads", "Shimmer Pad",
     [] (Patch& p)
     {
         p.osc (1, 0.0f, 0.0f, 10.0f, 3.0f).osc (2, 0.0f, 8.0f).wave (2, "SIN").pitch (2, 12, 7.0f);
         // The top sine lies two octaves up and 6 cents flat while the middle one is 7 cents
         // sharp, so the high partials beat at differing rates.
         p.osc (3, 0.0f, 6.0f).wave (3, "SIN").pitch (3, 24, -6.0f).route (3, true, false);
         p.filter (1, "LPF12", 3.0f, 1.5f, 5.0f, 2.0f).exciter (6.0f, 3.0f);
         swell (p, 6.0f, 7.0f);
         p.chorus (0.5f, 6.0f, 7.0f);
         // An 8000 Hz low-pass leaves the repeats bright, and the reverb below is damped by only
         // 2, so the shimmer survives into the tail.
         echo (p, 0.45f, 5.0f, 2.5f, 8000.0f);
         room (p, 9.5f, 4.0f, 2.0f);
         p.level (5.6f);
     }},
    {"Pads", "Hollow Pad",
     [] (Patch& p)
     {
         p.osc (1, 0.0f, 0.0f, 10.0f, 5.0f).osc (2, 0.0f, 0.0f, 8.0f, 5.0f).pitch (2, 12, 8.0f);
         // The eight-stage all-pass chain mixed with the direct sound cuts notches in the
         // spectrum, on top of two square waves that have odd harmonics only.
         p.filter (1, "LPF24", 2.2f, 2.0f, 5.0f, 2.0f).allpass (8, 6.0f, 4.0f, 6.0f);
         swell (p, 6.0f, 6.0f);
         p.chorus (0.3f, 5.0f, 5.0f);
         room (p, 8.0f, 3.5f);
         p.level (9.9f);
     }},
    {"Pads", "Vox Pad",
     [] (Patch& p)
     {
         p.osc (1, 0.0f, 10.0f)
             .wave (1, "LC_QX_MH")
             .osc (2, 0.0f, 8.0f)
             .wave (2, "LC_QX_LH")
             .pitch (2, 0, 8.0f);
         // Breath amount 0 and key tracking 1 hold the band nearly still, like a fixed vowel,
         // while the low-pass beside it opens with the breath.
         p.filter (1, "BPF12", 6.5f, 3.0f, 0.0f, 1.0f).connection ("Parallel 1");
         p.route (1, true, true).route (2, true, true).filter (2, "LPF12", 2.5f, 1.0f, 4.0f, 1.0f);
         p.lfo (1, "TRI", 0.6f).mod (1, "LFO 1 (+-)", "Filter 1 Frequency", 0.08f);
         swell (p, 5.5f, 6.0f);
         p.chorus (0.35f, 5.0f, 6.0f);
         room (p, 9.0f, 4.0f);
         p.eq (5.0f, 5.0f).level (10.0f);
     }},
    {"Pads", "Organ Pad",
     [] (Patch& p)
     {
         // Together with the two oscillators below, sines at -12, 0, 12 and 19 semitones make
         // ratios of 0.5, 1, 2 and 3, like drawbars.
         p.osc (1, 0.0f, 10.0f).wave (1, "SIN").osc (2, 0.0f, 8.0f).wave (2, "SIN").pitch (2, 12, 2.0f);
         p.osc (3, 0.0f, 6.0f).wave (3, "SIN").pitch (3, 19, -2.0f).route (3, true, false);
         // Oscillator 4 is used as a tone here, through its waveform level. Its separate noise
         // level is not touched.
         p.osc (4, 0.0f, 5.0f).wave (4, "SIN").pitch (4, -12).route (4, true, false);
         p.filter (1, "LPF12", 5.0f, 0.0f, 4.0f, 0.0f);
         swell (p, 3.0f, 4.0f);
         p.chorus (2.5f, 3.0f, 6.0f);
         room (p, 7.0f, 3.0f);
         p.level (6.3f);
     }},
    {"Pads", "Evolving Pad",
     [] (Patch& p)
     {
         p.osc (1, 10.0f).osc (2, 0.0f, 10.0f).wave (2, "LC_BO_LH_ROMAX_T4").pitch (2, 7, 5.0f);
         p.filter (1, "LPF24", 1.8f, 3.0f, 5.0f, 1.0f);
         // Two LFOs at different speeds drive the filter and, in the next line, the level of
         // oscillator 2, so their combination keeps shifting instead of repeating quickly.
         p.lfo (1, "TRI", 0.3f).mod (1, "LFO 1 (+-)", "Filter 1 Frequency", 0.15f);
         // LFO 2 is set up for the level here, so the delayed vibrato helper cannot be used in
         // this recipe: it would take the LFO over.
         p.lfo (2, "TRI", 0.55f).mod (2, "LFO 2 (+-)", "OSC 2 TRI Level", 4.0f);
         swell (p, 7.0f, 7.0f);
         p.phaser (4.0f, 0.15f, 4.0f, 3.0f, 4.0f);
         room (p, 9.0f, 4.0f);
         p.level (9.5f);
     }},
    {"Pads", "Breath Pad",
     [] (Patch& p)
     {
         twoSaws (p, 7.0f);
         p.osc (3, 0.0f, 8.0f).wave (3, "SIN").pitch (3, 12).route (3, true, false);
         // No swell is used: the amplifiers follow the breath itself, and 25 ms of smoothing takes
         // the edge off sudden changes.
         p.filter (1, "LPF24", 1.3f, 2.0f, 6.0f, 2.0f).breathSmooth (25.0f);
         p.chorus (0.3f, 6.0f, 6.0f);
         room (p, 8.5f, 3.5f);
         p.level (7.5f);
     }},
    {"Pads", "Space Pad",
     [] (Patch& p)
     {
         p.osc (1, 0.0f, 0.0f, 10.0f, 2.5f).osc (2, 10.0f).pitch (2, 7, 10.0f);
         // The all-pass mix is signed: -6 here against +6 in Hollow Pad, so the chain is mixed in
         // with the opposite polarity.
         p.filter (1, "LPF24", 2.0f, 4.0f, 4.5f, 2.0f).allpass (12, 5.0f, 5.0f, -6.0f);
         // The LFO moves the all-pass frequency and leaves the low-pass alone, so the notches
         // drift slowly while the overall brightness stays with the breath.
         p.lfo (1, "TRI", 0.2f).mod (1, "LFO 1 (+-)", "Filter 3 Frequency", 2.0f);
         swell (p, 6.5f, 7.0f);
         echo (p, 0.75f, 5.0f, 3.0f, 3000.0f);
         room (p, 10.0f, 5.0f, 4.0f);
         p.level (7.0f);
     }},

    // ===== Basses =====
    {"Basses", "Breath Bass",
     [] (Patch& p)
     {
         twoSaws (p, 4.0f);
         // Two octaves are taken off the whole voice, so a player stays in a comfortable fingering
         // range while the bass sounds low.
         p.transpose (-24).filter (1, "LPF24", 1.5f, 3.0f, 6.0f, 2.0f);
         // The sub sine adds its own -12 to the -24 of the voice: key 60 sounds at 24. It has no
         // detuning, so the lowest part does not waver.
         p.osc (3, 0.0f, 8.0f).wave (3, "SIN").pitch (3, -12).route (3, true, false);
         room (p, 2.0f, 0.5f);
         p.level (7.0f);
     }},
    {"Basses", "Fat Ladder Bass",
     [] (Patch& p)
     {
         p.osc (1, 10.0f)
             .osc (2, 10.0f)
             .pitch (2, -12, 6.0f)
             .osc (3, 0.0f, 0.0f, 8.0f, 5.0f)
             .pitch (3, 0, -6.0f)
             .route (3, true, false);
         // Only one octave is taken off here, and oscillator 2 supplies the next one down, so the
         // voice spans 12 and 24 semitones below the key.
         p.transpose (-12).filter (1, "LPF24", 1.3f, 4.0f, 5.5f, 3.0f).analog (3.0f);
         p.level (10.0f);
     }},
    {"Basses", "Pluck Bass",
     [] (Patch& p)
     {
         p.osc (1, 10.0f).osc (2, 0.0f, 0.0f, 8.0f, 3.0f).pitch (2, 0, 5.0f);
         p.transpose (-24).filter (1, "LPF24", 2.5f, 4.0f, 6.0f, 3.0f).filterEnvelope (1, 1);
         // The filter envelope decays at 4 and the amplifier envelope below at 5.5, so the tone
         // closes before the note has faded. That gap makes the pluck.
         p.eg (1, 0.0f, 4.0f, 2.0f, 3.0f, true);
         pluck (p, 5.5f, 4.0f);
         p.eq (3.0f, 3.0f).level (10.0f);
     }},
    {"Basses", "Round Sub Bass",
     [] (Patch& p)
     {
         // The sine is the bass itself. The triangle an octave higher gives small speakers
         // something to reproduce.
         p.osc (1, 0.0f, 10.0f).wave (1, "SIN").osc (2, 0.0f, 5.0f).wave (2, "TRI").pitch (2, 12);
         p.transpose (-24).filter (1, "LPF12", 3.0f, 0.5f, 4.0f, 2.0f).eq (5.0f, 2.0f);
         p.level (10.0f);
     }},
    {"Basses", "Acid Bass",
     [] (Patch& p)
     {
         p.osc (1, 10.0f).osc (2, 8.0f).pitch (2, 0, -4.0f);
         // The breath amount is only 3 and the cutoff starts higher than in the other 24 dB
         // basses: envelope 1 does much of the movement, sharpened by a resonance of 6.
         p.transpose (-24).filter (1, "LPF24", 3.5f, 6.0f, 3.0f, 3.0f).filterEnvelope (1, 1);
         p.eg (1, 0.0f, 4.0f, 3.0f, 2.0f, true);
         p.glide (1.5f);
         // 0.375 s is a dotted eighth at 120 beats a minute. Cutting the repeats at 2000 Hz keeps
         // them clear of the next notes.
         echo (p, 0.375f, 3.0f, 1.5f, 2000.0f);
         p.eq (2.0f, 2.0f).level (10.0f);
     }},
    {"Basses", "Pulse Bass",
     [] (Patch& p)
     {
         p.osc (1, 0.0f, 0.0f, 10.0f, 2.5f).osc (2, 0.0f, 0.0f, 8.0f, 4.0f).pitch (2, -12, 4.0f);
         p.transpose (-24).filter (1, "LPF24", 1.8f, 2.5f, 5.5f, 3.0f);
         p.level (10.0f);
     }},
    {"Basses", "Growl Bass",
     [] (Patch& p)
     {
         twoSaws (p, 12.0f);
         p.transpose (-24).filter (1, "LPF24", 1.5f, 5.0f, 6.0f, 2.0f);
         // Breath scales the LFO, so the growl appears with pressure and a quiet note stays even.
         p.lfo (1, "TRI", 2.2f).mod (1, "LFO 1 (+-)", "Filter 1 Frequency", 0.25f, "Breath (+)");
         p.exciter (5.0f, 3.0f);
         p.level (6.9f);
     }},
    {"Basses", "Fretless Bass",
     [] (Patch& p)
     {
         p.osc (1, 0.0f, 10.0f).wave (1, "TRI").osc (2, 4.0f).pitch (2, 0, 3.0f);
         p.transpose (-24).filter (1, "LPF12", 2.0f, 3.0f, 5.0f, 3.0f).glide (2.0f);
         // The release works out at 5.6, and the sustain of 5 leaves half the scale for the breath
         // to hold, so a note can still be shaped after the pluck.
         pluck (p, 7.0f, 5.0f);
         vibrato (p, 1, 0.3f);
         room (p, 3.0f, 1.0f);
         p.level (10.0f);
     }},
    {"Basses", "Sync Bass",
     [] (Patch& p)
     {
         p.osc (1, 6.0f)
             .osc (2, 10.0f)
             .sync (2)
             .pitch (2, 5)
             .osc (3, 0.0f, 8.0f)
             .wave (3, "TRI")
             .pitch (3, -12)
             .route (3, true, false);
         // Breath lifts the pitch of the synced oscillator, which brightens its overtones.
         // Oscillator 3 is not a target of this slot, so the low octave stays put.
         p.mod (1, "Breath (+)", "OSC 2 Pitch", 0.8f);
         p.transpose (-24).filter (1, "LPF24", 1.8f, 2.0f, 5.5f, 2.0f);
         // The synced saw carries a DC offset; a gentle high-pass after the low-pass takes it out
         // before the amplifier, so closing the breath leaves no slow DC tail behind the voice.
         p.filter (2, "HPF12", 0.5f, 0.0f, 0.0f);
         p.eq (2.0f, 2.0f).level (10.0f);
     }},
    {"Basses", "Reed Bass",
     [] (Patch& p)
     {
         p.osc (1, 0.0f, 10.0f).wave (1, "Clarinet").osc (2, 0.0f, 0.0f, 8.0f, 4.0f).pitch (2, -12);
         p.transpose (-24).filter (1, "LPF24", 1.7f, 3.0f, 5.5f, 3.0f);
         p.eq (4.0f, 4.0f).level (10.0f);
     }},
    {"Basses", "Wah Bass",
     [] (Patch& p)
     {
         twoSaws (p, 5.0f);
         // A band-pass as the only shaped filter lets breath move a peak through the sound, which
         // is the wah. It also thins the lowest notes.
         p.transpose (-24).filter (1, "BPF12", 3.5f, 5.0f, 3.0f, 3.0f);
         p.mod (1, "Breath (+)", "Filter 1 Resonance", 2.0f);
         p.level (10.0f);
     }},
    {"Basses", "Deep Drone Bass",
     [] (Patch& p)
     {
         // The sine lies 36 semitones below the key after the transposition. The saw a fifth above
         // oscillator 1 has 4 cents of detuning, which keeps the drone slowly moving.
         p.osc (1, 10.0f)
             .osc (2, 0.0f, 10.0f)
             .wave (2, "SIN")
             .pitch (2, -12)
             .osc (3, 6.0f)
             .pitch (3, 7, 4.0f)
             .route (3, true, false);
         p.transpose (-24).filter (1, "LPF24", 1.2f, 3.0f, 5.0f, 1.0f);
         room (p, 5.0f, 1.5f, 7.0f);
         p.level (7.8f);
     }},
    {"Basses", "Funky Bass",
     [] (Patch& p)
     {
         p.osc (1, 10.0f).osc (2, 0.0f, 0.0f, 6.0f, 2.0f);
         // Resonance of 5.5 and a quick retriggered envelope give each note its own squelch, while
         // breath still scales how far the filter opens.
         p.transpose (-24).filter (1, "LPF24", 2.5f, 5.5f, 5.5f, 3.0f).filterEnvelope (1, 1);
         p.eg (1, 0.0f, 3.5f, 4.0f, 2.0f, true);
         p.eq (3.0f, 3.0f).level (10.0f);
     }},
    {"Basses", "Distorted Bass",
     [] (Patch& p)
     {
         twoSaws (p, 15.0f);
         // A very narrow pulse an octave up adds a thin buzz with many harmonics, which gives the
         // resonance of 8 and the exciter below more to work on.
         p.osc (3, 0.0f, 0.0f, 10.0f, 1.0f).pitch (3, 12).route (3, true, false);
         p.transpose (-24).filter (1, "LPF24", 2.0f, 8.0f, 5.5f, 2.0f).exciter (4.0f, 6.0f);
         p.level (5.5f);
     }},

    // ===== Synth classics =====
    {"Synth Classics", "Classic Sync Sweep",
     [] (Patch& p)
     {
         // Oscillator 1 has its saw at 0 and is not heard; the sound comes from the synced
         // oscillator 2, tuned an octave up.
         p.osc (1, 0.0f).osc (2, 10.0f).sync (2).pitch (2, 12);
         // The envelope starts the pitch of oscillator 2 high and lets it fall to a sustain of 2,
         // so the sweep comes to rest a little above the tuned octave instead of on it.
         p.eg (1, 0.0f, 5.0f, 2.0f, 3.0f, true).mod (1, "EG 1 (+)", "OSC 2 Pitch", 1.5f);
         p.filter (1, "LPF12", 2.5f, 1.5f, 6.0f, 2.0f);
         vibrato (p, 2, 0.3f);
         echo (p, 0.3f, 3.0f, 2.0f);
         room (p, 5.0f, 2.0f);
         p.level (10.0f);
     }},
    {"Synth Classics", "PWM Lead",
     [] (Patch& p)
     {
         // Both pulses start as exact squares, so the LFO takes them through the same widths
         // together. The 7 cent offset supplies the second kind of movement.
         p.osc (1, 0.0f, 0.0f, 10.0f, 5.0f).osc (2, 0.0f, 0.0f, 10.0f, 5.0f).pitch (2, 0, 7.0f);
         p.lfo (1, "TRI", 1.6f).mod (1, "LFO 1 (+-)", "OSC Master PWM Width", 3.0f);
         p.filter (1, "LPF24", 2.2f, 2.0f, 6.0f, 2.0f).glide (1.0f);
         vibrato (p, 2, 0.3f);
         room (p, 5.0f, 2.0f);
         p.level (6.1f);
     }},
    {"Synth Classics", "Cross Mod Lead",
     [] (Patch& p)
     {
         // Oscillator 2 is sent to neither filter: it is not heard itself and serves only as the
         // source that modulates oscillator 1. route must follow osc, which would turn the Filter
         // 1 send back on.
         p.osc (1, 10.0f).osc (2, 0.0f, 10.0f).wave (2, "SIN").pitch (2, 7).route (2, false, false);
         // Breath scales the modulation, so a soft note is close to a plain saw and a loud one
         // becomes rough.
         p.mod (1, "OSC 2 (+-)", "OSC 1 FM", 1.5f, "Breath (+)");
         p.filter (1, "LPF12", 2.5f, 2.0f, 6.0f, 2.0f);
         vibrato (p, 2, 0.3f);
         echo (p, 0.28f, 2.0f, 1.5f);
         room (p, 4.0f, 1.5f);
         p.eq (2.0f, 2.0f).level (10.0f);
     }},
    {"Synth Classics", "Detuned Supersaw",
     [] (Patch& p)
     {
         twoSaws (p, 18.0f);
         // The three main saws cover 35 cents, from +18 to -17. Against oscillator 1 at 440 Hz
         // that makes two beats of between 4 and 5 a second.
         p.osc (3, 10.0f).pitch (3, 0, -17.0f).route (3, true, false);
         // The fourth oscillator joins as a saw an octave up. Its pulse argument would have no
         // effect, so only the saw level is given.
         p.osc (4, 8.0f).pitch (4, 12, 9.0f).route (4, true, false);
         // Different delays for left and right make the two channels differ, which widens the
         // stack before the chorus is counted.
         p.filter (1, "LPF12", 2.5f, 1.0f, 6.5f, 1.0f).enhancer (12.0f, 23.0f, 3.0f);
         p.chorus (0.5f, 5.0f, 6.0f);
         room (p, 6.5f, 2.5f);
         p.level (6.7f);
     }},
    {"Synth Classics", "Filter Wobble",
     [] (Patch& p)
     {
         twoSaws (p, 8.0f);
         p.filter (1, "LPF24", 3.0f, 4.0f, 4.0f, 2.0f);
         // lfoBeat ties the LFO to the tempo at eighth notes, so the wobble stays on the beat
         // where a free speed would drift.
         p.lfoBeat (1, "TRI", "1/8").mod (1, "LFO 1 (+-)", "Filter 1 Frequency", 0.3f);
         echo (p, 0.25f, 3.0f, 1.5f);
         p.eq (7.0f, 7.0f).level (10.0f);
     }},
    {"Synth Classics", "Resonant Sweep",
     [] (Patch& p)
     {
         p.osc (1, 10.0f).osc (2, 0.0f, 0.0f, 8.0f, 4.0f).pitch (2, 0, 6.0f);
         p.filter (1, "LPF24", 1.5f, 6.5f, 6.0f, 2.0f).filterEnvelope (1, 1);
         // An attack of 6 makes the filter climb slowly after each note starts and then settle to
         // the middle, so the resonant peak is heard passing over the harmonics.
         p.eg (1, 6.0f, 6.0f, 5.0f, 4.0f, true);
         room (p, 6.0f, 2.5f);
         p.level (7.0f);
     }},
    {"Synth Classics", "Poly-style Brass",
     [] (Patch& p)
     {
         twoSaws (p, 9.0f);
         p.filter (1, "LPF24", 2.3f, 1.5f, 6.5f, 2.0f).filterEnvelope (1, 1);
         // The attack of 1.5 softens the start more than the 0.5 of Synth Brass, and the sustain
         // of 7 leaves the filter more open afterwards.
         p.eg (1, 1.5f, 5.0f, 7.0f, 3.0f, true);
         p.chorus (0.7f, 4.0f, 6.0f);
         room (p, 5.5f, 2.0f);
         p.level (8.9f);
     }},
    {"Synth Classics", "Square Arp Lead",
     [] (Patch& p)
     {
         p.osc (1, 0.0f, 0.0f, 10.0f, 5.0f).osc (2, 0.0f, 0.0f, 6.0f, 5.0f).pitch (2, 12);
         p.filter (1, "LPF12", 2.5f, 2.0f, 6.0f, 2.0f);
         // The (+) form of the LFO is one-sided, so the square alternates between the played note
         // and a higher one. The (+-) form would put neither of the two on the played note.
         p.lfoBeat (1, "SQU", "1/16").mod (1, "LFO 1 (+)", "OSC Master Pitch", 0.5f);
         echo (p, 0.375f, 3.5f, 2.0f);
         room (p, 5.0f, 2.0f);
         p.level (7.0f);
     }},
    {"Synth Classics", "Vintage Strings Machine",
     [] (Patch& p)
     {
         p.osc (1, 10.0f).osc (2, 0.0f, 0.0f, 10.0f, 5.0f).pitch (2, 12, 5.0f);
         p.filter (1, "LPF12", 2.8f, 0.5f, 5.0f, 1.0f).eq (-3.0f, 2.0f);
         swell (p, 4.0f, 5.5f);
         p.chorus (0.9f, 8.0f, 10.0f);
         // Effects run in the order of their slots and not of the calls, so this phaser still
         // comes before the chorus set one line above.
         p.phaser (3.0f, 0.2f, 3.0f, 3.0f, 3.0f);
         room (p, 7.0f, 3.0f);
         p.level (7.0f);
     }},
    {"Synth Classics", "Hard Sync Brass",
     [] (Patch& p)
     {
         p.osc (1, 8.0f).osc (2, 10.0f).sync (2).pitch (2, 4);
         // The sweep uses the pitch of oscillator 2 and the scoop below the master pitch, so the
         // first changes the tone colour and the second bends the note.
         p.mod (1, "Breath (+)", "OSC 2 Pitch", 1.0f);
         p.filter (1, "LPF24", 1.6f, 2.0f, 6.5f, 2.0f);
         scoop (p, 2, -0.15f, 2.5f);
         p.chorus (0.5f, 3.0f, 4.0f);
         room (p, 5.0f, 2.0f);
         p.level (9.0f);
     }},
    {"Synth Classics", "Electric Piano Tine",
     [] (Patch& p)
     {
         // 14 semitones are a ratio of about 2.24, which is not a whole number, so the sidebands
         // fall off the harmonic series and sound like struck metal.
         p.osc (1, 0.0f, 10.0f)
             .wave (1, "SIN")
             .osc (2, 0.0f, 10.0f)
             .wave (2, "SIN")
             .pitch (2, 14)
             .route (2, false, false);
         // Envelope 3 scales the modulation and falls to a sustain of 1, so the bright tine is
         // present at the strike and a nearly pure sine is left.
         p.eg (3, 0.0f, 4.0f, 1.0f, 3.0f, true).mod (1, "OSC 2 (+-)", "OSC 1 FM", 2.5f, "EG 3 (+)");
         p.filter (1, "LPF12", 5.0f, 0.0f, 3.0f, 1.0f);
         // The amplifier decay of 6.5 is longer than the 4 of the modulation above, so the tone
         // clears before the note fades.
         pluck (p, 6.5f, 3.0f);
         p.chorus (1.2f, 4.0f, 5.0f);
         room (p, 5.0f, 2.0f);
         p.eq (2.0f, 2.0f).level (10.0f);
     }},
    {"Synth Classics", "Funky Keys Pluck",
     [] (Patch& p)
     {
         p.osc (1, 0.0f, 0.0f, 10.0f, 1.5f).osc (2, 0.0f, 0.0f, 6.0f, 3.0f).pitch (2, 12);
         p.filter (1, "LPF12", 3.0f, 6.0f, 5.0f, 2.0f).filterEnvelope (1, 1);
         // Decay 3 for the filter against 5 for the amplifier closes the resonant filter first,
         // which gives the short chirp at the start of each note.
         p.eg (1, 0.0f, 3.0f, 2.0f, 2.0f, true);
         pluck (p, 5.0f, 3.0f);
         p.phaser (2.0f, 0.6f, 4.0f, 2.0f, 4.0f);
         p.level (10.0f);
     }},
    {"Synth Classics", "Organ Percussion",
     [] (Patch& p)
     {
         p.osc (1, 0.0f, 10.0f).wave (1, "SIN").osc (2, 0.0f, 7.0f).wave (2, "SIN").pitch (2, 12);
         p.osc (3, 0.0f, 6.0f).wave (3, "SIN").pitch (3, 19).route (3, true, false);
         // The envelope adds to the steady level of 6 and then falls to 0, so the third harmonic
         // knocks at the start and stays as part of the tone. The destination text has to match
         // the table, hence TRI although the waveform is SIN.
         p.eg (3, 0.0f, 3.5f, 0.0f, 2.0f, true).mod (1, "EG 3 (+)", "OSC 3 TRI Level", 6.0f);
         p.filter (1, "LPF12", 6.0f, 0.0f, 3.0f, 0.0f);
         p.chorus (4.0f, 2.0f, 7.0f);
         room (p, 4.0f, 1.5f);
         p.level (8.0f);
     }},
    {"Synth Classics", "Lo-Fi Chip Lead",
     [] (Patch& p)
     {
         p.osc (1, 0.0f, 0.0f, 10.0f, 2.5f).osc (2, 0.0f, 0.0f, 7.0f, 5.0f).pitch (2, 12);
         // The low-pass rests at 8 with a small breath amount, so the chip tone is bright from the
         // start. The high-pass takes the low end away for a small, thin sound.
         p.filter (1, "LPF12", 8.0f, 0.0f, 2.0f, 0.0f).filter (2, "HPF12", 3.0f, 0.0f, 0.0f, 0.0f);
         // The second source is the vibrato controller, so the fast two-note jump is heard only
         // when the player uses it. At rest the melody is plain.
         p.lfo (1, "SQU", 3.0f).mod (1, "LFO 1 (+)", "OSC Master Pitch", 0.5f, "Vibrato Raw (+)");
         echo (p, 0.2f, 3.0f, 2.0f, 6000.0f);
         p.eq (10.0f, 10.0f).level (10.0f);
     }},
    {"Synth Classics", "Bell Lead",
     [] (Patch& p)
     {
         // 19 semitones and 5 cents are a ratio of about 3.005. The nearly whole number keeps the
         // bell in tune, and the small excess makes its partials beat slowly.
         p.osc (1, 0.0f, 10.0f)
             .wave (1, "SIN")
             .osc (2, 0.0f, 10.0f)
             .wave (2, "SIN")
             .pitch (2, 19, 5.0f)
             .route (2, false, false);
         p.mod (1, "OSC 2 (+-)", "OSC 1 FM", 2.0f, "Breath (+)");
         p.filter (1, "LPF12", 5.0f, 0.5f, 3.5f, 1.0f);
         vibrato (p, 2, 0.25f);
         echo (p, 0.4f, 3.5f, 2.0f);
         room (p, 7.0f, 3.0f);
         p.level (8.5f);
     }},
    {"Synth Classics", "Talking Filter",
     [] (Patch& p)
     {
         twoSaws (p, 6.0f);
         // Two resonant band-passes side by side act as two formants. Both ignore the breath, so
         // the vowel comes from the LFO below.
         p.filter (1, "BPF12", 5.5f, 5.0f, 0.0f, 2.0f).connection ("Parallel 1");
         p.route (1, true, true).route (2, true, true).filter (2, "BPF12", 7.0f, 5.0f, 0.0f, 2.0f);
         // One LFO moves the two bands by +0.1 and -0.1: as the lower band rises the upper one
         // falls, and they come together and part again like a changing vowel.
         p.lfo (1, "TRI", 1.2f)
             .mod (1, "LFO 1 (+-)", "Filter 1 Frequency", 0.1f)
             .mod (2, "LFO 1 (+-)", "Filter 2 Frequency", -0.1f);
         room (p, 5.0f, 2.0f);
         p.level (7.0f);
     }},
    {"Synth Classics", "Detuned Rave Lead",
     [] (Patch& p)
     {
         // Oscillator 1 plays a saw and a pulse at once, on one pitch. The other two are 25 cents
         // sharp and, an octave down, 22 cents flat, a deliberately wide spread.
         p.osc (1, 10.0f, 0.0f, 6.0f, 2.0f)
             .osc (2, 10.0f)
             .pitch (2, 0, 25.0f)
             .osc (3, 10.0f)
             .pitch (3, -12, -22.0f)
             .route (3, true, false);
         // Oscillator 1 is the only one with a pulse level above 0, so the width modulation is
         // heard there and leaves the saws alone.
         p.lfo (1, "TRI", 1.0f).mod (1, "LFO 1 (+-)", "OSC Master PWM Width", 2.0f);
         p.filter (1, "LPF12", 3.0f, 1.0f, 5.5f, 1.0f).glide (2.5f);
         p.chorus (0.8f, 7.0f, 8.0f);
         room (p, 6.0f, 2.0f);
         p.level (6.5f);
     }},
    {"Synth Classics", "Analog Drift Lead",
     [] (Patch& p)
     {
         twoSaws (p, 3.0f);
         p.osc (3, 0.0f, 0.0f, 7.0f, 4.0f).route (3, true, false);
         p.filter (1, "LPF24", 2.0f, 3.0f, 6.0f, 2.0f).analog (6.0f).glide (2.0f);
         // A very small depth on the master pitch makes all oscillators wander together, so the
         // beating between them stays as tuned while the whole voice drifts.
         p.lfo (2, "TRI", 0.5f).mod (1, "LFO 2 (+-)", "OSC Master Pitch", 0.03f);
         vibrato (p, 2, 0.3f);
         room (p, 5.0f, 2.0f);
         p.level (7.0f);
     }},

    // ===== Effects =====
    {"Effects", "Wind Noise",
     [] (Patch& p)
     {
         // The neutral voice starts with two saws, so both have to be switched off before the
         // noise can stand alone.
         p.off (1).off (2);
         p.noise (10.0f);
         // Resonance of 6 narrows the noise to a band with a rough sense of pitch, and breath
         // pushes that band up, so blowing harder makes the wind howl higher.
         p.filter (1, "BPF12", 5.0f, 6.0f, 2.5f, 2.0f);
         p.lfo (1, "TRI", 0.6f).mod (1, "LFO 1 (+-)", "Filter 1 Frequency", 0.15f);
         room (p, 9.0f, 4.0f);
         p.level (10.0f);
     }},
    {"Effects", "Ocean Surf",
     [] (Patch& p)
     {
         p.off (1).off (2);
         p.noise (10.0f, 1.0f);
         p.filter (1, "LPF12", 3.0f, 1.0f, 4.0f, 0.0f);
         // The one-sided LFO with a negative depth can only lower the level, so the waves fall
         // away from the breath level and never exceed it. The second slot moves the filter with
         // the same LFO, which ties brightness to each wave.
         p.lfo (1, "TRI", 0.25f)
             .mod (1, "LFO 1 (+)", "AMP Master Level", -5.0f)
             .mod (2, "LFO 1 (+-)", "Filter 1 Frequency", 0.15f);
         room (p, 9.5f, 5.0f, 6.0f);
         p.eq (1.0f, 1.0f).level (10.0f);
     }},
    {"Effects", "Laser Zap",
     [] (Patch& p)
     {
         p.osc (1, 10.0f).osc (2, 0.0f, 0.0f, 8.0f, 3.0f).pitch (2, 7);
         // The depth is positive, the opposite of the scoop: each note starts far above its pitch
         // and drops onto it, as the sustain is 0. Retriggering fires the zap on every note.
         p.eg (1, 0.0f, 3.5f, 0.0f, 3.0f, true).mod (1, "EG 1 (+)", "OSC Master Pitch", 2.0f);
         p.filter (1, "LPF12", 3.5f, 3.0f, 5.0f, 0.0f);
         echo (p, 0.18f, 5.0f, 3.0f);
         p.eq (7.0f, 7.0f).level (10.0f);
     }},
    {"Effects", "Sci-Fi Siren",
     [] (Patch& p)
     {
         p.osc (1, 0.0f, 10.0f).wave (1, "SIN").osc (2, 0.0f, 0.0f, 6.0f, 5.0f).pitch (2, 12);
         // No second source is given, so the siren swings above and below the note at full depth
         // whatever the breath does.
         p.lfo (1, "TRI", 1.3f).mod (1, "LFO 1 (+-)", "OSC Master Pitch", 0.4f);
         p.filter (1, "LPF12", 4.0f, 2.0f, 4.0f, 0.0f);
         echo (p, 0.33f, 4.0f, 2.5f);
         room (p, 7.0f, 3.0f);
         p.level (7.2f);
     }},
    {"Effects", "Metallic Clang",
     [] (Patch& p)
     {
         // 6 semitones and 41 cents are a ratio of about 1.45, far from any simple fraction, so
         // the sidebands form no harmonic series and the result clangs.
         p.osc (1, 0.0f, 10.0f)
             .wave (1, "SIN")
             .osc (2, 0.0f, 10.0f)
             .wave (2, "SIN")
             .pitch (2, 6, 41.0f)
             .route (2, false, false);
         // Oscillator 3 is heard and also modulates. At 12.73 semitones its ratio is about 2.09,
         // close to the octave but clearly off it.
         p.osc (3, 6.0f).pitch (3, 13, -27.0f).route (3, true, false);
         p.mod (1, "OSC 2 (+-)", "OSC 1 FM", 4.0f).mod (2, "OSC 3 (+-)", "OSC 1 FM", 2.0f);
         p.filter (1, "HPF12", 4.0f, 2.0f, 0.5f, 0.0f);
         pluck (p, 7.0f, 2.0f);
         room (p, 8.0f, 3.0f);
         p.level (8.0f);
     }},
    {"Effects", "Tubular Bell",
     [] (Patch& p)
     {
         // 15.3 semitones give a ratio of about 2.42, so the partials are inharmonic like those of
         // a struck tube. The modulator itself is kept out of both filters.
         p.osc (1, 0.0f, 10.0f)
             .wave (1, "SIN")
             .osc (2, 0.0f, 10.0f)
             .wave (2, "SIN")
             .pitch (2, 15, 30.0f)
             .route (2, false, false);
         // The modulation decays at 6 and the amplifier below at 8, so the clang fades first and a
         // purer hum rings on.
         p.eg (3, 0.0f, 6.0f, 2.0f, 5.0f, true).mod (1, "OSC 2 (+-)", "OSC 1 FM", 3.5f, "EG 3 (+)");
         p.filter (1, "LPF12", 6.0f, 0.0f, 3.0f, 0.0f);
         pluck (p, 8.0f, 3.0f);
         room (p, 9.0f, 3.5f);
         p.level (7.9f);
     }},
    {"Effects", "Robot Voice",
     [] (Patch& p)
     {
         // Five semitones down is a ratio of about 0.75. With oscillator 1 at 400 Hz, oscillator 2
         // runs at about 300 Hz, and modulating the level adds tones near 100 and 700 Hz that do
         // not belong to the note.
         p.osc (1, 0.0f, 0.0f, 10.0f, 1.0f)
             .osc (2, 0.0f, 10.0f)
             .wave (2, "SIN")
             .pitch (2, -5)
             .route (2, false, false);
         // The ring modulation of the level is scaled by the breath: silent without it, and it
         // fades with the breath instead of sounding until the engine goes idle.
         p.mod (1, "OSC 2 (+-)", "AMP Master Level", 8.0f, "Breath (+)");
         p.filter (1, "BPF12", 6.0f, 4.0f, 1.0f, 0.0f).allpass (6, 7.0f, 6.0f, 5.0f);
         room (p, 3.0f, 1.5f);
         p.eq (6.0f, 6.0f).level (10.0f);
     }},
    {"Effects", "Lo-Fi Radio",
     [] (Patch& p)
     {
         twoSaws (p, 5.0f);
         p.noise (2.0f, 9.0f);
         p.osc (3, 10.0f).pitch (3, 0, 9.0f).route (3, true, false);
         // With breath amount 0 the band never opens, so the voice keeps the narrow range of a
         // small radio however hard it is blown.
         p.filter (1, "BPF12", 6.0f, 4.0f, 0.0f, 0.0f).eq (1.0f, 4.0f);
         // The square LFO flips the pitch between two values very close together, a flutter and
         // not a trill.
         p.lfo (1, "SQU", 4.0f).mod (1, "LFO 1 (+-)", "OSC Master Pitch", 0.02f);
         p.level (10.0f);
     }},
    {"Effects", "Infinite Echo",
     [] (Patch& p)
     {
         p.osc (1, 0.0f, 10.0f).wave (1, "TRI").osc (2, 0.0f, 0.0f, 5.0f, 3.0f).pitch (2, 12);
         p.filter (1, "LPF12", 3.5f, 1.0f, 4.5f, 2.0f);
         // Delay 1 feeds delay 2 in the chain, so each repeat at 0.6 s is itself repeated at 0.45
         // s. The two patterns meet every 1.8 s (3 x 0.6 and 4 x 0.45), which fills the time
         // between with scattered echoes.
         p.delay (1, 0.6f, 8.0f, 3000.0f, 300.0f, 4.0f);
         echo (p, 0.45f, 7.0f, 3.0f, 2500.0f);
         room (p, 9.0f, 4.0f);
         p.level (9.9f);
     }},
    {"Effects", "Swarm of Bees",
     [] (Patch& p)
     {
         // 35 cents one way and 33 the other spread the saws over 68 cents: at 440 Hz each outer
         // saw beats about nine times a second against oscillator 1.
         twoSaws (p, 35.0f);
         p.osc (3, 10.0f).pitch (3, 0, -33.0f).route (3, true, false);
         // Two LFOs of different speed and shape move oscillators 2 and 3 separately while
         // oscillator 1 stays still, so the beating between them keeps changing.
         p.lfo (1, "TRI", 4.0f)
             .mod (1, "LFO 1 (+-)", "OSC 2 Pitch", 0.05f)
             .lfo (2, "SAW", 3.3f)
             .mod (2, "LFO 2 (+-)", "OSC 3 Pitch", 0.05f);
         p.filter (1, "BPF12", 6.5f, 3.0f, 0.8f, 0.0f).connection ("Parallel 1");
         // All three oscillators are sent to both parallel filters. Leaving one out would take
         // that voice from the low-pass, which carries the body under the buzzing band.
         p.route (1, true, true)
             .route (2, true, true)
             .route (3, true, true)
             .filter (2, "LPF12", 2.5f, 2.0f, 4.0f, 0.0f);
         p.phaser (6.0f, 2.0f, 5.0f, 2.0f, 5.0f);
         p.eq (7.0f, 7.0f).level (7.1f);
     }},
    {"Effects", "Rising Tension",
     [] (Patch& p)
     {
         twoSaws (p, 20.0f);
         // Only oscillator 2 climbs, so the interval to oscillator 1 widens from 20 cents while
         // the filter opens with the same envelope. The attack of 9 makes it slow, and the sustain
         // of 10 holds the tension at the top.
         p.eg (1, 9.0f, 5.0f, 10.0f, 5.0f)
             .mod (1, "EG 1 (+)", "OSC 2 Pitch", 0.5f)
             .mod (2, "EG 1 (+)", "Filter 1 Frequency", 0.3f);
         p.filter (1, "LPF24", 1.5f, 4.0f, 5.0f, 0.0f);
         echo (p, 0.5f, 4.0f, 2.0f);
         room (p, 9.0f, 4.0f);
         p.level (6.5f);
     }},
    {"Effects", "Underwater",
     [] (Patch& p)
     {
         p.osc (1, 0.0f, 10.0f).wave (1, "TRI").osc (2, 0.0f, 8.0f).wave (2, "SIN").pitch (2, -12, 8.0f);
         p.filter (1, "LPF24", 2.5f, 4.0f, 3.5f, 0.0f).allpass (16, 4.0f, 6.0f, 7.0f);
         // One LFO moves the all-pass notches and the low-pass together, so the sound seems to
         // sway as a whole; the phaser adds a slower movement of its own.
         p.lfo (1, "TRI", 0.4f)
             .mod (1, "LFO 1 (+-)", "Filter 3 Frequency", 3.0f)
             .mod (2, "LFO 1 (+-)", "Filter 1 Frequency", 0.1f);
         p.phaser (8.0f, 0.25f, 7.0f, 5.0f, 6.0f);
         room (p, 8.0f, 3.5f, 8.0f);
         p.level (7.4f);
     }},
    {"Effects", "Steam Whistle",
     [] (Patch& p)
     {
         // With oscillator 3 below, the sines stand at 0, 4 and 7 semitones, a major chord, like a
         // whistle with several chambers. The offsets of +10 and -12 cents leave it slightly sour.
         p.osc (1, 0.0f, 10.0f).wave (1, "SIN").osc (2, 0.0f, 8.0f).wave (2, "SIN").pitch (2, 4, 10.0f);
         p.osc (3, 0.0f, 6.0f).wave (3, "SIN").pitch (3, 7, -12.0f).route (3, true, false);
         p.noise (5.0f);
         p.filter (1, "LPF12", 5.0f, 1.0f, 3.5f, 0.0f);
         // Breath raises the pitch of all the voices together, so the chord slides up a little as
         // pressure builds and sags when it drops.
         p.mod (1, "Breath (+)", "OSC Master Pitch", 0.08f);
         room (p, 8.0f, 3.0f);
         p.level (6.1f);
     }},
    {"Effects", "Alien Chatter",
     [] (Patch& p)
     {
         p.osc (1, 0.0f, 0.0f, 10.0f, 4.0f).osc (2, 0.0f, 10.0f).wave (2, "LC_WO_LH_RO2").pitch (2, 5, 20.0f);
         p.noise (3.0f, 10.0f);
         // The noise is the modulation source, so the pitch jumps at random, above and below the
         // note. The noise call also sends it to Filter 1, where it is heard.
         p.mod (1, "OSC 4 Noise (+-)", "OSC Master Pitch", 0.5f);
         p.filter (1, "BPF12", 6.0f, 5.0f, 1.0f, 0.0f).connection ("Parallel 1");
         p.route (1, true, true).route (2, true, true).filter (2, "LPF12", 3.0f, 3.0f, 4.0f, 0.0f);
         // A square LFO switches the band-pass between two positions, which breaks the random
         // pitch into something like syllables.
         p.lfo (1, "SQU", 2.5f).mod (2, "LFO 1 (+-)", "Filter 1 Frequency", 0.15f);
         echo (p, 0.27f, 4.0f, 2.0f);
         p.level (10.0f);
     }},
};
} // namespace

// Hands out the table by reference, in the order written above, so nothing is copied. The entries
// hold functions, and a recipe runs only when a caller gives it a Patch. The table is built during
// static initialisation, so call this from main onwards: a static object in another source file
// might be set up before it.
const std::vector<Recipe>& recipes()
{
    return table;
}
} // namespace factory
